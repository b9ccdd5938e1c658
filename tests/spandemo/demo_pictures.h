// The pictures of the demo as the tests see them: a screenshot PNG read back with libpng, and the
// frame the demo should show, painted pixel by pixel from the data files' bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/sprite_sheet.h"

constexpr int PICTURE_WIDTH = 320;
constexpr int PICTURE_HEIGHT = 200;
constexpr int PICTURE_BYTES = PICTURE_WIDTH * PICTURE_HEIGHT;
constexpr int PICTURE_COLOURS = 256;
constexpr int PALETTE_BYTES = 768;         // "palette.bin"

// An 8-bit indexed PNG of 320 x 200 as read back.
struct IndexedPicture {
  uint8_t pixels[PICTURE_BYTES];             // colour indices, line after line from the top
  uint8_t palette[PICTURE_COLOURS][3];       // red, green, blue, 8 bits each
  int palette_count;                         // entries the PNG's palette holds
};

// The demo's three data files as bytes, read whole.
struct DemoDataFiles {
  std::vector<uint8_t> sprite;
  std::vector<uint8_t> back;
  std::vector<uint8_t> palette;
};

// Reads the PNG at `path` into `picture`. "" when it is an 8-bit indexed 320 x 200 picture, else why not.
std::string read_indexed_png(const std::string& path, IndexedPicture* picture);

// Reads "sprite.bin", "back.bin" and "palette.bin" from `folder`; false when one cannot be read whole.
bool read_demo_data(const std::string& folder, DemoDataFiles* data);

// Paints into `picture` what the demo shows with the mouse at (mouse_x, mouse_y) in display pixels
// and animation frame `frame`: the background, then the 5 x 5 grid of that frame, row by row from the
// top, left to right, cell (gx, gy) at mouse + 50 * cell - 125, each opaque sprite pixel clipped.
void paint_expected_frame(const DemoDataFiles& data, int frame, int mouse_x, int mouse_y,
                          uint8_t picture[PICTURE_BYTES]);

// Paints into `picture` what the demo shows when a line holds at most `capacity` spans: the insertions
// that the demo makes (the 200 background rows, then every run of the 25 sprites of paint_expected_frame,
// row by row, run by run), each clipped to the screen; a line's spans are the visible pieces of its
// insertions, never merged, and an insertion after which its line would hold more than `capacity` is
// dropped whole. Stored pixels are shown as they are. Returns the number of insertions dropped.
int64_t paint_frame_with_capacity(const DemoDataFiles& data, int frame, int mouse_x, int mouse_y, int capacity,
                                  uint8_t picture[PICTURE_BYTES]);

// The DAC intensity `v` as an 8-bit colour channel: its low six bits widened, 63 giving 255.
uint8_t widen(uint8_t v);

// "" when `got` equals `want` pixel for pixel; else the number of differing pixels and the first few.
std::string compare_pictures(const uint8_t got[PICTURE_BYTES], const uint8_t want[PICTURE_BYTES]);
