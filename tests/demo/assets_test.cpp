// Tests of asset loading away from the current folder: from a named folder, from bytes in memory, the
// refusals with the file they name, and giving the blocks back.
#include "demo/assets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Every byte of the named file.
Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The built data files' bytes, and the blocks given back after every test.
class Assets : public ::testing::Test {
 protected:
  void TearDown() override { free_assets(); }

  AssetBytes files() const {
    return {sheet_.data(), sheet_.size(), back_.data(), back_.size(), palette_.data(), palette_.size()};
  }

  // Each loaded block holds its file's first bytes and BLOCK_PADDING zeros behind them.
  void expect_blocks_hold_the_files() {
    const struct {
      const uint8_t* block;
      const Bytes& file;
      int32_t size;
    } blocks[] = {{demo_assets.sprite_sheet, sheet_, SPRITE_SHEET_SIZE},
                  {demo_assets.background, back_, BACKGROUND_SIZE},
                  {demo_assets.palette, palette_, PALETTE_SIZE}};
    for (const auto& b : blocks) {
      ASSERT_NE(b.block, nullptr);
      EXPECT_EQ(std::memcmp(b.block, b.file.data(), b.size), 0);
      EXPECT_EQ(Bytes(b.block + b.size, b.block + b.size + BLOCK_PADDING), Bytes(BLOCK_PADDING, 0));
    }
  }

  Bytes sheet_ = read_bytes(std::string(DEMO_DATA_DIR) + "/sprite.bin");
  Bytes back_ = read_bytes(std::string(DEMO_DATA_DIR) + "/back.bin");
  Bytes palette_ = read_bytes(std::string(DEMO_DATA_DIR) + "/palette.bin");
};

TEST_F(Assets, LoadsFromANamedFolderAndFromMemoryAlike) {
  AssetError error = {};
  ASSERT_TRUE(load_assets_from(DEMO_DATA_DIR, &error)) << error.file << ": " << error.reason;
  expect_blocks_hold_the_files();
  free_assets();
  EXPECT_EQ(demo_assets.sprite_sheet, nullptr);
  EXPECT_EQ(demo_assets.background, nullptr);
  EXPECT_EQ(demo_assets.palette, nullptr);

  // Bytes past a file's size are ignored.
  sheet_.resize(sheet_.size() + 9, 0xEE);
  const AssetBytes given = files();
  ASSERT_TRUE(load_assets_from_memory(&given, &error)) << error.file << ": " << error.reason;
  expect_blocks_hold_the_files();
}

TEST_F(Assets, RefusalsNameTheBareFileAndWhy) {
  AssetError error = {};
  EXPECT_FALSE(load_assets_from("/nonexistent-folder", &error));
  EXPECT_STREQ(error.file, "sprite.bin");
  EXPECT_STREQ(error.reason, "cannot open: No such file or directory");
  free_assets();

  const std::string long_folder(ASSET_PATH_CAPACITY - std::strlen("/sprite.bin"), 'a');
  EXPECT_FALSE(load_assets_from(long_folder.c_str(), &error));
  EXPECT_STREQ(error.file, "sprite.bin");
  EXPECT_NE(std::strstr(error.reason, "too long"), nullptr) << error.reason;
  EXPECT_EQ(demo_assets.sprite_sheet, nullptr);

  back_.resize(100);
  AssetBytes given = files();
  EXPECT_FALSE(load_assets_from_memory(&given, &error));
  EXPECT_STREQ(error.file, "back.bin");
  EXPECT_STREQ(error.reason, "holds 100 of its 64000 bytes");
  free_assets();

  int32_t offset = 0;
  int32_t size = 0;
  frame_slot(2, &offset, &size);
  sheet_[offset] = 0;
  sheet_[offset + 1] = 1;  // 256 rows
  given = files();
  EXPECT_FALSE(load_assets_from_memory(&given, &error));
  EXPECT_STREQ(error.file, "sprite.bin");
  EXPECT_EQ(std::string(error.reason), "frame 2 is not a sprite that fits its " + std::to_string(size) + " bytes");
  EXPECT_EQ(demo_assets.background, nullptr);  // nothing is loaded after a refused sheet
}

}  // namespace
