// skipsprite data end to end: eleven pictures that were never drawn on one palette, made here with
// libpng, turned into the demo's three files and shown by the built spandemo headless, every screen pixel
// checked against the colour of the picture it comes from; and the command's refusals, after which the
// folder holds what it held before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#include "common/palette.h"
#include "common/sprite_sheet.h"
#include "tests/skipsprite/skipsprite_test_support.h"

namespace {

using SkipspriteData = TempFolderTest;

constexpr int SCREEN_W = 320;
constexpr int SCREEN_H = 200;
constexpr int MOUSE_X = 160;      // the headless mouse's default place, in screen pixels
constexpr int MOUSE_Y = 100;
constexpr int CELL_STEP = 50;     // the grid's cells: mouse + 50 x cell - 125 on both axes
constexpr int GRID_START = -125;

// An RGBA picture of the test's own, 4 bytes a pixel.
struct Picture {
  uint32_t width;
  uint32_t height;
  Bytes rgba;
  const uint8_t* at(uint32_t x, uint32_t y) const { return &rgba[4 * (static_cast<size_t>(y) * width + x)]; }
};

// A channel as the demo shows it once the palette has kept it: its top six bits, widened.
uint8_t shown(uint8_t v) { return dac_to_8_bits(static_cast<uint8_t>(v >> 2)); }

// A small cheap hash, for colours and alpha that follow no pattern the program could rely on.
uint32_t mix(uint32_t a, uint32_t b) {
  uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u;
  h ^= h >> 15;
  return h * 0xC2B2AE3Du ^ (h >> 13);
}

// How the eleven pictures of one case are drawn.
enum BackgroundKind {
  BLOCKS_TWICE_THE_SCREEN,  // 640 x 400 RGB of 2 x 2 blocks and 160 colours: --fit halves it exactly
  PHOTO,                    // 320 x 200 RGB, smooth gradients and noise: thousands of colours
};
enum FrameKind {
  ALPHA_FRAMES,     // RGBA with every kind of alpha; whatever colour lies under alpha below 128
  KEYED_FRAMES,     // RGB, see-through where the colour is exactly #FF00FF
  SATURATED_FRAMES, // RGBA, five pure colours each, alpha 0 or 255
};

Picture make_background(BackgroundKind kind) {
  Picture p = {kind == PHOTO ? 320u : 640u, kind == PHOTO ? 200u : 400u, {}};
  p.rgba.resize(4 * p.width * p.height);
  for (uint32_t y = 0; y < p.height; ++y) {
    for (uint32_t x = 0; x < p.width; ++x) {
      uint8_t* px = &p.rgba[4 * (y * p.width + x)];
      if (kind == PHOTO) {
        const uint32_t noise = mix(x, y) % 24;
        px[0] = static_cast<uint8_t>((x * 200) / 320 + noise);
        px[1] = static_cast<uint8_t>((y * 180) / 200 + (noise >> 1));
        px[2] = static_cast<uint8_t>(((x + y) * 120) / 520 + 40 + noise);
      } else {
        px[0] = static_cast<uint8_t>((x / 2 / 20) * 16);  // 16 columns of colour
        px[1] = static_cast<uint8_t>((y / 2 / 20) * 24);  // 10 rows
        px[2] = 40;
      }
      px[3] = static_cast<uint8_t>(mix(y, x));  // a background's alpha is ignored
    }
  }
  return p;
}

// Frame k: an ellipse in a picture of (20 + k) x (16 + k) pixels, drawn in colours the background never has.
Picture make_frame(FrameKind kind, int k) {
  static const uint8_t ALPHAS[] = {255, 128, 127, 0, 200, 1, 254, 64};
  static const uint8_t PURE[5][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}};
  Picture p = {static_cast<uint32_t>(20 + k), static_cast<uint32_t>(16 + k), {}};
  p.rgba.resize(4 * p.width * p.height);
  const int cx = 10 + k / 2, cy = 8 + k / 2;
  for (uint32_t y = 0; y < p.height; ++y) {
    for (uint32_t x = 0; x < p.width; ++x) {
      uint8_t* px = &p.rgba[4 * (y * p.width + x)];
      const int dx = static_cast<int>(x) - cx, dy = static_cast<int>(y) - cy;
      const bool inside = dx * dx * 64 + dy * dy * 100 < 64 * 100 + 400 * k;
      const uint32_t h = mix(static_cast<uint32_t>(k), y * 256 + x);
      if (kind == SATURATED_FRAMES) {
        const uint8_t* colour = PURE[(x / 4 + y / 4 + static_cast<uint32_t>(k)) % 5];
        px[0] = colour[0], px[1] = colour[1], px[2] = colour[2], px[3] = inside ? 255 : 0;
        continue;
      }
      // 30 drawn colours over all frames; blue of 200 keeps them apart from the background's.
      px[0] = static_cast<uint8_t>(60 * ((x + y) % 3));
      px[1] = static_cast<uint8_t>(250 - 20 * k);
      px[2] = 200;
      // Alpha in bands a few pixels wide, so that a line of the grid stays within the demo's spans.
      px[3] = inside ? ALPHAS[(x / 7 + y / 3 + static_cast<uint32_t>(k)) % 8] : 0;
      if (px[3] < 128) {
        // Hidden colours that would crowd the palette past 255 if they were counted.
        px[0] = static_cast<uint8_t>(h), px[1] = static_cast<uint8_t>(h >> 8), px[2] = static_cast<uint8_t>(h >> 16);
      }
      if (kind == KEYED_FRAMES) {
        if (px[3] < 128) px[0] = 255, px[1] = 0, px[2] = 255;
        px[3] = 255;
      }
    }
  }
  return p;
}

