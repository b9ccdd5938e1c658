// The recording, read back with giflib: each pass after the first an image through its colours, one image
// without a pass, a file that cannot be created or written, the first failed write ending the demo.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/host/host.h"
#include "demo/machine/pc/pc.h"
#include "demo/platform/services.h"
#include "tests/platform/host_fixture.h"
#include "tests/platform/recorded_gif.h"

namespace {

using Recording = HostTest;

// The names in the folder of `path` that look like the output writer's temporary files for it.
std::vector<std::string> temporaries_beside(const std::string& path) {
  std::vector<std::string> found;
  const std::filesystem::path file(path);
  const std::string start = "." + file.filename().string() + ".";
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(start, 0) == 0) found.push_back(name);
  }
  return found;
}

// A palette block of 6-bit intensities that differ from entry to entry, shifted by `seed`.
void make_palette(int seed, uint8_t block[PALETTE_ENTRIES * 3]) {
  for (int i = 0; i < PALETTE_ENTRIES * 3; ++i) block[i] = static_cast<uint8_t>((i * 5 + seed) & DAC_MAX);
}

TEST_F(Recording, EachKeyCheckAfterTheFirstInGraphicsModeAddsTheFrameThroughItsColours) {
  const std::string path = temp_file("run.gif");
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "100");
  put_env("SPANDEMO_RATE", "50");  // the fastest pace at which every pass is an image
  put_env("SPANDEMO_RECORD", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  EXPECT_EQ(key_pending(), 0);  // text mode: nothing is recorded
  set_graphics_mode();
  uint8_t first_palette[PALETTE_ENTRIES * 3];
  uint8_t other_palette[PALETTE_ENTRIES * 3];
  make_palette(0, first_palette);
  make_palette(17, other_palette);
  load_palette(first_palette);
  EXPECT_EQ(key_pending(), 0);  // the first check comes before any pass: nothing is recorded

  // What each pass leaves in the frame, and what the image written for it must be.
  enum Change : uint8_t { PATTERN, NOTHING, BOX, EVERY_INDEX };
  const struct {
    const char* name;
    Change change;
    const uint8_t* palette;  // loaded before the check, or null
    const uint8_t* shown;    // the palette in the DAC at the check
    int left, top, width, height;
    bool transparent;        // unchanged pixels are left transparent
    bool local;              // the image has a colour map of its own
  } passes[] = {
      {"first image: whole", PATTERN, nullptr, first_palette, 0, 0, 320, 200, false, false},
      {"nothing changed: one pixel", NOTHING, nullptr, first_palette, 0, 0, 1, 1, false, false},
      {"a box changed: that box", BOX, nullptr, first_palette, 100, 50, 40, 10, true, false},
      {"every index among the changes: no index left for transparency", EVERY_INDEX, nullptr, first_palette, 0, 120,
       320, 2, false, false},
      {"new colours: whole, a map of its own", NOTHING, other_palette, other_palette, 0, 0, 320, 200, false, true},
      {"the first colours again: whole, the global map", NOTHING, first_palette, first_palette, 0, 0, 320, 200, false,
       false},
      {"a box changed again", BOX, nullptr, first_palette, 100, 50, 40, 10, true, false},
  };
  std::vector<std::vector<uint8_t>> frames;
  uint8_t box_colour = 7;
  for (const auto& pass : passes) {
    switch (pass.change) {
      case PATTERN:
        for (int i = 0; i < SCREEN_BYTES; ++i) display_frame[i] = static_cast<uint8_t>((i % SCREEN_WIDTH) ^ (i / 97));
        break;
      case NOTHING:
        break;
      case BOX:
        for (int y = 50; y < 60; ++y) {
          for (int x = 100; x < 140; ++x) {
            if ((x + y) % 3 != 0) display_frame[y * SCREEN_WIDTH + x] = box_colour;  // a third stays as it was
          }
        }
        display_frame[50 * SCREEN_WIDTH + 100] = box_colour;  // the box's corners change
        display_frame[59 * SCREEN_WIDTH + 139] = box_colour;
        box_colour += 40;
        break;
      case EVERY_INDEX:
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
          for (int y = 120; y < 122; ++y) {
            uint8_t& pixel = display_frame[y * SCREEN_WIDTH + x];
            pixel = static_cast<uint8_t>(pixel + 1 + (x + y) % 2);  // every pixel changes
          }
        }
        for (int i = 0; i < 256; ++i) display_frame[120 * SCREEN_WIDTH + i] = static_cast<uint8_t>(i);
        break;
    }
    if (pass.palette != nullptr) load_palette(pass.palette);
    frames.emplace_back(display_frame, display_frame + SCREEN_BYTES);
    EXPECT_EQ(key_pending(), 0);
  }
  set_text_mode();
  EXPECT_EQ(host_close(), HOST_OK) << host_error();

  static RecordedGif gif;
  ASSERT_EQ(read_recorded_gif(path, &gif), "");
  EXPECT_TRUE(gif.loops_for_ever);
  ASSERT_TRUE(gif.global_colours);
  ASSERT_EQ(gif.images.size(), std::size(passes));
  const int delays[] = {2, 2, 2, 2, 2, 2, 2};  // 1/50 s each
  for (size_t k = 0; k < std::size(passes); ++k) {
    SCOPED_TRACE(passes[k].name);
    const GifImage& image = gif.images[k];
    EXPECT_EQ(image.left, passes[k].left);
    EXPECT_EQ(image.top, passes[k].top);
    EXPECT_EQ(image.width, passes[k].width);
    EXPECT_EQ(image.height, passes[k].height);
    EXPECT_EQ(image.transparent != -1, passes[k].transparent);
    EXPECT_EQ(image.local_colours, passes[k].local);
    EXPECT_EQ(image.delay, delays[k]);
    EXPECT_TRUE(image.screen == frames[k]) << "the screen after the image is not the frame";
    for (int entry = 0; entry < 256; ++entry) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(image.colours[entry][c], dac_to_8_bits(passes[k].shown[entry * 3 + c])) << entry;
      }
    }
  }
  // The global map is the first image's colours.
  for (int entry = 0; entry < 256; ++entry) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(gif.screen_colours[entry][c], dac_to_8_bits(first_palette[entry * 3 + c]));
  }
}

