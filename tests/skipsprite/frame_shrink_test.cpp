// The frames' shrink in process and through the built skipsprite: the sizes it scales to, the sprite bytes
// it counts from see-through pixels alone, the largest percent found against every percent tried through
// the data's own path, and `data --shrink` against `data` on frames scaled by hand.
#include "skipsprite/frame_shrink.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "skipsprite/demo_data.h"
#include "skipsprite/png_files.h"
#include "tests/converter/converter_test_support.h"

namespace {

// A picture of the test's own, lent to the program's functions as an RgbaPicture.
struct Picture {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
  RgbaPicture lend() { return RgbaPicture{width, height, rgba.data()}; }
};

Picture blank(uint32_t width, uint32_t height) {
  Picture p;
  p.width = width;
  p.height = height;
  p.rgba.assign(4 * static_cast<size_t>(width) * height, 0);
  return p;
}

void set_pixel(Picture* p, uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  uint8_t* px = &p->rgba[4 * (static_cast<size_t>(y) * p->width + x)];
  px[0] = r, px[1] = g, px[2] = b, px[3] = a;
}

// A figure of w x h: an ellipse in two shades, top and bottom, its alpha falling off over its last pixels
// (every alpha from 255 to 0), over a see-through ground.
Picture figure(uint32_t w, uint32_t h, int k) {
  Picture p = blank(w, h);
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      const double dx = (x + 0.5 - w / 2.0) / (w / 2.0), dy = (y + 0.5 - h / 2.0) / (h / 2.0);
      const double d = dx * dx + dy * dy;
      const int alpha = d < 0.7 ? 255 : d < 1 ? static_cast<int>(255 * (1 - d) / 0.3) : 0;
      set_pixel(&p, x, y, static_cast<uint8_t>(40 + 20 * k), static_cast<uint8_t>(y < h / 2 ? 90 : 160), 200,
                static_cast<uint8_t>(alpha));
    }
  }
  return p;
}

