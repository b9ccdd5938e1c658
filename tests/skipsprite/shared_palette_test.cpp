// The shared palette in process: every colour kept when the pictures hold at most 255, see-through frame
// pixels at index 255 and none in the background, and a reduction that keeps the frames' colours near.
#include "skipsprite/shared_palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

struct Rgba {
  uint8_t r, g, b, a;
};

// Pictures made in the test, held as vectors and lent to make_shared_palette as RgbaPicture records.
struct Pictures {
  std::vector<Rgba> background;
  uint32_t background_width = 0;
  std::vector<Rgba> frames[FRAME_COUNT];
  uint32_t frame_width[FRAME_COUNT] = {};
};

RgbaPicture lend(std::vector<Rgba>& pixels, uint32_t width) {
  const uint32_t height = width == 0 ? 0 : static_cast<uint32_t>(pixels.size()) / width;
  return RgbaPicture{width, height, reinterpret_cast<uint8_t*>(pixels.data())};
}

// What make_shared_palette made of a set of pictures.
struct Made {
  bool ok;
  std::string reason;
  SharedPalette palette;
  IndexedImage back;
  IndexedImage frames[FRAME_COUNT];
};

void make(Pictures& pictures, const SeeThroughColour* see_through, Made* made) {
  RgbaPicture background = lend(pictures.background, pictures.background_width);
  RgbaPicture frames[FRAME_COUNT];
  for (int k = 0; k < FRAME_COUNT; ++k) frames[k] = lend(pictures.frames[k], pictures.frame_width[k]);
  char reason[256] = "";
  made->ok = make_shared_palette(&background, frames, see_through, &made->palette, &made->back, made->frames,
                                 reason, sizeof reason);
  made->reason = reason;
}

void release(Made* made) {
  free_indexed_image(&made->back);
  for (IndexedImage& frame : made->frames) free_indexed_image(&frame);
}

// The largest difference in a channel between a pixel at 6 bits and its palette entry.
int channel_error(const Rgba& pixel, const SharedPalette& palette, uint8_t index) {
  const int wanted[3] = {pixel.r >> 2, pixel.g >> 2, pixel.b >> 2};
  int worst = 0;
  for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(wanted[c] - palette.dac[3 * index + c]));
  return worst;
}

// Every pixel of a picture given as an index below 255 whose entry is the pixel's own 6-bit colour.
void expect_own_colours(const std::vector<Rgba>& pixels, const IndexedImage& image, const SharedPalette& palette) {
  ASSERT_EQ(static_cast<size_t>(image.width) * image.height, pixels.size());
  for (size_t i = 0; i < pixels.size(); ++i) {
    ASSERT_LT(image.pixels[i], 255) << "pixel " << i;
    ASSERT_EQ(channel_error(pixels[i], palette, image.pixels[i]), 0) << "pixel " << i;
  }
}

// n distinct colours, spread over the 6-bit cube, each at the top of its 6-bit step (low bits set).
std::vector<Rgba> distinct_colours(int n) {
  std::vector<Rgba> colours;
  for (int i = 0; i < n; ++i)
    colours.push_back(Rgba{static_cast<uint8_t>((i % 64) * 4 + 3), static_cast<uint8_t>((i / 64) * 16 + 1),
                           static_cast<uint8_t>(255 - i % 7 * 4), 255});
  return colours;
}

struct ExactCase {
  const char* name;
  std::vector<Rgba> background;
  std::vector<Rgba> frame_colours;  // spread round the ten frames, one row each
  int32_t colours_found;
};

TEST(SharedPaletteExact, EveryColourKeptAndEveryPixelItsOwnColour) {
  const std::vector<Rgba> many = distinct_colours(255);
  const ExactCase cases[] = {
      {"one colour", {{10, 20, 30, 255}, {10, 20, 30, 255}}, {{10, 20, 30, 255}}, 1},
      {"255 colours exactly, frames sharing some of the background's",
       std::vector<Rgba>(many.begin(), many.begin() + 200), std::vector<Rgba>(many.begin() + 150, many.end()), 255},
      {"colours alike at 6 bits counted as one",
       {{0, 0, 0, 255}, {1, 2, 3, 255}, {3, 3, 3, 255}, {200, 100, 50, 255}},
       {{203, 101, 50, 255}, {200, 103, 51, 255}, {4, 0, 0, 255}},
       3},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pictures pictures;
    pictures.background = c.background;
    pictures.background_width = static_cast<uint32_t>(c.background.size());
    for (size_t i = 0; i < c.frame_colours.size(); ++i) pictures.frames[i % FRAME_COUNT].push_back(c.frame_colours[i]);
    for (int k = 0; k < FRAME_COUNT; ++k) pictures.frame_width[k] = static_cast<uint32_t>(pictures.frames[k].size());
    Made made;
    make(pictures, nullptr, &made);
    ASSERT_TRUE(made.ok) << made.reason;
    EXPECT_FALSE(made.palette.reduced);
    EXPECT_EQ(made.palette.colours_found, c.colours_found);
    expect_own_colours(pictures.background, made.back, made.palette);
    for (int k = 0; k < FRAME_COUNT; ++k) expect_own_colours(pictures.frames[k], made.frames[k], made.palette);
    // Entries 0 to found - 1 are the colours, each once; the rest, 255 among them, are black.
    std::set<int> entries;
    for (int e = 0; e < c.colours_found; ++e)
      entries.insert(made.palette.dac[3 * e] << 12 | made.palette.dac[3 * e + 1] << 6 | made.palette.dac[3 * e + 2]);
    EXPECT_EQ(static_cast<int32_t>(entries.size()), c.colours_found);
    for (int32_t i = 3 * c.colours_found; i < PALETTE_SIZE; ++i) ASSERT_EQ(made.palette.dac[i], 0) << "byte " << i;
    release(&made);
  }
}

