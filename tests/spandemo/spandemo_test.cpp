// spandemo from start to end, run as a program in a folder holding its data: the pictures it shows
// under the headless host, its refusal of missing, short and corrupt data files, and of settings
// that do not parse, a window that cannot open, the screenshot replaced whole or not at all, the
// recording of every pass, and the frames whose grid needs more spans on a line than fit.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/recorded_gif.h"
#include "tests/spandemo/demo_pictures.h"
#include "tests/spandemo/spandemo_run.h"

namespace {

namespace fs = std::filesystem;

const char* const DATA_FILES[] = {"sprite.bin", "back.bin", "palette.bin"};
constexpr int DATA_FILE_SIZES[] = {SPRITE_SHEET_SIZE, PICTURE_BYTES, PALETTE_BYTES};

// Every byte of the file at `path`; empty when it cannot be read.
std::vector<uint8_t> read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Makes the file at `path` hold exactly `bytes`.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

// The names in `folder` that look like the output writer's temporary files for `file`: ".<file>.XXXXXX".
std::vector<std::string> temporaries_of(const std::string& folder, const std::string& file) {
  std::vector<std::string> found;
  const std::string start = "." + file + ".";
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(start, 0) == 0) found.push_back(name);
  }
  return found;
}

// Bytes of an old screenshot that a run must either leave as they are or replace whole: more of them
// than a new picture has, so that a picture written over them in place would leave some behind.
std::vector<uint8_t> old_screenshot() {
  std::vector<uint8_t> bytes(50000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return bytes;
}

// Each test gets a scratch folder with a fresh copy of the built data files in its "data" folder. Both
// are open to every user, so that runs as the unprivileged user can reach them.
class Spandemo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = testing::TempDir() + "spandemo_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a scratch folder";
    root = pattern;
    data = root + "/data";
    fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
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
  // Runs spandemo in the data folder with `settings` and `limits`, leaving the screenshot as it is.
  ProgramRun run_with(const std::vector<std::string>& settings, const RunLimits& limits) {
    return run_program(SPANDEMO_PROGRAM, data, root, settings, limits);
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

TEST_F(SpandemoHeadless, RateHoldsThePassesToItsPaceAndShowsTheSameFrames) {
  // 21 passes at 40 a second: the first check is due at once, the last pass may end 21/40 s later.
  const auto started = std::chrono::steady_clock::now();
  static IndexedPicture picture;
  ASSERT_NO_FATAL_FAILURE(expect_clean_run(run({"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=21", "SPANDEMO_RATE=40",
                                                 "SPANDEMO_MOUSE=0,0 639,199", "SPANDEMO_SCREENSHOT=" + shot()}),
                                            &picture));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, std::chrono::milliseconds(525));
  expect_frame(picture, 0, 0, 0);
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
  MADE_A_FOLDER,        // a folder of that name in its place
  READ_FAILS,           // opens, but reading it fails (a link to this process's memory, whose start is unmapped)
  UNREADABLE,           // no one may read it (binding root only when run as the unprivileged user)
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
  if (how == MADE_A_FOLDER) {
    fs::remove(path);
    fs::create_directory(path);
    return;
  }
  if (how == READ_FAILS) {
    fs::remove(path);
    fs::create_symlink("/proc/self/mem", path);
    return;
  }
  if (how == UNREADABLE) {
    fs::permissions(path, fs::perms::none);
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

TEST_F(SpandemoData, RefusalSaysWhyWithTheSystemsOwnWordsAndKeepsTheOldScreenshot) {
  const struct {
    const char* file;
    Spoiling how;
    const char* reason;
  } cases[] = {
      {"sprite.bin", REMOVED, "cannot open: No such file or directory"},
      {"palette.bin", REMOVED, "cannot open: No such file or directory"},
      {"back.bin", UNREADABLE, "cannot open: Permission denied"},
      {"sprite.bin", MADE_A_FOLDER, "is a folder"},
      {"back.bin", MADE_A_FOLDER, "is a folder"},
      {"sprite.bin", READ_FAILS, "cannot read: Input/output error"},
      {"sprite.bin", ONE_BYTE_SHORT, "holds 13386 of its 13387 bytes"},
      {"back.bin", ONE_BYTE_SHORT, "holds 63999 of its 64000 bytes"},
      {"palette.bin", ONE_BYTE_SHORT, "holds 767 of its 768 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + ": " + c.reason);
    ASSERT_NO_FATAL_FAILURE(reset_data());
    ASSERT_NO_FATAL_FAILURE(spoil(data, c.file, c.how, 0));
    ASSERT_NO_FATAL_FAILURE(write_bytes(shot(), old_screenshot()));
    if (c.how == UNREADABLE && geteuid() == 0) {
      // The unprivileged user may replace the screenshot in its folder: the refusal is the data file's.
      ASSERT_EQ(chown(root.c_str(), NOBODY, NOBODY), 0);
      ASSERT_EQ(chown(shot().c_str(), NOBODY, NOBODY), 0);
    }
    const ProgramRun result =
        run_with({"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=3", "SPANDEMO_SCREENSHOT=" + shot()},
                 RunLimits{NO_FILE_SIZE_LIMIT, c.how == UNREADABLE});
    ASSERT_FALSE(result.timed_out);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, std::string("spandemo: ") + c.file + ": " + c.reason + "\n");
    // The screenshot's output was opened before the data were loaded, and given up.
    EXPECT_TRUE(read_bytes(shot()) == old_screenshot());
    EXPECT_EQ(temporaries_of(root, "shot.png"), std::vector<std::string>{});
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
      {"SPANDEMO_RATE=fast", false},
      {"SPANDEMO_RATE=0", false},
      {"SPANDEMO_RATE=1001", true},
      {"SPANDEMO_RECORD=", false},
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
  EXPECT_EQ(temporaries_of(root, "shot.png"), std::vector<std::string>{});
}

using SpandemoScreenshot = Spandemo;

TEST_F(SpandemoScreenshot, ThatCannotBeCreatedEndsTheDemoAtOnceBeforeAnyPass) {
  // Folders beside the data: one that refuses writing (to its owner only when the run is not root's own),
  // a file where a folder should be, a folder where the screenshot should be.
  const std::string locked = root + "/locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string plain = root + "/plain";
  ASSERT_NO_FATAL_FAILURE(write_bytes(plain, {1, 2, 3}));
  const std::string folder = root + "/folder.png";
  fs::create_directory(folder);
  const struct {
    std::string path;
    std::string cause;
    bool as_nobody;
  } cases[] = {
      {locked + "/shot.png", "the folder \"" + locked + "\" is not writable", true},
      {root + "/missing/shot.png", "No such file or directory", false},
      {plain + "/shot.png", "Not a directory", false},
      {folder, "Is a directory", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // So many passes that a run which started them would not end within the time limit.
    const ProgramRun result = run_with(
        {"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=2147483647", "SPANDEMO_SCREENSHOT=" + c.path},
        RunLimits{NO_FILE_SIZE_LIMIT, c.as_nobody});
    ASSERT_FALSE(result.timed_out) << "passes were run";
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "spandemo: SPANDEMO_SCREENSHOT: cannot create \"" + c.path + "\": " + c.cause + "\n");
    EXPECT_FALSE(fs::is_regular_file(c.path));
    EXPECT_TRUE(fs::is_empty(locked));
    EXPECT_TRUE(fs::is_empty(folder));
    DemoDataFiles after;
    ASSERT_TRUE(read_demo_data(data, &after));
    EXPECT_TRUE(after.sprite == files.sprite && after.back == files.back && after.palette == files.palette);
  }
}

TEST_F(SpandemoScreenshot, FileSizeLimitTooSmallForThePictureKeepsTheOldScreenshot) {
  ASSERT_NO_FATAL_FAILURE(write_bytes(shot(), old_screenshot()));
  // Room for the messages, not for the picture (about 10,000 bytes).
  const ProgramRun result =
      run_with({"SPANDEMO_HOST=headless", "SPANDEMO_SCREENSHOT=" + shot()}, RunLimits{4096, false});
  ASSERT_FALSE(result.timed_out);
  ASSERT_TRUE(result.exited) << "signal " << result.signal;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "spandemo: SPANDEMO_SCREENSHOT: cannot write \"" + shot() + "\": File too large\n");
  EXPECT_TRUE(read_bytes(shot()) == old_screenshot());
  EXPECT_EQ(temporaries_of(root, "shot.png"), std::vector<std::string>{});
}

TEST_F(SpandemoScreenshot, ExistingScreenshotIsReplacedWholeAndKeepsItsPermissions) {
  // The picture that a new file gets, to compare the replaced one with byte for byte.
  const std::string fresh = root + "/fresh.png";
  const std::vector<std::string> settings = {"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=4", "SPANDEMO_MOUSE=200,40"};
  std::vector<std::string> fresh_settings = settings;
  fresh_settings.push_back("SPANDEMO_SCREENSHOT=" + fresh);
  const ProgramRun first = run_with(fresh_settings, RunLimits{NO_FILE_SIZE_LIMIT, false});
  ASSERT_TRUE(first.exited && first.status == 0) << first.err;
  const std::vector<uint8_t> picture = read_bytes(fresh);
  ASSERT_LT(picture.size(), old_screenshot().size());

  const fs::perms modes[] = {
      fs::perms::owner_read | fs::perms::owner_write,
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read,
      fs::perms::owner_all | fs::perms::group_write,
  };
  std::vector<std::string> shot_settings = settings;
  shot_settings.push_back("SPANDEMO_SCREENSHOT=" + shot());
  for (const fs::perms mode : modes) {
    SCOPED_TRACE(static_cast<int>(mode));
    ASSERT_NO_FATAL_FAILURE(write_bytes(shot(), old_screenshot()));
    fs::permissions(shot(), mode);
    const ProgramRun result = run_with(shot_settings, RunLimits{NO_FILE_SIZE_LIMIT, false});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(read_bytes(shot()) == picture) << read_bytes(shot()).size() << " bytes";
    EXPECT_EQ(fs::status(shot()).permissions(), mode);
    EXPECT_EQ(temporaries_of(root, "shot.png"), std::vector<std::string>{});
  }
  static IndexedPicture shown;
  ASSERT_EQ(read_indexed_png(shot(), &shown), "");
  expect_frame(shown, 3, 100, 40);
}

// The recording tests, with a headless run that records `passes` passes at SPANDEMO_RATE `rate` (the
// default when null) and reads the GIF back.
class SpandemoRecording : public Spandemo {
 protected:
  // Records into run.gif and reads it into *gif; the run's standard error in *err.
  void record(const char* rate, int passes, RecordedGif* gif, std::string* err) {
    const std::string gif_path = root + "/run.gif";
    std::vector<std::string> settings = {"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=" + std::to_string(passes),
                                         "SPANDEMO_RECORD=" + gif_path};
    if (rate != nullptr) settings.push_back(std::string("SPANDEMO_RATE=") + rate);
    const ProgramRun result = run(settings);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0) << result.err;
    *err = result.err;
    ASSERT_EQ(read_recorded_gif(gif_path, gif), "");
  }
};

// The mouse script of the recording tests, in driver units, and the display pixel each puts the grid at.
const char RECORDED_MOUSE[] = "0,0 639,199 320,100 101,30 500,150 320,100 320,100";
constexpr int RECORDED_POSITIONS[][2] = {{0, 0}, {319, 199}, {160, 100}, {50, 30}, {250, 150}, {160, 100}, {160, 100}};

// At 50 passes a second and slower, every pass is an image.
TEST_F(SpandemoRecording, ImageKIsTheFrameOfPassKThroughTheDemoPalette) {
  const std::string gif_path = root + "/run.gif";
  const int passes = 23;
  const ProgramRun result = run({"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=" + std::to_string(passes),
                                 "SPANDEMO_RATE=50", std::string("SPANDEMO_MOUSE=") + RECORDED_MOUSE,
                                 "SPANDEMO_SCREENSHOT=" + shot(), "SPANDEMO_RECORD=" + gif_path});
  static IndexedPicture last;
  ASSERT_NO_FATAL_FAILURE(expect_clean_run(result, &last));
  static RecordedGif gif;
  ASSERT_EQ(read_recorded_gif(gif_path, &gif), "");
  EXPECT_TRUE(gif.loops_for_ever);
  ASSERT_TRUE(gif.global_colours);
  for (int entry = 0; entry < PICTURE_COLOURS; ++entry) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(gif.screen_colours[entry][c], widen(files.palette[entry * 3 + c])) << entry;
  }
  ASSERT_EQ(gif.images.size(), static_cast<size_t>(passes));
  static uint8_t want[PICTURE_BYTES];
  for (int k = 0; k < passes; ++k) {
    SCOPED_TRACE("image " + std::to_string(k));
    const GifImage& image = gif.images[k];
    EXPECT_FALSE(image.local_colours);  // the palette is loaded once, before the first pass
    const auto& mouse = RECORDED_POSITIONS[k % std::size(RECORDED_POSITIONS)];
    paint_expected_frame(files, k % FRAME_COUNT, mouse[0], mouse[1], want);
    EXPECT_EQ(compare_pictures(image.screen.data(), want), "");
  }
  // The last image is the screenshot's picture.
  EXPECT_EQ(compare_pictures(gif.images.back().screen.data(), last.pixels), "");
}

// Faster than 50 passes a second (here the default, 70), each 2-hundredths slot of the recording shows
// the last pass that starts in it: pass k starts at k / 70 s, in slot floor(k * 50 / 70).
TEST_F(SpandemoRecording, FasterPassesGiveEachSlotTheLastPassThatStartsInIt) {
  const std::string gif_path = root + "/run.gif";
  const ProgramRun result = run({"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=23",
                                 std::string("SPANDEMO_MOUSE=") + RECORDED_MOUSE, "SPANDEMO_SCREENSHOT=" + shot(),
                                 "SPANDEMO_RECORD=" + gif_path});
  static IndexedPicture last;
  ASSERT_NO_FATAL_FAILURE(expect_clean_run(result, &last));
  static RecordedGif gif;
  ASSERT_EQ(read_recorded_gif(gif_path, &gif), "");
  // Slots 0 to 15 of the 23 passes' 33 hundredths; the last, from 30, holds 3.
  const int kept[] = {1, 2, 4, 5, 6, 8, 9, 11, 12, 13, 15, 16, 18, 19, 20, 22};
  ASSERT_EQ(gif.images.size(), std::size(kept));
  static uint8_t want[PICTURE_BYTES];
  for (size_t j = 0; j < std::size(kept); ++j) {
    SCOPED_TRACE("image " + std::to_string(j) + ", pass " + std::to_string(kept[j]));
    const int k = kept[j];
    const auto& mouse = RECORDED_POSITIONS[k % std::size(RECORDED_POSITIONS)];
    paint_expected_frame(files, k % FRAME_COUNT, mouse[0], mouse[1], want);
    EXPECT_EQ(compare_pictures(gif.images[j].screen.data(), want), "");
    EXPECT_EQ(gif.images[j].delay, j + 1 < std::size(kept) ? 2 : 3);
  }
  EXPECT_EQ(compare_pictures(gif.images.back().screen.data(), last.pixels), "");
}

// Every delay is one that players show as given, 2 hundredths or more, and together they are the
// recording's true length, round(passes * 100 / rate) hundredths, however fast the passes come.
TEST_F(SpandemoRecording, EveryDelayIsAtLeastTwoHundredthsAndTheyAddUpToTheTrueLength) {
  const struct {
    const char* rate;  // SPANDEMO_RATE, or null for the headless default (unpaced: 70 a second recorded)
    int passes;
    size_t images;
    int length;        // hundredths
  } cases[] = {
      {nullptr, 200, 143, 286},
      {"1000", 250, 12, 25},   // the 13th slot, from 24, would hold 1: it joins the 12th
      {"1000", 300, 15, 30},
      {"10", 5, 5, 50},        // every pass an image
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("rate ") + (c.rate != nullptr ? c.rate : "(unset)") + ", " + std::to_string(c.passes) +
                 " passes");
    static RecordedGif gif;
    std::string err;
    ASSERT_NO_FATAL_FAILURE(record(c.rate, c.passes, &gif, &err));
    EXPECT_EQ(gif.images.size(), c.images);
    int length = 0;
    for (const GifImage& image : gif.images) {
      EXPECT_GE(image.delay, 2);
      length += image.delay;
    }
    EXPECT_EQ(length, c.length);
  }
}