// Whether a frame pixel is see-through under the case's rule.
bool see_through(FrameKind kind, const uint8_t* px) {
  if (kind == KEYED_FRAMES) return px[0] == 255 && px[1] == 0 && px[2] == 255;
  return px[3] < 128;
}

// Writes the picture as a PNG, RGB when its alpha is not meant to be read.
void save_png(const std::string& path, const Picture& p, bool alpha) {
  Bytes pixels;
  for (size_t i = 0; i < p.rgba.size(); ++i)
    if (alpha || i % 4 != 3) pixels.push_back(p.rgba[i]);
  write_file(path, make_true_colour_png(pixels, p.width, p.height, alpha));
}

// The distinct colours at 6 bits of the background's pixels and the frames' drawn ones.
int count_colours(const Picture& back, const std::vector<Picture>& frames, FrameKind kind) {
  std::set<uint32_t> colours;
  auto add = [&](const uint8_t* px) { colours.insert((px[0] >> 2) << 12 | (px[1] >> 2) << 6 | (px[2] >> 2)); };
  for (uint32_t i = 0; i < back.width * back.height; ++i) add(&back.rgba[4 * i]);
  for (const Picture& f : frames)
    for (uint32_t i = 0; i < f.width * f.height; ++i)
      if (!see_through(kind, &f.rgba[4 * i])) add(&f.rgba[4 * i]);
  return static_cast<int>(colours.size());
}

