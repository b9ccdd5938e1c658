// spandemo from start to end, run as a program in a folder holding its data: the pictures it shows
// under the headless host, its refusal of missing, short and corrupt data files, and of settings
// that do not parse, and a window that cannot open.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/spandemo/demo_pictures.h"
#include "tests/spandemo/spandemo_run.h"

namespace {

namespace fs = std::filesystem;

const char* const DATA_FILES[] = {"sprite.bin", "back.bin", "palette.bin"};
constexpr int DATA_FILE_SIZES[] = {SPRITE_SHEET_SIZE, PICTURE_BYTES, PALETTE_BYTES};

// Each test gets a scratch folder with a fresh copy of the built data files in its "data" folder.
class Spandemo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "spandemo_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a scratch folder";
    root = pattern;
    data = root + "/data";
    ASSERT_NO_FATAL_FAILURE(reset_data());
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  // Makes the data folder a fresh copy of the built data files, and reads them into `files`.
  void reset_data() {
    fs::remove_all(data);
    fs::create_directory(data);
    for (const char* name : DATA_FILES) fs::copy_file(fs::path(DEMO_DATA_DIR) / name, fs::path(data) / name);
    ASSERT_TRUE(read_demo_data(data, &files)) << "the demo's data files in " << DEMO_DATA_DIR;
  }

  // Runs spandemo in the data folder with `settings` (see run_program), the screenshot removed first.
  ProgramRun run(const std::vector<std::string>& settings) {
    fs::remove(shot());
    return run_program(SPANDEMO_PROGRAM, data, root, settings);
  }
  // The headless host with `passes` passes, the mouse script `mouse` and a screenshot.
  ProgramRun run_headless(const std::string& passes, const std::string& mouse) {
    return run({"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=" + passes, "SPANDEMO_MOUSE=" + mouse,
                "SPANDEMO_SCREENSHOT=" + shot()});
  }
  std::string shot() const { return root + "/shot.png"; }
  std::string data_file(const char* name) const { return data + "/" + name; }

  // Expects a run that ended by itself with status 0 and wrote nothing, and reads its screenshot.
  void expect_clean_run(const ProgramRun& result, IndexedPicture* picture) {
    ASSERT_FALSE(result.timed_out);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    const std::string problem = read_indexed_png(shot(), picture);
    ASSERT_TRUE(problem.empty()) << problem;
  }

  // Expects the screenshot's palette to be "palette.bin" widened to 8 bits, all 256 entries.
  void expect_demo_palette(const IndexedPicture& picture) {
    ASSERT_EQ(picture.palette_count, PICTURE_COLOURS);
    for (int entry = 0; entry < PICTURE_COLOURS; ++entry) {
      for (int channel = 0; channel < 3; ++channel) {
        ASSERT_EQ(picture.palette[entry][channel], widen(files.palette[entry * 3 + channel]))
            << "palette entry " << entry << " channel " << channel;
      }
    }
  }

  // Expects the screenshot to show animation frame `frame` with the mouse at (mouse_x, mouse_y).
  void expect_frame(const IndexedPicture& picture, int frame, int mouse_x, int mouse_y) {
    static uint8_t want[PICTURE_BYTES];
    paint_expected_frame(files, frame, mouse_x, mouse_y, want);
    const std::string difference = compare_pictures(picture.pixels, want);
    EXPECT_TRUE(difference.empty()) << difference << "\nframe " << frame << ", mouse " << mouse_x << "," << mouse_y;
  }

  std::string root;
  std::string data;
  DemoDataFiles files;
};

using SpandemoHeadless = Spandemo;
using SpandemoData = Spandemo;
using SpandemoEnvironment = Spandemo;

TEST_F(SpandemoHeadless, ShowsTheBackgroundUnderTheGridOfTheLastFrameAroundTheMouse) {
  const struct {
    const char* mouse;  // the mouse driver's position, 640 x 200
    int mouse_x;        // what the demo places the grid around: horizontal halved
    int mouse_y;
  } mice[] = {
      {"320,100", 160, 100},  // the centre: every cell of the grid overlaps the screen
      {"0,0", 0, 0},          // the top-left corner: only the lower right cells show, clipped
      {"639,199", 319, 199},  // the bottom-right corner: an odd position loses its low bit
  };
  const struct {
    int passes;
    int frame;  // the frame the last pass composed: (passes - 1) mod 10
  } runs[] = {{1, 0}, {10, 9}, {11, 0}};
  for (const auto& mouse : mice) {
    for (const auto& passes : runs) {
      SCOPED_TRACE(std::string("mouse ") + mouse.mouse + ", passes " + std::to_string(passes.passes));
      static IndexedPicture picture;
      ASSERT_NO_FATAL_FAILURE(expect_clean_run(run_headless(std::to_string(passes.passes), mouse.mouse), &picture));
      expect_frame(picture, passes.frame, mouse.mouse_x, mouse.mouse_y);
      ASSERT_NO_FATAL_FAILURE(expect_demo_palette(picture));
    }
  }
}