TEST_F(SpandemoRecording, DelaysFollowTheRateAndAddUpToItsTime) {
  const struct {
    const char* rate;  // SPANDEMO_RATE, or null for the headless default (unpaced)
    int passes;
    std::vector<int> delays;  // hundredths of a second, image by image
  } cases[] = {
      // Unpaced, a pass is one refresh of the display, 1/70 s: faster than 50 a second, so one image for
      // each 2 hundredths, the last until the true end (12 passes: 17 hundredths).
      {nullptr, 12, {2, 2, 2, 2, 2, 2, 2, 3}},
      {"max", 5, {2, 2, 3}},
      {"70", 5, {2, 2, 3}},
      // At 50 a second and slower every pass is an image, rounded so that the sum never drifts.
      {"50", 4, {2, 2, 2, 2}},
      {"35", 8, {3, 3, 3, 2, 3, 3, 3, 3}},
      {"30", 7, {3, 4, 3, 3, 4, 3, 3}},
      {"10", 3, {10, 10, 10}},
      // Shorter than 2 hundredths in all: one image, the last pass, for that time.
      {"1000", 9, {1}},
      {"50", 0, {0}},  // no pass: the picture at the end, the cleared frame, alone
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("rate ") + (c.rate != nullptr ? c.rate : "(unset)"));
    static RecordedGif gif;
    std::string err;
    ASSERT_NO_FATAL_FAILURE(record(c.rate, c.passes, &gif, &err));
    EXPECT_EQ(err, "");
    std::vector<int> delays;
    for (const GifImage& image : gif.images) delays.push_back(image.delay);
    EXPECT_EQ(delays, c.delays);
  }
}

