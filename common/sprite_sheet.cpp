// The sprite sheet's frame slots and their check.
#include "common/sprite_sheet.h"

void frame_slot(int k, int32_t* offset, int32_t* size) {
  // The last frame has no next offset, so frame 9 gets 13387 - 11940 = 1447 bytes.
  const int32_t end = k + 1 < FRAME_COUNT ? FRAME_OFFSETS[k + 1] : SPRITE_SHEET_SIZE;
  *offset = FRAME_OFFSETS[k];
  *size = end - FRAME_OFFSETS[k];
}

bool check_sheet(const uint8_t* sheet, int32_t size, SheetProblem* problem) {
  for (int k = 0; k < FRAME_COUNT; k++) {
    problem->frame = k;
    frame_slot(k, &problem->offset, &problem->size);
    // Also holds when size is below the offset, the difference then being negative, so no walk
    // starts past the bytes.
    if (size - problem->offset < problem->size) {
      problem->walk = SpriteWalk{WALK_CUT_SHORT, 0, 0, 0, 0, 0, 0, 0};  // the bytes end inside the slot
      return false;
    }
    problem->walk = walk_sprite(sheet + problem->offset, problem->size);
    if (problem->walk.ending != WALK_COMPLETE) return false;
  }
  return true;
}