TEST_F(SpandemoHeadless, KeyWaitingAtOnceShowsTheClearedFrameUnderTheDemoPalette) {
  static IndexedPicture picture;
  ASSERT_NO_FATAL_FAILURE(expect_clean_run(run_headless("0", "100,50"), &picture));
  static const uint8_t cleared[PICTURE_BYTES] = {};
  const std::string difference = compare_pictures(picture.pixels, cleared);
  EXPECT_TRUE(difference.empty()) << difference;
  expect_demo_palette(picture);
}

TEST_F(SpandemoHeadless, EveryPassPollsTheNextScriptedPositionOnce) {
  const struct {
    int passes;
    int mouse_x;  // where the last pass's poll, number passes - 1, finds the mouse
    int mouse_y;
  } cases[] = {
      {2, 319, 199},  // poll 1: the second position
      {3, 160, 100},  // poll 2: the third
      {4, 0, 0},      // poll 3: the script starts over
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("passes " + std::to_string(c.passes));
    static IndexedPicture picture;
    ASSERT_NO_FATAL_FAILURE(expect_clean_run(run_headless(std::to_string(c.passes), "0,0 639,199 320,100"), &picture));
    expect_frame(picture, c.passes - 1, c.mouse_x, c.mouse_y);
  }
}

TEST_F(SpandemoHeadless, WithoutPassesOrMouseRunsOnePassWithTheMouseInTheCentre) {
  static IndexedPicture picture;
  ASSERT_NO_FATAL_FAILURE(
      expect_clean_run(run({"SPANDEMO_HOST=headless", "SPANDEMO_SCREENSHOT=" + shot()}), &picture));
  expect_frame(picture, 0, 160, 100);
}

// How a data file is spoilt.
enum Spoiling : uint8_t {
  REMOVED,
  ONE_BYTE_SHORT,
  LENGTH_HIGH_BYTE,     // a run of the frame 256 pixels longer
  SKIP_HIGH_BYTE,       // a run of the frame starting 256 pixels further right
  ROW_COUNT_HIGH_BYTE,  // the frame 256 rows taller
  ONE_MORE_ROW,         // the frame's walk reads on into what follows its slot
};

// The offset in the sheet of the first run of frame `frame`: skip, then length, little-endian.
size_t first_run(const std::vector<uint8_t>& sheet, int frame) {
  size_t p = static_cast<size_t>(FRAME_OFFSETS[frame]) + 2;
  while (sheet[p] == 0) ++p;  // rows without runs are a single 0
  return p + 1;
}