TEST_F(SpandemoRecording, ThatCannotBeCreatedEndsTheDemoAtOnceBeforeAnyPass) {
  const std::string locked = root + "/locked";
  fs::create_directory(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const std::string folder = root + "/folder.gif";
  fs::create_directory(folder);
  const struct {
    std::string path;
    std::string cause;
    bool as_nobody;   // the folder refuses writing to the unprivileged user (and to its owner, unless root)
    bool screenshot;  // a screenshot is asked for too: its output, opened first, is given up
  } cases[] = {
      {locked + "/run.gif", "the folder \"" + locked + "\" is not writable", true, false},
      {root + "/missing/run.gif", "No such file or directory", false, true},
      {folder, "Is a directory", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> settings = {"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=2147483647",
                                         "SPANDEMO_RECORD=" + c.path};
    if (c.screenshot) settings.push_back("SPANDEMO_SCREENSHOT=" + shot());
    const ProgramRun result = run_with(settings, RunLimits{NO_FILE_SIZE_LIMIT, c.as_nobody});
    ASSERT_FALSE(result.timed_out) << "passes were run";
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "spandemo: SPANDEMO_RECORD: cannot create \"" + c.path + "\": " + c.cause + "\n");
    EXPECT_FALSE(fs::is_regular_file(c.path));
    EXPECT_TRUE(fs::is_empty(locked));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(fs::exists(shot()));
    EXPECT_EQ(temporaries_of(root, "shot.png"), std::vector<std::string>{});
  }
}

TEST_F(SpandemoRecording, FileSizeLimitTooSmallKeepsTheOldRecordingAndNoTemporaryFile) {
  const std::string gif_path = root + "/run.gif";
  ASSERT_NO_FATAL_FAILURE(write_bytes(gif_path, old_screenshot()));
  // Room for a few images, not for forty (about 15,000 bytes each).
  const ProgramRun result = run_with({"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=40", "SPANDEMO_RECORD=" + gif_path},
                                     RunLimits{100000, false});
  ASSERT_FALSE(result.timed_out);
  ASSERT_TRUE(result.exited) << "signal " << result.signal;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "spandemo: SPANDEMO_RECORD: cannot write \"" + gif_path + "\": File too large\n");
  EXPECT_TRUE(read_bytes(gif_path) == old_screenshot());
  EXPECT_EQ(temporaries_of(root, "run.gif"), std::vector<std::string>{});
}

