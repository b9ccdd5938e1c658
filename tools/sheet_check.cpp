// Checking the frames of a sprite sheet.
#include "tools/sheet_check.h"

namespace {

constexpr int32_t WALK_LIMIT = 255;  // rows, run start column and run length the demo draws

// The little-endian 16-bit value at p.
int32_t u16le(const uint8_t* p) { return p[0] | (p[1] << 8); }

}  // namespace

// Walks the sprite in bytes[0, size): complete, exactly filling the bytes, within the limits.
SpriteWalk walk_sprite(const uint8_t* bytes, int32_t size) {
  if (size < 2) return SpriteWalk::RUNS_PAST_SLOT;
  const int32_t rows = u16le(bytes);
  if (rows > WALK_LIMIT) return SpriteWalk::TOO_MANY_ROWS;
  int32_t at = 2;
  for (int32_t row = 0; row < rows; ++row) {
    if (at + 1 > size) return SpriteWalk::RUNS_PAST_SLOT;
    const int32_t runs = bytes[at++];
    int32_t column = 0;
    for (int32_t run = 0; run < runs; ++run) {
      if (at + 4 > size) return SpriteWalk::RUNS_PAST_SLOT;
      const int32_t skip = u16le(bytes + at);
      const int32_t length = u16le(bytes + at + 2);
      at += 4;
      column += skip;
      if (column > WALK_LIMIT || length > WALK_LIMIT) return SpriteWalk::RUN_TOO_FAR;
      if (length == 0) return SpriteWalk::EMPTY_RUN;
      if (at + length > size) return SpriteWalk::RUNS_PAST_SLOT;
      for (int32_t i = 0; i < length; ++i)
        if (bytes[at + i] == 255) return SpriteWalk::TRANSPARENT_PIXEL;
      at += length;
      column += length;
    }
  }
  return at == size ? SpriteWalk::FITS : SpriteWalk::ENDS_EARLY;
}

// A short description of a walk result, for messages.
const char* sprite_walk_text(SpriteWalk result) {
  switch (result) {
    case SpriteWalk::FITS: return "fits its slot";
    case SpriteWalk::RUNS_PAST_SLOT: return "runs past the end of its slot";
    case SpriteWalk::ENDS_EARLY: return "ends before the end of its slot";
    case SpriteWalk::TOO_MANY_ROWS: return "has more than 255 rows";
    case SpriteWalk::RUN_TOO_FAR: return "has a run beyond column 255 or longer than 255 pixels";
    case SpriteWalk::EMPTY_RUN: return "has a run without pixels";
    case SpriteWalk::TRANSPARENT_PIXEL: return "has a transparent pixel inside a run";
  }
  return "is unreadable";
}