// Stripes of two opaque pixels and one see-through, in two shades: scaled, the stripes beat against the
// pixel grid, so the sprite's size goes up and down as the percent falls.
Picture stripes(uint32_t w, uint32_t h) {
  Picture p = blank(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      set_pixel(&p, x, y, 230, static_cast<uint8_t>(y < h / 2 ? 20 : 120), 40, x % 3 < 2 ? 255 : 0);
  return p;
}

// Opaque throughout, in two shades.
Picture filled(uint32_t w, uint32_t h) {
  Picture p = blank(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) set_pixel(&p, x, y, 90, 200, x < w / 2 ? 0 : 180, 255);
  return p;
}

// Ten frames, two over their slots: frame 2 filled, 40 x 40 (1,802 bytes; slot 1,210) and frame 7
// striped, 40 x 29 (slot 1,180); the others small figures. Together they fit at 74% but not at 71% to
// 73%, so a search that takes fitting to hold at every percent below one that fits (a bisection) stops
// short.
std::vector<Picture> overflowing_frames() {
  std::vector<Picture> frames;
  for (int k = 0; k < FRAME_COUNT; ++k) {
    if (k == 2)
      frames.push_back(filled(40, 40));
    else if (k == 7)
      frames.push_back(stripes(40, 29));
    else
      frames.push_back(figure(20 + static_cast<uint32_t>(k), 16 + static_cast<uint32_t>(k), k));
  }
  return frames;
}

std::vector<Picture> fitting_frames() {
  std::vector<Picture> frames;
  for (int k = 0; k < FRAME_COUNT; ++k)
    frames.push_back(figure(24 + static_cast<uint32_t>(k), 20 + static_cast<uint32_t>(k), k));
  return frames;
}

// A 320 x 200 background of bands.
Picture background() {
  Picture p = blank(320, 200);
  for (uint32_t y = 0; y < 200; ++y)
    for (uint32_t x = 0; x < 320; ++x)
      set_pixel(&p, x, y, static_cast<uint8_t>(x / 40 * 30), static_cast<uint8_t>(y / 25 * 30), 120, 255);
  return p;
}

// The frames each fitted to its size at percent, as the data's path would be given them by hand.
std::vector<Picture> scaled_by_hand(std::vector<Picture>& frames, int percent) {
  std::vector<Picture> scaled;
  for (Picture& frame : frames) {
    uint32_t w = 0, h = 0;
    shrunk_size(frame.width, frame.height, percent, &w, &h);
    const RgbaPicture source = frame.lend();
    RgbaPicture fitted;
    EXPECT_TRUE(fit_rgba_picture(&source, w, h, &fitted));
    Picture copy;
    copy.width = w;
    copy.height = h;
    copy.rgba.assign(fitted.rgba, fitted.rgba + 4 * static_cast<size_t>(w) * h);
    free_rgba_picture(&fitted);
    scaled.push_back(copy);
  }
  return scaled;
}

// The frames' sprite sizes as the data's own path makes them: one palette, the frames indexed, encoded.
std::vector<int64_t> sizes_through_the_data_path(std::vector<Picture>& frames, const SeeThroughColour* see_through) {
  Picture back = background();
  const RgbaPicture back_picture = back.lend();
  RgbaPicture lent[FRAME_COUNT];
  for (int k = 0; k < FRAME_COUNT; ++k) lent[k] = frames[static_cast<size_t>(k)].lend();
  SharedPalette palette;
  IndexedImage indexed_back;
  IndexedImage indexed[FRAME_COUNT];
  char reason[256];
  EXPECT_TRUE(make_shared_palette(&back_picture, lent, see_through, &palette, &indexed_back, indexed, reason,
                                  sizeof reason))
      << reason;
  std::vector<int64_t> sizes;
  for (const IndexedImage& frame : indexed)
    sizes.push_back(static_cast<int64_t>(measure_sprite(frame.pixels, frame.width, frame.height)));
  free_indexed_image(&indexed_back);
  for (IndexedImage& frame : indexed) free_indexed_image(&frame);
  return sizes;
}

std::vector<int32_t> sheet_slots() {
  std::vector<int32_t> slots(FRAME_COUNT);
  for (int k = 0; k < FRAME_COUNT; ++k) {
    int32_t offset = 0;
    frame_slot(k, &offset, &slots[static_cast<size_t>(k)]);
  }
  return slots;
}

// --- sizes ---------------------------------------------------------------------------------------

TEST(FrameShrink, EachSideIsRoundedToTheNearestPixelAndKeptAtLeastOne) {
  struct Case {
    uint32_t width, height;
    int percent;
    uint32_t want_width, want_height;
  };
  const Case cases[] = {
      {49, 48, 100, 49, 48}, {49, 48, 92, 45, 44},   // 45.08, 44.16
      {49, 48, 99, 49, 48},                          // 48.51 and 47.52 round up
      {5, 7, 50, 3, 4},                              // halves go up: 2.5, 3.5
      {255, 255, 1, 3, 3},   {40, 3, 10, 4, 1},      // 0.3 is kept at 1
      {1, 1, 1, 1, 1},       {0, 9, 50, 0, 5},       // an empty side stays empty
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " at " + std::to_string(c.percent));
    uint32_t w = 99, h = 99;
    shrunk_size(c.width, c.height, c.percent, &w, &h);
    EXPECT_EQ(w, c.want_width);
    EXPECT_EQ(h, c.want_height);
  }
}

// The bytes counted from see-through pixels are those of the sprite the data's path encodes, with alpha
// at and about 128, a see-through colour, and frames whose colours would be reduced.
TEST(FrameShrink, SpriteBytesCountedFromTheMaskAreThoseTheDataEncodes) {
  std::vector<Picture> frames = overflowing_frames();
  // Frame 0: every alpha, in a row-varying pattern; frame 5 keyed by colour; frame 9 thousands of colours.
  frames[0] = blank(33, 17);
  for (uint32_t y = 0; y < 17; ++y)
    for (uint32_t x = 0; x < 33; ++x) set_pixel(&frames[0], x, y, 10, 20, 30, static_cast<uint8_t>((x * 37 + y * 11) % 256));
  for (uint32_t i = 0; i < frames[5].width * frames[5].height; i += 3) {
    uint8_t* px = &frames[5].rgba[4 * i];
    px[0] = 255, px[1] = 0, px[2] = 255, px[3] = 255;
  }
  frames[9] = blank(60, 60);
  for (uint32_t y = 0; y < 60; ++y)
    for (uint32_t x = 0; x < 60; ++x)
      set_pixel(&frames[9], x, y, static_cast<uint8_t>(x * 4), static_cast<uint8_t>(y * 4),
                static_cast<uint8_t>(x * y), (x + y) % 5 ? 255 : 0);
  const SeeThroughColour magenta = {true, {255, 0, 255}};
  const SeeThroughColour* keys[] = {nullptr, &magenta};
  for (const SeeThroughColour* key : keys) {
    SCOPED_TRACE(key == nullptr ? "alpha only" : "alpha and #FF00FF");
    const std::vector<int64_t> want = sizes_through_the_data_path(frames, key);
    for (int k = 0; k < FRAME_COUNT; ++k) {
      const RgbaPicture frame = frames[static_cast<size_t>(k)].lend();
      EXPECT_EQ(frame_sprite_bytes(&frame, key), want[static_cast<size_t>(k)]) << "frame " << k;
    }
  }
}