TEST_F(SpandemoRecording, FirstWriteThatFailsEndsTheDemoLongBeforeThePassesAsked) {
  // Poll p puts the grid at display pixel (p mod 320, 50 + p / 320): the screenshot, the last pass's
  // picture, tells how many passes ran.
  constexpr int ASKED = 1000;
  std::string mouse = "SPANDEMO_MOUSE=";
  for (int p = 0; p < ASKED; ++p) mouse += std::to_string(2 * (p % 320)) + "," + std::to_string(50 + p / 320) + " ";
  const std::string gif_path = root + "/run.gif";
  // Room for a few images of about 15,000 bytes, and for the screenshot.
  const ProgramRun result = run_with({"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=" + std::to_string(ASKED), mouse,
                                      "SPANDEMO_SCREENSHOT=" + shot(), "SPANDEMO_RECORD=" + gif_path},
                                     RunLimits{100000, false});
  ASSERT_FALSE(result.timed_out);
  ASSERT_TRUE(result.exited) << "signal " << result.signal;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "spandemo: SPANDEMO_RECORD: cannot write \"" + gif_path + "\": File too large\n");
  EXPECT_FALSE(fs::exists(gif_path));
  EXPECT_EQ(temporaries_of(root, "run.gif"), std::vector<std::string>{});
  static IndexedPicture last;
  ASSERT_EQ(read_indexed_png(shot(), &last), "");
  static uint8_t want[PICTURE_BYTES];
  int passes_run = 0;
  for (int k = 1; k <= ASKED && passes_run == 0; ++k) {
    paint_expected_frame(files, (k - 1) % FRAME_COUNT, (k - 1) % 320, 50 + (k - 1) / 320, want);
    if (compare_pictures(last.pixels, want).empty()) passes_run = k;
  }
  ASSERT_NE(passes_run, 0) << "the screenshot shows none of the passes";
  EXPECT_LT(passes_run, 100) << passes_run << " of " << ASKED << " passes asked ran";
}