TEST(SharedPaletteSeeThrough, FramePixelsByAlphaAndByTheGivenColour) {
  Pictures pictures;
  pictures.background = {{9, 9, 9, 255}};
  pictures.background_width = 1;
  // Alpha 0, 127, 128, 255; the given colour exactly; one step off it in 8 bits (alike at 6 bits).
  pictures.frames[0] = {{40, 40, 40, 0},   {50, 50, 50, 127}, {60, 60, 60, 128},
                        {70, 70, 70, 255}, {252, 0, 252, 255}, {253, 0, 252, 255}};
  pictures.frame_width[0] = 6;
  const SeeThroughColour magenta = {true, {252, 0, 252}};
  Made made;
  make(pictures, &magenta, &made);
  ASSERT_TRUE(made.ok) << made.reason;
  const uint8_t* f = made.frames[0].pixels;
  EXPECT_EQ(f[0], 255);
  EXPECT_EQ(f[1], 255);
  EXPECT_EQ(f[4], 255);
  for (int i : {2, 3, 5}) {
    ASSERT_LT(f[i], 255) << "pixel " << i;
    EXPECT_EQ(channel_error(pictures.frames[0][i], made.palette, f[i]), 0) << "pixel " << i;
  }
  // The see-through pixels' colours take no entry: the background's, 60, 70 and the magenta alike.
  EXPECT_EQ(made.palette.colours_found, 4);
  release(&made);

  // The same colour not given: only alpha makes a pixel see-through.
  const SeeThroughColour not_given = {false, {252, 0, 252}};
  make(pictures, &not_given, &made);
  ASSERT_TRUE(made.ok) << made.reason;
  EXPECT_LT(made.frames[0].pixels[4], 255);
  EXPECT_EQ(made.palette.colours_found, 4);
  release(&made);
}

TEST(SharedPaletteSeeThrough, BackgroundShowsEveryPixelWithItsStoredColour) {
  Pictures pictures;
  pictures.background = {{10, 200, 30, 0}, {252, 0, 252, 255}, {100, 100, 100, 127}, {5, 5, 5, 255}};
  pictures.background_width = 2;
  const SeeThroughColour magenta = {true, {252, 0, 252}};
  Made made;
  make(pictures, &magenta, &made);
  ASSERT_TRUE(made.ok) << made.reason;
  EXPECT_EQ(made.back.width, 2);
  EXPECT_EQ(made.back.height, 2);
  expect_own_colours(pictures.background, made.back, made.palette);
  EXPECT_EQ(made.palette.colours_found, 4);
  release(&made);
}

// 20,000 background pixels for a reduction: greys, or colours all over the cube.
enum class Backdrop { GREYS, COLOURS };

std::vector<Rgba> backdrop_of(Backdrop kind) {
  std::vector<Rgba> pixels;
  uint32_t state = 1;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      if (kind == Backdrop::GREYS) {
        // 1,600 near-greys: a grey ramp tinted by up to 4 steps of 6 bits in green and blue.
        const int grey = (x * 64 / 200) * 4;
        const int tint = y % 25;
        pixels.push_back(Rgba{static_cast<uint8_t>(std::min(255, grey + 8)),
                              static_cast<uint8_t>(std::min(255, grey + (tint % 5) * 4)),
                              static_cast<uint8_t>(std::min(255, grey + (tint / 5) * 4)), 255});
      } else {
        uint8_t rgb[3];
        for (uint8_t& v : rgb) {
          state = state * 1664525u + 1013904223u;
          v = static_cast<uint8_t>(state >> 24);
        }
        pixels.push_back(Rgba{rgb[0], rgb[1], rgb[2], 255});
      }
    }
  return pixels;
}

// Frame k's colour in stripes: one of five saturated colours, or one of eighty shades (ten hues, eight
// levels), each shade on a few pixels only, as a drawing's shading is.
enum class Stripes { FIVE_SATURATED, EIGHTY_SHADES };

