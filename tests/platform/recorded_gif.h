// A recorded GIF as the tests see it: read back with giflib's decoder, every image drawn over the ones
// before it as a viewer shows them, so that image k can be compared with the frame of pass k.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int GIF_SCREEN_WIDTH = 320;
constexpr int GIF_SCREEN_HEIGHT = 200;
constexpr int GIF_SCREEN_PIXELS = GIF_SCREEN_WIDTH * GIF_SCREEN_HEIGHT;
constexpr int GIF_COLOURS = 256;

// One image of the GIF and the screen after it.
struct GifImage {
  int left, top, width, height;      // the rectangle the image covers
  int delay;                         // hundredths of a second, from its graphics control extension
  int transparent;                   // its transparent index, -1 when none
  bool local_colours;                // it has a colour map of its own
  uint8_t colours[GIF_COLOURS][3];   // the map it is drawn with: its own, else the global one
  std::vector<uint8_t> screen;       // the 320 x 200 colour indices once it is drawn
};

// What the tests read from a GIF.
struct RecordedGif {
  int width, height;                      // the logical screen
  bool global_colours;                    // a global map is present, 256 entries
  uint8_t screen_colours[GIF_COLOURS][3];
  bool loops_for_ever;                    // it has the looping application extension with count 0
  std::vector<GifImage> images;
};

// Reads the GIF at `path`; "" when it is a 320 x 200 GIF whose images all lie within the screen, have
// a graphics control extension that leaves them in place, and 256-entry maps, else what is wrong.
// Transparent pixels keep what the image before left. An image whose colours differ from the image
// before must cover the whole screen with none transparent, so that `screen` through `colours` is
// always what the image shows.
std::string read_recorded_gif(const std::string& path, RecordedGif* gif);