TEST_F(SpandemoRecording, MemoryStaysTheSameHoweverLongTheRecording) {
  const std::string gif_path = root + "/run.gif";
  long peak[2] = {};
  const int passes[2] = {200, 2000};
  for (int i = 0; i < 2; ++i) {
    const ProgramRun result =
        run({"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=" + std::to_string(passes[i]),
             std::string("SPANDEMO_MOUSE=") + RECORDED_MOUSE, "SPANDEMO_RECORD=" + gif_path});
    ASSERT_TRUE(result.exited);
    ASSERT_EQ(result.status, 0) << result.err;
    peak[i] = result.peak_kib;
  }
  EXPECT_GT(fs::file_size(gif_path), 9u * 1000 * 1000) << "the long recording holds its images";
  // Images are written as they come: ten times the images, the same memory within less than ten frames.
  EXPECT_LE(peak[1], peak[0] + 512) << peak[0] << " KiB for " << passes[0] << " passes, " << peak[1] << " KiB for "
                                    << passes[1];
}

// One band of rows of a test sprite: rows first to last, each with `runs` runs of `length` pixels at
// columns column, column + step, ...
struct RowBand {
  int first;
  int last;
  int runs;
  int column;
  int step;
  int length;
};

constexpr int MAX_BANDS = 2;

