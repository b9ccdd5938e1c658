// The demo's sprite sheet: the ten animation frames stored end to end, the table of where each one starts,
// and the check that every frame is a sprite the demo can draw within its slot.
#pragma once

#include <cstdint>

#include "common/sprite_format.h"

constexpr int FRAME_COUNT = 10;                // animation frames in the sheet
constexpr int32_t SPRITE_SHEET_SIZE = 13387;   // "sprite.bin": the ten frames, one sprite each, end to end

// Byte offset of each frame's sprite in the sheet; frame k runs up to the next offset, the last to the end.
constexpr uint16_t FRAME_OFFSETS[FRAME_COUNT] = {
    0x0000, 0x0593, 0x0A81, 0x0F3B, 0x149D, 0x1A63, 0x1FF0, 0x24D2, 0x296E, 0x2EA4,
};

// Puts the offset of frame k (0 to FRAME_COUNT - 1) in the sheet in *offset and the bytes of its slot,
// up to the next frame's offset or the sheet's end, in *size.
void frame_slot(int k, int32_t* offset, int32_t* size);

// The first byte of frame k's sprite (0 to FRAME_COUNT - 1) in the sheet whose first byte is at `sheet`.
inline const uint8_t* frame_sprite(const uint8_t* sheet, int k) { return sheet + FRAME_OFFSETS[k]; }
inline uint8_t* frame_sprite(uint8_t* sheet, int k) { return sheet + FRAME_OFFSETS[k]; }

// The first frame of a sheet that is not a sprite the demo can draw within its slot, and why.
struct SheetProblem {
  int frame;        // 0 to FRAME_COUNT - 1
  int32_t offset;   // where its slot starts in the sheet
  int32_t size;     // bytes of its slot
  SpriteWalk walk;  // what walking the slot found
};

// Walks every frame of the size bytes at sheet within its slot, first to last. True when every slot lies
// within the bytes and its frame walks complete; bytes of a slot after its sprite's end are allowed.
// Otherwise false, with the first failing frame in *problem (a slot that the bytes end inside walks cut
// short at its start). Reads no byte outside the size bytes; bytes after SPRITE_SHEET_SIZE are ignored.
bool check_sheet(const uint8_t* sheet, int32_t size, SheetProblem* problem);