// --- the search ----------------------------------------------------------------------------------

// Every percent from 100 down, the frames scaled by hand and their sprites made by the data's own path:
// the largest at which all ten fit is the one found, and below it are percents at which they do not.
TEST(FrameShrink, TheLargestPercentAtWhichEveryFrameFitsIsFound) {
  std::vector<Picture> frames = overflowing_frames();
  const std::vector<int32_t> slots = sheet_slots();
  std::vector<bool> fits(SHRINK_FULL_PERCENT + 1, false);
  int largest = 0;
  for (int percent = SHRINK_FULL_PERCENT; percent >= SHRINK_LEAST_PERCENT; --percent) {
    std::vector<Picture> scaled = scaled_by_hand(frames, percent);
    const std::vector<int64_t> sizes = sizes_through_the_data_path(scaled, nullptr);
    bool all = true;
    for (int k = 0; k < FRAME_COUNT; ++k) all = all && sizes[static_cast<size_t>(k)] <= slots[static_cast<size_t>(k)];
    fits[static_cast<size_t>(percent)] = all;
    if (all && largest == 0) largest = percent;
  }
  ASSERT_GT(largest, 0);
  ASSERT_LT(largest, SHRINK_FULL_PERCENT);
  // The fixture is one where fitting is not the same below every percent: a search that assumed it
  // could stop at a percent that is not the largest.
  int misfit_below = 0;
  for (int percent = SHRINK_LEAST_PERCENT; percent < largest; ++percent) misfit_below += fits[static_cast<size_t>(percent)] ? 0 : 1;
  EXPECT_GT(misfit_below, 0);

  RgbaPicture lent[FRAME_COUNT];
  for (int k = 0; k < FRAME_COUNT; ++k) lent[k] = frames[static_cast<size_t>(k)].lend();
  FrameShrink shrink;
  ASSERT_TRUE(find_shrink(lent, nullptr, slots.data(), &shrink));
  EXPECT_EQ(shrink.percent, largest);
}

TEST(FrameShrink, FramesThatFitAreLeftAsTheyAre) {
  std::vector<Picture> frames = fitting_frames();
  RgbaPicture lent[FRAME_COUNT];
  for (int k = 0; k < FRAME_COUNT; ++k) lent[k] = frames[static_cast<size_t>(k)].lend();
  RgbaPicture given[FRAME_COUNT];
  for (int k = 0; k < FRAME_COUNT; ++k) given[k] = lent[k];
  RgbaPicture scaled[FRAME_COUNT] = {};
  FrameShrink shrink;
  char reason[256] = "";
  ASSERT_TRUE(shrink_frames(lent, nullptr, scaled, &shrink, reason, sizeof reason)) << reason;
  EXPECT_EQ(shrink.percent, SHRINK_FULL_PERCENT);
  for (int k = 0; k < FRAME_COUNT; ++k) {
    EXPECT_EQ(lent[k].rgba, given[k].rgba) << "frame " << k;
    EXPECT_EQ(scaled[k].rgba, nullptr) << "frame " << k;
  }
}

// Slots smaller than any sprite (a 1 x 1 opaque frame takes 8 bytes): no percent serves, and the reason
// names the frame, its size at the smallest percent and the bytes over.
TEST(FrameShrink, NoPercentServesWhenEvenTheSmallestFramesOverflow) {
  std::vector<Picture> frames = overflowing_frames();
  RgbaPicture lent[FRAME_COUNT];
  for (int k = 0; k < FRAME_COUNT; ++k) lent[k] = frames[static_cast<size_t>(k)].lend();
  std::vector<int32_t> slots = sheet_slots();
  slots[2] = 7;  // frame 2, filled, is at least one opaque pixel at every size
  FrameShrink shrink;
  ASSERT_FALSE(find_shrink(lent, nullptr, slots.data(), &shrink));
  EXPECT_EQ(shrink.percent, 0);
  EXPECT_EQ(shrink.frame, 2);
  EXPECT_FALSE(shrink.no_memory);
  char reason[256];
  describe_no_shrink(&shrink, reason, sizeof reason);
  EXPECT_STREQ(reason, "frame 2 fits its slot at no scale down to 1%: there it is 1 x 1 pixels and takes 8 bytes as "
                       "a sprite, 1 byte over its 7-byte slot");
}