// A sprite of `rows` rows whose runs are those of the bands (rows outside them hold none), coloured
// so that the runs differ, never transparent.
std::vector<uint8_t> banded_sprite(int rows, const RowBand (&bands)[MAX_BANDS]) {
  std::vector<uint8_t> sprite = {static_cast<uint8_t>(rows), 0};
  for (int row = 0; row < rows; ++row) {
    const RowBand* band = nullptr;
    for (const RowBand& b : bands) {
      if (b.runs > 0 && row >= b.first && row <= b.last) band = &b;
    }
    if (band == nullptr) {
      sprite.push_back(0);
      continue;
    }
    sprite.push_back(static_cast<uint8_t>(band->runs));
    int at = 0;
    for (int run = 0; run < band->runs; ++run) {
      const int column = band->column + run * band->step;
      sprite.insert(sprite.end(), {static_cast<uint8_t>(column - at), 0, static_cast<uint8_t>(band->length), 0});
      for (int i = 0; i < band->length; ++i) sprite.push_back(static_cast<uint8_t>((row * 7 + run * 3 + i) % 250));
      at = column + band->length;
    }
  }
  return sprite;
}

// `count` in decimal with commas between groups of three digits.
std::string with_commas(int64_t count) {
  std::string digits = std::to_string(count);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<size_t>(at), ",");
  return digits;
}

