// Checking a sprite sheet against the frame table: every frame a complete zero-skipping sprite
// that ends exactly where its slot ends and stays within the limits the demo's sprite walk draws.
#pragma once

#include <cstdint>

// What walking one sprite found.
enum class SpriteWalk {
  FITS,             // complete, ends exactly at the slot's end, within the limits
  RUNS_PAST_SLOT,   // its counts lead beyond the slot's end
  ENDS_EARLY,       // complete, but bytes of the slot are left after it
  TOO_MANY_ROWS,    // more than 255 rows
  RUN_TOO_FAR,      // a run starts beyond column 255 or is longer than 255 pixels
  EMPTY_RUN,        // a run of length 0
  TRANSPARENT_PIXEL,  // a pixel of index 255 inside a run
};

// Walks the sprite in bytes[0, size) and says whether it fills exactly those bytes within the limits.
SpriteWalk walk_sprite(const uint8_t* bytes, int32_t size);

// A short description of a walk result, for messages.
const char* sprite_walk_text(SpriteWalk result);
