// Making the demo's sprite sheet from ten frame files: each frame checked to be one whole sprite the demo
// can draw, no larger than its slot, and padded with zero bytes to the slot's end.
#pragma once

#include <cstdint>

#include "common/sprite_sheet.h"

// Why a frame cannot go into the sheet.
enum FrameFault : uint8_t {
  FRAME_FITS,
  FRAME_NOT_A_SPRITE,     // its bytes do not walk complete (walk says why)
  FRAME_TRAILING_BYTES,   // bytes follow the sprite's end (walk.end is where it ends)
  FRAME_TOO_BIG,          // larger than its slot by excess bytes
  FRAME_TOO_LARGE,        // a picture wider or taller than SPRITE_WALK_LIMIT pixels, found before encoding
                          // (skipsprite data): its walk, size, slot and excess are then 0
};

// A frame that does not fit, and why.
struct FrameProblem {
  int frame;        // 0 to FRAME_COUNT - 1
  FrameFault fault;
  SpriteWalk walk;  // what walking the frame's own bytes found
  int32_t size;     // the frame's bytes
  int32_t slot;     // bytes of its slot
  int32_t excess;   // FRAME_TOO_BIG: size - slot
};

// Checks one frame of size bytes against slot k; FRAME_FITS or the fault, in *problem either way.
FrameFault check_frame(int k, const uint8_t* bytes, int32_t size, FrameProblem* problem);

// Checks the ten frames, first to last, and when all fit lays them into sheet (SPRITE_SHEET_SIZE bytes), each
// at its offset followed by zero bytes to its slot's end. Returns how many frames do not fit, each of them
// in problems[] in frame order; the sheet is written only when that is 0, and untouched otherwise.
int assemble_sheet(const uint8_t* const frames[FRAME_COUNT], const int32_t sizes[FRAME_COUNT], uint8_t* sheet,
                   FrameProblem problems[FRAME_COUNT]);