constexpr int SPANS_A_LINE = 64;  // the capacity of a line, as the README states it

using SpandemoCapacity = Spandemo;

TEST_F(SpandemoCapacity, FrameThatCanOverflowALineIsWarnedOfAndItsDroppedRunsCountedAndLeftOut) {
  const struct {
    const char* name;
    int frame;  // replaced in the demo's sheet; the passes show frames 0 to this one
    int rows;
    RowBand bands[MAX_BANDS];
    int need;  // spans a line can need, as warned; 0 when no warning is due
  } cases[] = {
      {"7 runs a row", 3, 30, {{0, 29, 7, 0, 2, 1}, {}}, 71},
      {"6 runs a row fit", 4, 30, {{0, 29, 6, 0, 2, 1}, {}}, 0},
      // 4 runs a row alone fit (41 spans), but rows 0 to 9 of one grid row share their lines with rows
      // 50 to 59 of the grid row above, whose runs lie in the gaps between theirs.
      {"4 runs in rows 50 apart", 6, 60, {{0, 9, 4, 0, 6, 2}, {50, 59, 4, 3, 6, 1}}, 81},
      {"20 runs a row", 1, 11, {{0, 10, 20, 0, 2, 1}, {}}, 201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(reset_data());
    int32_t offset = 0;
    int32_t size = 0;
    frame_slot(c.frame, &offset, &size);
    const std::vector<uint8_t> sprite = banded_sprite(c.rows, c.bands);
    ASSERT_LE(sprite.size(), static_cast<size_t>(size));
    std::fill(files.sprite.begin() + offset, files.sprite.begin() + offset + size, 0);
    std::copy(sprite.begin(), sprite.end(), files.sprite.begin() + offset);
    ASSERT_NO_FATAL_FAILURE(write_bytes(data_file("sprite.bin"), files.sprite));

    const ProgramRun result = run_headless(std::to_string(c.frame + 1), "320,100");
    ASSERT_FALSE(result.timed_out);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");

    // What the demo should show and how many runs it should leave out, over every pass.
    static uint8_t want[PICTURE_BYTES];
    int64_t dropped = 0;
    for (int frame = 0; frame <= c.frame; ++frame) {
      dropped += paint_frame_with_capacity(files, frame, 160, 100, SPANS_A_LINE, want);
    }
    std::string expected_err;
    if (c.need != 0) {
      expected_err = "spandemo: sprite.bin: frame " + std::to_string(c.frame) + " can need " + std::to_string(c.need) +
                     " spans on a line of the grid, at most 64 fit; runs that do not fit are not drawn\n";
      EXPECT_GT(dropped, 0);
      expected_err += "spandemo: " + with_commas(dropped) +
                      " sprite runs did not fit their lines (at most 64 spans a line) and were not drawn\n";
    } else {
      EXPECT_EQ(dropped, 0);
    }
    EXPECT_EQ(result.err, expected_err);

    static IndexedPicture picture;
    ASSERT_EQ(read_indexed_png(shot(), &picture), "");
    const std::string difference = compare_pictures(picture.pixels, want);
    EXPECT_TRUE(difference.empty()) << difference;
    // Where runs were dropped they are missing from the picture.
    static uint8_t every_run[PICTURE_BYTES];
    paint_expected_frame(files, c.frame, 160, 100, every_run);
    EXPECT_EQ(compare_pictures(want, every_run).empty(), dropped == 0);
  }
}

TEST_F(SpandemoCapacity, WarningComesBeforeThePassesAndASignalLeavesTheOldScreenshotAndNoTemporaryFile) {
  int32_t offset = 0;
  int32_t size = 0;
  frame_slot(8, &offset, &size);
  const RowBand bands[MAX_BANDS] = {{0, 19, 7, 0, 2, 1}, {}};
  const std::vector<uint8_t> sprite = banded_sprite(20, bands);
  std::copy(sprite.begin(), sprite.end(), files.sprite.begin() + offset);
  ASSERT_NO_FATAL_FAILURE(write_bytes(data_file("sprite.bin"), files.sprite));
  ASSERT_NO_FATAL_FAILURE(write_bytes(shot(), old_screenshot()));

  const StartedProgram started =
      start_program(SPANDEMO_PROGRAM, data, root,
                    {"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=2147483647", "SPANDEMO_SCREENSHOT=" + shot()},
                    RunLimits{NO_FILE_SIZE_LIMIT, false});
  ASSERT_GT(started.pid, 0);
  const std::string warning =
      "spandemo: sprite.bin: frame 8 can need 71 spans on a line of the grid, at most 64 fit; runs that do not fit "
      "are not drawn\n";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(RUN_TIMEOUT_SECONDS / 2);
  while (error_so_far(started) != warning && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  int status = 0;
  EXPECT_EQ(waitpid(started.pid, &status, WNOHANG), 0) << "the demo ended on its own";
  EXPECT_EQ(temporaries_of(root, "shot.png").size(), 1u) << "the screenshot's output is open while the passes run";
  kill(started.pid, SIGTERM);
  const ProgramRun result = finish_program(started);
  EXPECT_EQ(result.signal, SIGTERM);
  EXPECT_EQ(result.err, warning);
  EXPECT_TRUE(read_bytes(shot()) == old_screenshot());
  EXPECT_EQ(temporaries_of(root, "shot.png"), std::vector<std::string>{});
}

// With a standard descriptor closed, the files the demo opens must not take its number: the warning
// meant for standard error would land inside the screenshot or the recording.
TEST_F(SpandemoCapacity, WarningWithStandardDescriptorsClosedStaysOutOfTheScreenshotAndTheRecording) {
  const struct {
    const char* name;
    int closed;  // RunLimits::closed
  } cases[] = {
      {"standard error closed", 1 << 2},
      {"all three closed", (1 << 0) | (1 << 1) | (1 << 2)},
  };
  constexpr int WARNED_FRAME = 3;  // the passes show frames 0 to this one
  int32_t offset = 0;
  int32_t size = 0;
  frame_slot(WARNED_FRAME, &offset, &size);
  const RowBand bands[MAX_BANDS] = {{0, 29, 7, 0, 2, 1}, {}};
  const std::vector<uint8_t> sprite = banded_sprite(30, bands);
  std::fill(files.sprite.begin() + offset, files.sprite.begin() + offset + size, 0);
  std::copy(sprite.begin(), sprite.end(), files.sprite.begin() + offset);
  ASSERT_NO_FATAL_FAILURE(write_bytes(data_file("sprite.bin"), files.sprite));
  static uint8_t want[PICTURE_BYTES];
  for (int frame = 0; frame <= WARNED_FRAME; ++frame) {
    paint_frame_with_capacity(files, frame, 160, 100, SPANS_A_LINE, want);
  }
  const std::string gif_path = root + "/run.gif";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(shot());
    fs::remove(gif_path);
    const ProgramRun result =
        run_with({"SPANDEMO_HOST=headless", "SPANDEMO_PASSES=" + std::to_string(WARNED_FRAME + 1),
                  "SPANDEMO_RATE=50", "SPANDEMO_MOUSE=320,100", "SPANDEMO_SCREENSHOT=" + shot(), "SPANDEMO_RECORD=" + gif_path},
                 RunLimits{NO_FILE_SIZE_LIMIT, false, c.closed});
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.status, 0);
    static IndexedPicture picture;
    ASSERT_EQ(read_indexed_png(shot(), &picture), "");
    EXPECT_EQ(compare_pictures(picture.pixels, want), "");
    static RecordedGif gif;
    ASSERT_EQ(read_recorded_gif(gif_path, &gif), "");
    ASSERT_EQ(gif.images.size(), static_cast<size_t>(WARNED_FRAME + 1));
    EXPECT_EQ(compare_pictures(gif.images.back().screen.data(), want), "");
  }
}

}  // namespace
