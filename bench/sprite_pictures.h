// The demo's animation frames decoded from the sprite sheet into plain pictures (255 transparent), for the
// methods that do not read the sprite format themselves.
#pragma once

#include <cstdint>

#include "demo/assets.h"

constexpr int PICTURE_MAX_SIDE = 256;  // widest and tallest frame the sprite walk can place

// Every frame of the sheet as width x height indices, row after row.
struct SpritePictures {
  int width[FRAME_COUNT];
  int height[FRAME_COUNT];
  uint8_t pixels[FRAME_COUNT][PICTURE_MAX_SIDE * PICTURE_MAX_SIDE];
};

// Decodes each frame of `sheet` at FRAME_OFFSETS: its height is its row count and its width the end of its
// rightmost run (at least 1). The frames must be sprites that the demo's walk accepts.
void decode_sprite_pictures(const uint8_t* sheet, SpritePictures* pictures);