// --- through the built program -------------------------------------------------------------------

using ShrinkData = TempFolderTest;

void save_png(const std::string& path, Picture& p) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  int error = 0;
  char message[PNG_MESSAGE_CAPACITY];
  EXPECT_TRUE(write_rgba_png(file, p.width, p.height, p.rgba.data(), &error, message)) << message;
  std::fclose(file);
}

// The pictures saved as back.png and PREFIX0.png ... PREFIX9.png; the data command line over them.
std::vector<std::string> save_pictures(const std::string& folder, std::vector<Picture>& frames, const std::string& prefix,
                                       const std::vector<std::string>& options, const std::string& out) {
  Picture back = background();
  save_png(folder + "/back.png", back);
  std::vector<std::string> args = {"data"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back("back.png");
  for (int k = 0; k < FRAME_COUNT; ++k) {
    const std::string name = prefix + std::to_string(k) + ".png";
    save_png(folder + "/" + name, frames[static_cast<size_t>(k)]);
    args.push_back(name);
  }
  args.push_back(out);
  return args;
}

// The three files of a data folder, read into the record the demo's check takes.
bool read_demo_data(const std::string& folder, DemoData* data) {
  const Bytes sheet = read_file(folder + "/sprite.bin"), back = read_file(folder + "/back.bin"),
              palette = read_file(folder + "/palette.bin");
  if (sheet.size() != sizeof data->sheet || back.size() != sizeof data->back || palette.size() != sizeof data->palette)
    return false;
  std::copy(sheet.begin(), sheet.end(), data->sheet);
  std::copy(back.begin(), back.end(), data->back);
  std::copy(palette.begin(), palette.end(), data->palette);
  return true;
}

TEST_F(ShrinkData, ShrinkSaysItsPercentAndMakesWhatFramesScaledByHandMake) {
  std::vector<Picture> frames = overflowing_frames();
  RgbaPicture lent[FRAME_COUNT];
  for (int k = 0; k < FRAME_COUNT; ++k) lent[k] = frames[static_cast<size_t>(k)].lend();
  FrameShrink shrink;
  ASSERT_TRUE(find_shrink(lent, nullptr, sheet_slots().data(), &shrink));
  ASSERT_LT(shrink.percent, SHRINK_FULL_PERCENT);

  const ProgramRun run = run_program(SKIPSPRITE_PATH, folder, save_pictures(folder, frames, "f", {"--shrink"}, "shrunk"));
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "skipsprite: frames scaled to " + std::to_string(shrink.percent) + "% to fit their slots\n");
  static DemoData made;
  ASSERT_TRUE(read_demo_data(path("shrunk"), &made));
  DataProblem problem;
  EXPECT_EQ(check_demo_data(made.sheet, made.palette, &problem), DATA_FITS) << "frame " << problem.sheet.frame;

  std::vector<Picture> by_hand = scaled_by_hand(frames, shrink.percent);
  const ProgramRun plain = run_program(SKIPSPRITE_PATH, folder, save_pictures(folder, by_hand, "hand", {}, "hand"));
  ASSERT_EQ(plain.status, 0) << plain.errors;
  EXPECT_EQ(plain.errors, "");
  for (const char* name : {"sprite.bin", "back.bin", "palette.bin"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_file(path("shrunk/") + name), read_file(path("hand/") + name));
  }
}

TEST_F(ShrinkData, FramesThatFitAsTheyAreMakeTheSameDataWithShrinkSayingNothing) {
  std::vector<Picture> frames = fitting_frames();
  const ProgramRun shrunk = run_program(SKIPSPRITE_PATH, folder, save_pictures(folder, frames, "f", {"--shrink"}, "shrunk"));
  const ProgramRun plain = run_program(SKIPSPRITE_PATH, folder, save_pictures(folder, frames, "f", {}, "plain"));
  ASSERT_EQ(shrunk.status, 0) << shrunk.errors;
  ASSERT_EQ(plain.status, 0) << plain.errors;
  EXPECT_EQ(shrunk.errors, "");
  EXPECT_EQ(plain.errors, "");
  for (const char* name : {"sprite.bin", "back.bin", "palette.bin"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(read_file(path("shrunk/") + name), read_file(path("plain/") + name));
  }
}

}  // namespace