Rgba stripe_colour(Stripes kind, int k, int y) {
  if (kind == Stripes::FIVE_SATURATED) {
    const Rgba saturated[5] = {
        {255, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 255, 255}, {255, 220, 0, 255}, {200, 0, 200, 255}};
    return saturated[(y + k) % 5];
  }
  const double hue = k * 36.0 * 3.14159265 / 180.0;
  const double light = 1.0 - 0.1 * y;
  return Rgba{static_cast<uint8_t>(light * (128 + 127 * std::cos(hue))),
              static_cast<uint8_t>(light * (128 + 127 * std::cos(hue - 2.094))),
              static_cast<uint8_t>(light * (128 + 127 * std::cos(hue + 2.094))), 255};
}

TEST(SharedPaletteReduced, FramesKeepTheirColoursNearOverALargeBackground) {
  const struct {
    const char* name;
    Backdrop backdrop;
    Stripes stripes;
    double background_mean_error;  // bound of the mean, in 6-bit steps of the channel most off
  } cases[] = {
      {"five saturated colours over 20,000 greys", Backdrop::GREYS, Stripes::FIVE_SATURATED, 1.0},
      // Counted once each, these shades would be outvoted: merged into entries up to 9 steps off.
      {"eighty shades over 20,000 greys", Backdrop::GREYS, Stripes::EIGHTY_SHADES, 1.0},
      {"eighty shades over 20,000 colours all over", Backdrop::COLOURS, Stripes::EIGHTY_SHADES, 4.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ten 8 x 8 frames in stripes, the first column see-through.
    Pictures pictures;
    pictures.background = backdrop_of(c.backdrop);
    pictures.background_width = 200;
    for (int k = 0; k < FRAME_COUNT; ++k) {
      pictures.frame_width[k] = 8;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
          pictures.frames[k].push_back(x == 0 ? Rgba{0, 0, 0, 0} : stripe_colour(c.stripes, k, y));
    }
    Made made;
    make(pictures, nullptr, &made);
    ASSERT_TRUE(made.ok) << made.reason;
    EXPECT_TRUE(made.palette.reduced);
    EXPECT_GT(made.palette.colours_found, SHARED_COLOURS);
    EXPECT_EQ(made.palette.dac[3 * 255], 0);
    EXPECT_EQ(made.palette.dac[3 * 255 + 1], 0);
    EXPECT_EQ(made.palette.dac[3 * 255 + 2], 0);
    // The entries in increasing colour order, whatever order the C library's sort leaves equal weights in.
    for (int e = 1; e < SHARED_COLOURS; ++e) {
      const uint8_t* a = &made.palette.dac[3 * (e - 1)];
      const uint8_t* b = &made.palette.dac[3 * e];
      ASSERT_TRUE(std::lexicographical_compare(a, a + 3, b, b + 3) || std::equal(a, a + 3, b)) << "entry " << e;
    }
    int frame_worst = 0;
    for (int k = 0; k < FRAME_COUNT; ++k)
      for (size_t i = 0; i < pictures.frames[k].size(); ++i) {
        const uint8_t index = made.frames[k].pixels[i];
        if (pictures.frames[k][i].a == 0) {
          ASSERT_EQ(index, 255) << "frame " << k << " pixel " << i;
          continue;
        }
        ASSERT_LT(index, 255) << "frame " << k << " pixel " << i;
        frame_worst = std::max(frame_worst, channel_error(pictures.frames[k][i], made.palette, index));
      }
    EXPECT_LE(frame_worst, 1);
    double error = 0;
    for (size_t i = 0; i < pictures.background.size(); ++i) {
      ASSERT_LT(made.back.pixels[i], 255);
      error += channel_error(pictures.background[i], made.palette, made.back.pixels[i]);
    }
    EXPECT_LT(error / static_cast<double>(pictures.background.size()), c.background_mean_error);
    release(&made);
  }
}

TEST(SharedPaletteRefusals, ASideTooLongForAnIndexedPicture) {
  Pictures pictures;
  pictures.background = {{1, 2, 3, 255}};
  pictures.background_width = 1;
  RgbaPicture background = lend(pictures.background, 1);
  RgbaPicture frames[FRAME_COUNT] = {};
  frames[3] = RgbaPicture{70000, 0, reinterpret_cast<uint8_t*>(pictures.background.data())};
  SharedPalette palette;
  IndexedImage back;
  IndexedImage frames_out[FRAME_COUNT];
  char reason[256] = "";
  EXPECT_FALSE(make_shared_palette(&background, frames, nullptr, &palette, &back, frames_out, reason, sizeof reason));
  EXPECT_STREQ(reason, "a picture has a side of more than 65535 pixels");
  EXPECT_EQ(back.pixels, nullptr);
}

}  // namespace
