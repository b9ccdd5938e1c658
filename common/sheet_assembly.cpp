// Making the demo's sprite sheet from ten frame files (see sheet_assembly.h).
#include "common/sheet_assembly.h"

#include <cstring>

FrameFault check_frame(int k, const uint8_t* bytes, int32_t size, FrameProblem* problem) {
  int32_t offset = 0;
  problem->frame = k;
  problem->size = size;
  problem->excess = 0;
  frame_slot(k, &offset, &problem->slot);
  problem->walk = walk_sprite(bytes, size);
  // The ending is tested first, since walk.end is the sprite's size only after a complete walk.
  if (problem->walk.ending != WALK_COMPLETE)
    problem->fault = FRAME_NOT_A_SPRITE;
  else if (problem->walk.end != size)
    problem->fault = FRAME_TRAILING_BYTES;
  else if (size > problem->slot) {
    problem->fault = FRAME_TOO_BIG;
    problem->excess = size - problem->slot;
  } else
    problem->fault = FRAME_FITS;
  return problem->fault;
}

int assemble_sheet(const uint8_t* const frames[FRAME_COUNT], const int32_t sizes[FRAME_COUNT], uint8_t* sheet,
                   FrameProblem problems[FRAME_COUNT]) {
  int misfits = 0;
  for (int k = 0; k < FRAME_COUNT; ++k)
    if (check_frame(k, frames[k], sizes[k], &problems[misfits]) != FRAME_FITS) ++misfits;
  if (misfits != 0) return misfits;
  // Clearing has to come before the copies: it supplies the zero padding wherever a frame is
  // shorter than its slot.
  std::memset(sheet, 0, SPRITE_SHEET_SIZE);
  for (int k = 0; k < FRAME_COUNT; ++k)
    std::memcpy(frame_sprite(sheet, k), frames[k], static_cast<size_t>(sizes[k]));
  return 0;
}