// `count` in decimal with commas between groups of three digits.
std::string with_commas(int count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

// The data command line: its options, the background, the ten frames and the folder `out`.
std::vector<std::string> data_args(const std::vector<std::string>& options, const std::string& back,
                                   const std::vector<std::string>& frames, const std::string& out) {
  std::vector<std::string> args = {"data"};
  args.insert(args.end(), options.begin(), options.end());
  args.push_back(back);
  args.insert(args.end(), frames.begin(), frames.end());
  args.push_back(out);
  return args;
}

// frame0.png to frame9.png.
std::vector<std::string> frame_names() {
  std::vector<std::string> names;
  for (int k = 0; k < FRAME_COUNT; ++k) names.push_back("frame" + std::to_string(k) + ".png");
  return names;
}

// spandemo run headless in `folder` for `passes` passes, its last picture saved as shot.png.
ProgramRun run_spandemo(const std::string& folder, int passes) {
  return run_program("/usr/bin/env", folder,
                     {"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=" + std::to_string(passes),
                      "SPANDEMO_SCREENSHOT=shot.png", SPANDEMO_PATH});
}

// --- the whole path ------------------------------------------------------------------------------

struct WholePathCase {
  const char* name;
  BackgroundKind background;
  FrameKind frames;
  std::vector<std::string> options;
  bool reduced;         // more than 255 colours: near, not equal
};

TEST_F(SkipspriteData, PicturesOnNoSharedPaletteShowInTheDemoInTheirOwnColours) {
  const WholePathCase cases[] = {
      {"RGBA frames, a background twice the screen fitted", BLOCKS_TWICE_THE_SCREEN, ALPHA_FRAMES, {"--fit"}, false},
      {"RGB frames keyed by --transparent", BLOCKS_TWICE_THE_SCREEN, KEYED_FRAMES,
       {"--transparent", "#Ff00fF", "--fit"}, false},
      {"a photo and saturated frames, reduced", PHOTO, SATURATED_FRAMES, {}, true},
      {"a photo and RGBA frames, reduced", PHOTO, ALPHA_FRAMES, {}, true},
  };
  for (const WholePathCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture back = make_background(c.background);
    std::vector<Picture> frames;
    save_png(path("back.png"), back, false);
    for (int k = 0; k < FRAME_COUNT; ++k) {
      frames.push_back(make_frame(c.frames, k));
      save_png(path(frame_names()[k]), frames[k], c.frames != KEYED_FRAMES);
    }
    remove_temp_folder(path("mine"));
    const ProgramRun run = run_skipsprite(folder, data_args(c.options, "back.png", frame_names(), "mine"));
    ASSERT_EQ(run.status, 0) << run.errors;
    const int colours = count_colours(back, frames, c.frames);
    ASSERT_EQ(colours > 255, c.reduced) << colours;
    EXPECT_EQ(run.errors, c.reduced ? "skipsprite: the pictures hold " + with_commas(colours) + " colours; reduced to 255\n"
                                    : "");
    EXPECT_EQ(list_folder(path("mine")), (std::vector<std::string>{"back.bin", "palette.bin", "sprite.bin"}));

    // Frame k is what the (k + 1)th pass shows, in the grid about the mouse's default place.
    const uint32_t step = c.background == BLOCKS_TWICE_THE_SCREEN ? 2 : 1;
    for (int k = 0; k < FRAME_COUNT; ++k) {
      SCOPED_TRACE("frame " + std::to_string(k));
      const ProgramRun demo = run_spandemo(path("mine"), k + 1);
      ASSERT_EQ(demo.status, 0) << demo.errors;
      EXPECT_EQ(demo.errors, "");  // every run drawn
      const RgbaPicture shot = read_rgba_png(path("mine/shot.png"));
      ASSERT_EQ(shot.width, static_cast<uint32_t>(SCREEN_W));
      ASSERT_EQ(shot.height, static_cast<uint32_t>(SCREEN_H));
      const Picture& frame = frames[static_cast<size_t>(k)];
      int wrong = 0, far_frame_pixels = 0, frame_pixels = 0;
      int64_t back_error = 0;
      std::string first_wrong;
      for (int y = 0; y < SCREEN_H; ++y) {
        for (int x = 0; x < SCREEN_W; ++x) {
          const uint8_t* want = back.at(static_cast<uint32_t>(x) * step, static_cast<uint32_t>(y) * step);
          bool in_frame = false;
          for (int g = 0; g < 25; ++g) {
            const int fx = x - (MOUSE_X + GRID_START + CELL_STEP * (g % 5));
            const int fy = y - (MOUSE_Y + GRID_START + CELL_STEP * (g / 5));
            if (fx < 0 || fy < 0 || fx >= static_cast<int>(frame.width) || fy >= static_cast<int>(frame.height)) continue;
            const uint8_t* px = frame.at(static_cast<uint32_t>(fx), static_cast<uint32_t>(fy));
            if (!see_through(c.frames, px)) want = px, in_frame = true;
          }
          const uint8_t* got = &shot.pixels[4 * static_cast<size_t>(y * SCREEN_W + x)];
          int worst = 0;
          for (int ch = 0; ch < 3; ++ch) worst = std::max(worst, std::abs(got[ch] - shown(want[ch])));
          if (!c.reduced) {
            if (worst != 0 && wrong++ == 0)
              first_wrong = "at " + std::to_string(x) + "," + std::to_string(y) + (in_frame ? " (frame)" : " (background)");
            continue;
          }
          // Reduced: a frame pixel ends within 4 steps of 6 bits of its colour; the background near on average.
          if (in_frame) {
            ++frame_pixels;
            if (worst > 4 * 4 + 3) ++far_frame_pixels;
          } else {
            back_error += worst;
          }
        }
      }
      EXPECT_EQ(wrong, 0) << "first " << first_wrong;
      if (c.reduced) {
        EXPECT_GT(frame_pixels, 0);
        EXPECT_EQ(far_frame_pixels, 0) << "of " << frame_pixels;
        EXPECT_LT(back_error / (SCREEN_W * SCREEN_H - frame_pixels), 4 * 3) << "mean of the worst channel, 8 bits";
      }
    }
  }
}

// Tens of thousands of colours are reduced in a few megabytes: a 1 GB address space is far more than the
// run needs (the colour table once asked for gigabytes and the reduction failed).
TEST_F(SkipspriteData, ManyColoursAreReducedInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  Picture back = {320, 200, {}};
  back.rgba.resize(4 * 320 * 200);
  for (uint32_t i = 0; i < 320 * 200; ++i) {  // pixel i in the 6-bit colour whose key is i: 64,000 colours
    back.rgba[4 * i] = static_cast<uint8_t>(((i >> 12) & 63) << 2);
    back.rgba[4 * i + 1] = static_cast<uint8_t>(((i >> 6) & 63) << 2);
    back.rgba[4 * i + 2] = static_cast<uint8_t>((i & 63) << 2);
    back.rgba[4 * i + 3] = 255;
  }
  save_png(path("back.png"), back, false);
  std::vector<Picture> frames;
  for (int k = 0; k < FRAME_COUNT; ++k) {
    frames.push_back(make_frame(SATURATED_FRAMES, k));
    save_png(path(frame_names()[k]), frames[k], true);
  }
  const ProgramRun run = run_skipsprite(folder, data_args({}, "back.png", frame_names(), "mine"), "-v 1000000");
  EXPECT_EQ(run.status, 0);
  const int colours = count_colours(back, frames, SATURATED_FRAMES);
  EXPECT_GT(colours, 60000);
  EXPECT_EQ(run.errors, "skipsprite: the pictures hold " + with_commas(colours) + " colours; reduced to 255\n");
}

// --- refusals ------------------------------------------------------------------------------------

// One refused command line, run over a folder of old files.
struct RefusalCase {
  const char* name;
  std::vector<std::string> options;
  const char* background;            // picture names, each made below
  std::vector<std::string> frames;
  const char* out;                   // the folder named
  int status;
  std::string errors;                // standard error whole, or where it starts when it ends in "..."
};

TEST_F(SkipspriteData, RefusalsSayWhyAndLeaveTheFolderAsItWas) {
  // back.png 320 x 200, big.png 400 x 250; small.png fits every slot; filled.png, 40 x 40 opaque, takes
  // 2 + 40 + 4 x 40 + 1,600 bytes, more than the slots of frames 1 and 7; wide.png is 256 x 3; notes.txt
  // is no picture.
  Picture screen = {320, 200, Bytes(4 * 320 * 200, 90)};
  Picture large = {400, 250, Bytes(4 * 400 * 250, 90)};
  Picture small = {12, 10, Bytes(4 * 12 * 10, 255)};
  Picture filled = {40, 40, Bytes(4 * 40 * 40, 200)};
  Picture wide = {256, 3, Bytes(4 * 256 * 3, 30)};
  save_png(path("back.png"), screen, false);
  save_png(path("big.png"), large, false);
  save_png(path("small.png"), small, true);
  save_png(path("filled.png"), filled, true);
  save_png(path("wide.png"), wide, true);
  write_file(path("notes.txt"), Bytes{'n', 'o', 't', 'e', 's', '\n'});
  auto frames_with = [](std::vector<std::pair<int, std::string>> replaced) {
    std::vector<std::string> names(FRAME_COUNT, "small.png");
    for (const auto& [k, name] : replaced) names[static_cast<size_t>(k)] = name;
    return names;
  };
  const std::string usage = "usage: skipsprite COMMAND ARGUMENTS\n";
  const RefusalCase cases[] = {
      {"background of another size without --fit", {}, "big.png", frames_with({}), "out", 1,
       "skipsprite: big.png: 400 x 250 pixels; the background must be 320 x 200 (--fit scales it to cover that)\n"},
      {"a frame 256 wide", {}, "back.png", frames_with({{4, "wide.png"}}), "out", 1,
       "skipsprite: wide.png: frame 4 is 256 x 3 pixels; a frame may be at most 255 x 255\n"},
      {"two frames over their slots, and one too wide, all named", {}, "back.png",
       frames_with({{1, "filled.png"}, {3, "wide.png"}, {7, "filled.png"}}), "out", 1,
       "skipsprite: filled.png: frame 1, 40 x 40 pixels, takes 1,802 bytes as a sprite, 540 bytes over its "
       "1,262-byte slot; --shrink scales all ten frames down until they fit\n"
       "skipsprite: wide.png: frame 3 is 256 x 3 pixels; a frame may be at most 255 x 255\n"
       "skipsprite: filled.png: frame 7, 40 x 40 pixels, takes 1,802 bytes as a sprite, 622 bytes over its "
       "1,180-byte slot; --shrink scales all ten frames down until they fit\n"},
      {"--shrink: the frames over their slots are scaled, the one too wide is still named", {"--shrink"}, "back.png",
       frames_with({{1, "filled.png"}, {3, "wide.png"}, {7, "filled.png"}}), "out", 1,
       "skipsprite: wide.png: frame 3 is 256 x 3 pixels; a frame may be at most 255 x 255\n"},
      {"a frame that is no picture", {}, "back.png", frames_with({{2, "notes.txt"}}), "out", 1, "skipsprite: notes.txt: ..."},
      {"a frame that is not there", {}, "back.png", frames_with({{9, "gone.png"}}), "out", 1, "skipsprite: gone.png: ..."},
      {"the folder is a file", {}, "back.png", frames_with({}), "out/sprite.bin", 1, "skipsprite: out/sprite.bin: not a folder\n"},
      {"ten pictures and no folder", {}, "back.png", std::vector<std::string>(FRAME_COUNT - 1, "small.png"), "out", 2,
       "skipsprite: data takes a background, ten frames and the folder to write\n" + usage + "..."},
      {"a colour not written #RRGGBB", {"--transparent", "255"}, "back.png", frames_with({}), "out", 2,
       "skipsprite: --transparent takes a colour as #RRGGBB, not \"255\"\n" + usage + "..."},
  };
  // The folder holds an old set of files, which every refusal leaves byte for byte.
  const Bytes old_sheet(SPRITE_SHEET_SIZE, 7), old_back(64000, 8), old_palette(768, 9);
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    remove_temp_folder(path("out"));
    ASSERT_EQ(mkdir(path("out").c_str(), 0755), 0);
    write_file(path("out/sprite.bin"), old_sheet);
    write_file(path("out/back.bin"), old_back);
    write_file(path("out/palette.bin"), old_palette);
    const ProgramRun run = run_skipsprite(folder, data_args(c.options, c.background, c.frames, c.out));
    EXPECT_EQ(run.status, c.status);
    if (c.errors.size() > 3 && c.errors.compare(c.errors.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(run.errors.substr(0, c.errors.size() - 3), c.errors.substr(0, c.errors.size() - 3));
      if (c.status == 1) {
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
      }
    } else {
      EXPECT_EQ(run.errors, c.errors);
    }
    EXPECT_EQ(list_folder(path("out")), (std::vector<std::string>{"back.bin", "palette.bin", "sprite.bin"}));
    EXPECT_EQ(read_file(path("out/sprite.bin")), old_sheet);
    EXPECT_EQ(read_file(path("out/back.bin")), old_back);
    EXPECT_EQ(read_file(path("out/palette.bin")), old_palette);
  }
}

TEST_F(SkipspriteData, AFileThatCannotBeWrittenWholeReplacesNone) {
  Picture screen = {320, 200, Bytes(4 * 320 * 200, 90)};
  Picture small = {12, 10, Bytes(4 * 12 * 10, 255)};
  save_png(path("back.png"), screen, false);
  save_png(path("small.png"), small, true);
  const std::vector<std::string> frames(FRAME_COUNT, "small.png");
  // A file limit of 20 KiB takes sprite.bin (13,387 bytes) and not back.bin (64,000).
  ASSERT_EQ(mkdir(path("out").c_str(), 0755), 0);
  const Bytes old_sheet(SPRITE_SHEET_SIZE, 7), old_palette(768, 9);
  write_file(path("out/sprite.bin"), old_sheet);
  write_file(path("out/palette.bin"), old_palette);
  const ProgramRun run = run_skipsprite(folder, data_args({}, "back.png", frames, "out"), "-f 20");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.errors, "skipsprite: out/back.bin: cannot write: File too large\n");
  EXPECT_EQ(list_folder(path("out")), (std::vector<std::string>{"palette.bin", "sprite.bin"}));
  EXPECT_EQ(read_file(path("out/sprite.bin")), old_sheet);
  EXPECT_EQ(read_file(path("out/palette.bin")), old_palette);
  // A folder it made for the files is taken away again.
  const ProgramRun fresh = run_skipsprite(folder, data_args({}, "back.png", frames, "new"), "-f 20");
  EXPECT_EQ(fresh.status, 1);
  EXPECT_FALSE(file_exists(path("new")));
}

}  // namespace
