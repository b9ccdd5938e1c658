// One palette for the demo's background and its ten frames: every colour kept when together they hold at
// most 255, else all of them reduced together by libimagequant, the frames weighed so their colours
// survive; and each picture's pixels as indices into it, 255 where a frame is see-through.
#pragma once

#include <cstdint>

#include "common/palette.h"
#include "common/sprite_sheet.h"
#include "converter/pcx_reader.h"
#include "skipsprite/rgba_pictures.h"

constexpr int SHARED_COLOURS = 255;  // entries 0 to 254 hold the pictures' colours; 255 is see-through

// A colour that is see-through wherever a frame has it exactly (--transparent '#RRGGBB').
struct SeeThroughColour {
  bool given;
  uint8_t rgb[3];
};

// Whether a frame's pixel (red, green, blue, alpha) is see-through: its alpha is below 128, or it has
// exactly the colour `see_through` gives (which may be null). The rule the frames' indices follow.
bool frame_pixel_see_through(const uint8_t* pixel, const SeeThroughColour* see_through);

// The palette made, and what it took.
struct SharedPalette {
  uint8_t dac[PALETTE_SIZE];  // palette.bin: 6-bit red, green, blue per entry; entry 255 unused by any pixel
  int32_t colours_found;      // distinct opaque colours of all eleven pictures, at 6 bits a channel
  bool reduced;               // more than SHARED_COLOURS were found and reduced together
};

// Makes the palette of `background` (every pixel shown, alpha ignored: its colour taken as stored, not
// composited) and `frames` (a pixel is see-through when its alpha is below 128, or when it has exactly
// the colour `see_through` gives, which may be null) and the pictures' indices: *back gets background's
// size, frames_out[k] frames[k]'s, each a new block (free_indexed_image). Every pixel takes its nearest
// entry, without dithering. True when made; false with a one-line reason (no memory, the library failed,
// a side over 65,535) and the images empty.
bool make_shared_palette(const RgbaPicture* background, const RgbaPicture frames[FRAME_COUNT],
                         const SeeThroughColour* see_through, SharedPalette* palette, IndexedImage* back,
                         IndexedImage frames_out[FRAME_COUNT], char* reason, int capacity);

// make_shared_palette with the frames' weighing in a reduction chosen: weigh_frames false counts every
// pixel once, as a plain quantization over all of them would (to measure what the weighing gives).
bool make_shared_palette_weighed(const RgbaPicture* background, const RgbaPicture frames[FRAME_COUNT],
                                 const SeeThroughColour* see_through, bool weigh_frames, SharedPalette* palette,
                                 IndexedImage* back, IndexedImage frames_out[FRAME_COUNT], char* reason,
                                 int capacity);