TEST_F(Recording, NoPassGivesOneImageOfThePictureAtTheSwitchToTextMode) {
  const std::string path = temp_file("none.gif");
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "0");
  put_env("SPANDEMO_RECORD", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  uint8_t block[PALETTE_ENTRIES * 3];
  make_palette(3, block);
  load_palette(block);
  ASSERT_NE(key_pending(), 0);
  set_text_mode();
  EXPECT_EQ(host_close(), HOST_OK) << host_error();
  static RecordedGif gif;
  ASSERT_EQ(read_recorded_gif(path, &gif), "");
  ASSERT_EQ(gif.images.size(), 1u);
  EXPECT_EQ(gif.images[0].delay, 0);
  EXPECT_TRUE(gif.images[0].screen == std::vector<uint8_t>(SCREEN_BYTES, 0));
  EXPECT_EQ(gif.screen_colours[1][0], dac_to_8_bits(block[3]));
}

TEST_F(Recording, FileThatCannotBeCreatedOrWrittenIsNamedWithTheCause) {
  const std::string shot = temp_file("beside.png");
  const std::string missing = testing::TempDir() + "no-such-folder/run.gif";
  const struct {
    std::string record;
    const char* screenshot;  // also asked for, or null
    int open_status;
    std::string message;
  } cases[] = {
      {missing, nullptr, HOST_FAILED,
       "SPANDEMO_RECORD: cannot create \"" + missing + "\": No such file or directory"},
      // The screenshot's output, opened first, is given up with it.
      {testing::TempDir(), shot.c_str(), HOST_FAILED,
       "SPANDEMO_RECORD: cannot create \"" + testing::TempDir() + "\": Is a directory"},
      {"/dev/full", nullptr, HOST_OK, "SPANDEMO_RECORD: cannot write \"/dev/full\": No space left on device"},
      // Both fail at the end: the screenshot, written first, is the one named.
      {"/dev/full", "/dev/full", HOST_OK, "SPANDEMO_SCREENSHOT: cannot write \"/dev/full\": No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record + (c.screenshot != nullptr ? std::string(" and ") + c.screenshot : ""));
    put_env("SPANDEMO_HOST", "headless");
    put_env("SPANDEMO_PASSES", "5");
    put_env("SPANDEMO_RECORD", c.record.c_str());
    put_env("SPANDEMO_SCREENSHOT", c.screenshot);
    ASSERT_EQ(host_open(), c.open_status);
    if (c.open_status != HOST_OK) {
      EXPECT_FALSE(host.open);
      EXPECT_EQ(host_error(), c.message);
      EXPECT_EQ(temporaries_beside(shot), std::vector<std::string>{});
      EXPECT_FALSE(std::filesystem::exists(shot));
      continue;
    }
    set_graphics_mode();
    for (int pass = 0; pass < 6; ++pass) {
      for (int i = 0; i < SCREEN_BYTES; ++i) display_frame[i] = static_cast<uint8_t>(i * 31 + pass * 7 + i / 320);
      key_pending();
    }
    set_text_mode();
    EXPECT_EQ(host_close(), HOST_FAILED);
    EXPECT_EQ(host_error(), c.message);
  }
}

// Fills lines `top` to `top + lines - 1` of the display frame with pixels that do not compress, so that
// each image of them outgrows the stream's buffer and reaches the file while the pass is recorded.
void fill_noisy_lines(int top, int lines, uint32_t seed) {
  for (int i = top * SCREEN_WIDTH; i < (top + lines) * SCREEN_WIDTH; ++i) {
    seed = seed * 1103515245u + 12345u;
    display_frame[i] = static_cast<uint8_t>(seed >> 24);
  }
}

TEST_F(Recording, FirstWriteThatFailsEndsTheDemoAtThatKeyCheckAndIsReportedAtClose) {
  // A FIFO is written in place: while its reader is open every write goes through, once it is closed every
  // write fails (a broken pipe).
  const std::string path = temp_file("pipe.gif");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "1000");
  put_env("SPANDEMO_RECORD", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  EXPECT_EQ(key_pending(), 0);
  size_t read_back = 0;
  for (int pass = 0; pass < 4; ++pass) {
    fill_noisy_lines(pass * 20, 20, static_cast<uint32_t>(pass + 1));
    EXPECT_EQ(key_pending(), 0) << "pass " << pass << ": its writes went through";
    char drained[1 << 16];
    for (ssize_t got; (got = read(reader, drained, sizeof drained)) > 0;) read_back += static_cast<size_t>(got);
  }
  EXPECT_GT(read_back, 0u) << "the passes before were written";
  ASSERT_EQ(host.recording->write_error, 0);
  close(reader);
  int failed_pass = -1;
  for (int pass = 4; pass < 10 && failed_pass < 0; ++pass) {
    fill_noisy_lines(pass * 20, 20, static_cast<uint32_t>(pass + 1));
    const int16_t key = key_pending();
    if (host.recording->write_error == 0) {
      EXPECT_EQ(key, 0) << "pass " << pass << ": no write has failed yet";
    } else {
      EXPECT_EQ(key, static_cast<int16_t>(KEY_ESC)) << "pass " << pass << ": the failed write ends the demo";
      failed_pass = pass;
    }
  }
  ASSERT_GE(failed_pass, 0) << "no write failed";
  EXPECT_NE(key_pending(), 0);
  EXPECT_EQ(pc.keys.count, 1);  // pushed once, though later images fail too
  set_text_mode();
  EXPECT_EQ(host_close(), HOST_FAILED);
  EXPECT_EQ(std::string(host_error()), "SPANDEMO_RECORD: cannot write \"" + path + "\": Broken pipe");
  std::remove(path.c_str());
}

TEST_F(Recording, ClosedBeforeTextModeLeavesTheOldFileAndNoTemporaryFile) {
  const std::string path = temp_file("kept.gif");
  std::FILE* old = std::fopen(path.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  std::fputs("old", old);
  std::fclose(old);
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "10");
  put_env("SPANDEMO_RECORD", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  EXPECT_EQ(temporaries_beside(path).size(), 1u);
  set_graphics_mode();
  for (int pass = 0; pass < 4; ++pass) key_pending();
  EXPECT_EQ(host_close(), HOST_OK);
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  EXPECT_EQ(temporaries_beside(path), std::vector<std::string>{});
  std::remove(path.c_str());
}

}  // namespace
