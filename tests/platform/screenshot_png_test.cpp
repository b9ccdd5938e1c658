// The screenshot at the switch to text mode, read back with libpng: the frame through the widened DAC, a
// file that cannot be created or written, and one never taken.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/host/host.h"
#include "demo/machine/pc/pc.h"
#include "demo/platform/services.h"
#include "tests/platform/host_fixture.h"

namespace {

// What the test reads back from a PNG file.
struct PngContents {
  png_uint_32 width, height;
  int bit_depth, colour_type, palette_count;
  png_color palette[256];
  uint8_t pixels[SCREEN_BYTES];
};

// Reads a 320 x 200 palette PNG with libpng; false when it is not one.
bool read_png(const char* path, PngContents* out) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &out->width, &out->height, &out->bit_depth, &out->colour_type, nullptr, nullptr, nullptr);
    png_colorp palette = nullptr;
    out->palette_count = 0;
    if (png_get_PLTE(png, info, &palette, &out->palette_count) != 0) {
      std::memcpy(out->palette, palette, sizeof(png_color) * static_cast<size_t>(out->palette_count));
    }
    if (out->width == SCREEN_WIDTH && out->height == SCREEN_HEIGHT && out->bit_depth == 8) {
      png_bytep rows[SCREEN_HEIGHT];
      for (int y = 0; y < SCREEN_HEIGHT; ++y) rows[y] = out->pixels + y * SCREEN_WIDTH;
      png_read_image(png, rows);
      png_read_end(png, nullptr);
      ok = true;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

using Screenshot = HostTest;

TEST_F(Screenshot, SwitchToTextModeWritesTheFrameAsAnIndexedPngOfTheWidenedDac) {
  const std::string path = temp_file("shot.png");
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_SCREENSHOT", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();

  // Palette bytes as loaded and the 8-bit colours the picture must carry for them; every other entry
  // holds 16, 16, 16, shown as 65, 65, 65.
  const struct {
    int entry;
    uint8_t loaded[3];
    uint8_t shown[3];
  } colours[] = {
      {0, {0, 1, 63}, {0, 4, 255}},
      {1, {200, 21, 42}, {32, 85, 170}},  // only the low six bits of 200 reach the DAC: 8
      {2, {32, 62, 64}, {130, 251, 0}},
      {128, {7, 15, 31}, {28, 60, 125}},
      {254, {255, 128, 33}, {255, 0, 134}},
      {255, {48, 47, 16}, {195, 190, 65}},
  };
  set_graphics_mode();
  uint8_t block[PALETTE_ENTRIES * 3];
  std::memset(block, 16, sizeof block);
  for (const auto& c : colours) std::memcpy(block + c.entry * 3, c.loaded, 3);
  load_palette(block);
  for (int i = 0; i < SCREEN_BYTES; ++i) display_frame[i] = static_cast<uint8_t>((i % SCREEN_WIDTH) ^ (i / 97));
  uint8_t expected_pixels[SCREEN_BYTES];
  std::memcpy(expected_pixels, display_frame, SCREEN_BYTES);
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing before the switch

  set_text_mode();
  EXPECT_EQ(display_frame[12345], 0);  // the mode set cleared the frame after the picture was taken
  EXPECT_EQ(host_close(), HOST_OK) << host_error();

  static PngContents png;
  ASSERT_TRUE(read_png(path.c_str(), &png));
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette_count, 256);
  uint8_t shown[256][3];
  std::memset(shown, 65, sizeof shown);
  for (const auto& c : colours) std::memcpy(shown[c.entry], c.shown, 3);
  for (int entry = 0; entry < 256; ++entry) {
    SCOPED_TRACE(entry);
    ASSERT_EQ(png.palette[entry].red, shown[entry][0]);
    ASSERT_EQ(png.palette[entry].green, shown[entry][1]);
    ASSERT_EQ(png.palette[entry].blue, shown[entry][2]);
  }
  EXPECT_EQ(std::memcmp(png.pixels, expected_pixels, SCREEN_BYTES), 0);
}

TEST_F(Screenshot, KeyWaitingAtOnceGivesTheClearedFrameUnderTheLoadedPalette) {
  const std::string path = temp_file("cleared.png");
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "0");
  put_env("SPANDEMO_SCREENSHOT", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  uint8_t block[PALETTE_ENTRIES * 3];
  std::memset(block, 63, sizeof block);
  load_palette(block);
  ASSERT_NE(key_pending(), 0);
  set_text_mode();
  EXPECT_EQ(host_close(), HOST_OK) << host_error();

  static PngContents png;
  ASSERT_TRUE(read_png(path.c_str(), &png));
  for (int i = 0; i < SCREEN_BYTES; ++i) ASSERT_EQ(png.pixels[i], 0) << i;
  EXPECT_EQ(png.palette[0].red, 255);
}

TEST_F(Screenshot, FileThatCannotBeCreatedIsRefusedAtOpen) {
  const struct {
    std::string path;
    const char* cause;
  } cases[] = {
      {testing::TempDir() + "no-such-folder/shot.png", "No such file or directory"},
      {testing::TempDir(), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    put_env("SPANDEMO_HOST", "headless");
    put_env("SPANDEMO_SCREENSHOT", c.path.c_str());
    EXPECT_EQ(host_open(), HOST_FAILED);
    EXPECT_FALSE(host.open);
    const std::string message = host_error();
    EXPECT_EQ(message, "SPANDEMO_SCREENSHOT: cannot create \"" + c.path + "\": " + c.cause);
  }
}

TEST_F(Screenshot, WriteThatFailsIsReportedAtCloseWithTheCause) {
  // A device is written in place, and this one refuses every byte.
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_SCREENSHOT", "/dev/full");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  // Pixels that do not compress: the picture outgrows the stream's buffer while libpng writes it, so the
  // failure shows during the encoding, not only when the output is finished.
  uint32_t noise = 12345;
  for (int i = 0; i < SCREEN_BYTES; ++i) {
    noise = noise * 1103515245u + 12345u;
    display_frame[i] = static_cast<uint8_t>(noise >> 24);
  }
  set_text_mode();
  EXPECT_EQ(pc.video.mode, MODE_TEXT_03H);  // the switch happens all the same
  EXPECT_EQ(host_close(), HOST_FAILED);
  EXPECT_STREQ(host_error(), "SPANDEMO_SCREENSHOT: cannot write \"/dev/full\": No space left on device");
}

TEST_F(Screenshot, ClosedBeforeTextModeLeavesTheOldFileAndNoTemporaryFile) {
  const std::string path = temp_file("kept.png");
  std::FILE* old = std::fopen(path.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  std::fputs("old", old);
  std::fclose(old);
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_SCREENSHOT", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  EXPECT_EQ(host_close(), HOST_OK);
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string temporary_start = "." + std::filesystem::path(path).filename().string() + ".";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_NE(entry.path().filename().string().rfind(temporary_start, 0), 0u) << entry.path();
  }
  std::remove(path.c_str());
}

TEST_F(Screenshot, NoneWithoutTheVariable) {
  const std::string path = temp_file("unasked.png");
  put_env("SPANDEMO_HOST", "headless");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  set_text_mode();
  EXPECT_EQ(host_close(), HOST_OK);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