// Spoils the data file `name` in the folder `data` as `how` says.
void spoil(const std::string& data, const char* name, Spoiling how, int frame) {
  const fs::path path = fs::path(data) / name;
  if (how == REMOVED) {
    fs::remove(path);
    return;
  }
  if (how == ONE_BYTE_SHORT) {
    fs::resize_file(path, fs::file_size(path) - 1);
    return;
  }
  DemoDataFiles files;
  ASSERT_TRUE(read_demo_data(data, &files));
  std::vector<uint8_t>& sheet = files.sprite;
  const size_t start = static_cast<size_t>(FRAME_OFFSETS[frame]);
  switch (how) {
    case LENGTH_HIGH_BYTE:
      sheet[first_run(sheet, frame) + 3] |= 1;
      break;
    case SKIP_HIGH_BYTE:
      sheet[first_run(sheet, frame) + 1] |= 1;
      break;
    case ROW_COUNT_HIGH_BYTE:
      sheet[start + 1] |= 1;
      break;
    case ONE_MORE_ROW:
      ASSERT_LT(sheet[start], 255);
      sheet[start] += 1;
      break;
    default:
      break;
  }
  FILE* out = std::fopen(path.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(std::fwrite(sheet.data(), 1, sheet.size(), out), sheet.size());
  std::fclose(out);
}

TEST_F(SpandemoData, MissingShortOrCorruptFileIsRefusedBeforeTheDisplayChanges) {
  const struct {
    const char* file;
    Spoiling how;
    int frame;  // the frame spoilt, for the corrupt sheets
  } cases[] = {
      {"sprite.bin", REMOVED, 0},
      {"back.bin", REMOVED, 0},
      {"palette.bin", REMOVED, 0},
      {"sprite.bin", ONE_BYTE_SHORT, 0},
      {"back.bin", ONE_BYTE_SHORT, 0},
      {"palette.bin", ONE_BYTE_SHORT, 0},
      {"sprite.bin", LENGTH_HIGH_BYTE, 0},
      {"sprite.bin", SKIP_HIGH_BYTE, 3},
      {"sprite.bin", ROW_COUNT_HIGH_BYTE, 5},
      {"sprite.bin", ONE_MORE_ROW, 4},  // into frame 5's bytes
      {"sprite.bin", ONE_MORE_ROW, 9},  // past the end of the sheet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ", spoiling " + std::to_string(c.how) + ", frame " + std::to_string(c.frame));
    ASSERT_NO_FATAL_FAILURE(reset_data());
    ASSERT_NO_FATAL_FAILURE(spoil(data, c.file, c.how, c.frame));
    const ProgramRun result = run_headless("3", "320,100");
    ASSERT_FALSE(result.timed_out);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(count_lines(result.err), 1) << result.err;
    EXPECT_EQ(result.err.back(), '\n');
    for (const char* name : DATA_FILES) {
      if (std::strcmp(name, c.file) == 0) {
        EXPECT_NE(result.err.find(name), std::string::npos) << result.err;
      } else {
        EXPECT_EQ(result.err.find(name), std::string::npos) << result.err;
      }
    }
    EXPECT_FALSE(fs::exists(shot())) << "the display left text mode";
  }
}

TEST_F(SpandemoData, LongerFileLoadsAsIfCutAtItsSize) {
  for (int f = 0; f < 3; ++f) {
    SCOPED_TRACE(DATA_FILES[f]);
    ASSERT_NO_FATAL_FAILURE(reset_data());
    // Bytes that would show if read: opaque colours after the sheet, bright entries after the palette.
    const std::vector<uint8_t> extra(1000, 0x3F);
    FILE* out = std::fopen(data_file(DATA_FILES[f]).c_str(), "ab");
    ASSERT_NE(out, nullptr);
    std::fwrite(extra.data(), 1, extra.size(), out);
    std::fclose(out);
    ASSERT_EQ(fs::file_size(data_file(DATA_FILES[f])), static_cast<uintmax_t>(DATA_FILE_SIZES[f]) + extra.size());

    static IndexedPicture picture;
    ASSERT_NO_FATAL_FAILURE(expect_clean_run(run_headless("8", "400,60"), &picture));
    expect_frame(picture, 7, 200, 60);
    expect_demo_palette(picture);
  }
}

TEST_F(SpandemoEnvironment, ValueThatDoesNotParseEndsWithStatusTwoBeforeAnythingElse) {
  const struct {
    const char* setting;
    bool data_missing;  // run where the data files are missing too: the setting is refused first
  } cases[] = {
      {"SPANDEMO_PASSES=many", false},
      {"SPANDEMO_PASSES=", false},
      {"SPANDEMO_PASSES=-1", false},
      {"SPANDEMO_PASSES=3x", false},
      {"SPANDEMO_PASSES=99999999999", false},
      {"SPANDEMO_PASSES=two", true},
      {"SPANDEMO_MOUSE=640,100", false},
      {"SPANDEMO_MOUSE=320;100", false},
      {"SPANDEMO_HOST=fullscreen", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + (c.data_missing ? ", data missing" : ""));
    ASSERT_NO_FATAL_FAILURE(reset_data());
    if (c.data_missing) {
      for (const char* name : DATA_FILES) fs::remove(data_file(name));
    }
    std::vector<std::string> settings = {"SPANDEMO_HOST=headless", "SPANDEMO_SCREENSHOT=" + shot()};
    settings.push_back(c.setting);
    const ProgramRun result = run(settings);
    ASSERT_FALSE(result.timed_out);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(count_lines(result.err), 1) << result.err;
    const std::string name(c.setting, std::strchr(c.setting, '=') - c.setting);
    EXPECT_NE(result.err.find(name), std::string::npos) << result.err;
    EXPECT_FALSE(fs::exists(shot()));
  }
}

TEST_F(SpandemoEnvironment, WindowThatCannotOpenNamesTheHeadlessHostAndEndsWithStatusOne) {
  // No display to open a window on; SDL's own leftovers at exit are not the demo's.
  const ProgramRun result = run({"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "ASAN_OPTIONS=detect_leaks=0",
                                 "SPANDEMO_SCREENSHOT=" + shot()});
  ASSERT_FALSE(result.timed_out);
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(count_lines(result.err), 1) << result.err;
  EXPECT_NE(result.err.find("SPANDEMO_HOST=headless"), std::string::npos) << result.err;
  EXPECT_FALSE(fs::exists(shot()));
}

}  // namespace
