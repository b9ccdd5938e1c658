// The sheet check: a frame must be a complete sprite that fills its slot exactly, within the drawing limits.
#include "tools/sheet_check.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The length of bytes serves as the slot size, so a case changes the slot by adding or dropping
// bytes.
struct WalkCase {
  const char* name;
  std::vector<uint8_t> bytes;
  SpriteWalk expected;
};

// Words are little-endian: 3, 0 is the row count. Each row starts with a run count byte, and each
// run has a skip word, a length word and its pixels. Row 1 is thus 1, then skip 0, length 2,
// pixels 1 and 2.
TEST(SheetCheck, WalksEachFrameAgainstItsSlot) {
  // Width 4 with rows T T T T / 1 2 T T / T T T 4: 16 bytes.
  const std::vector<uint8_t> sprite = {3, 0, 0, 1, 0, 0, 2, 0, 1, 2, 1, 3, 0, 1, 0, 4};
  std::vector<uint8_t> longer = sprite;
  longer.push_back(0);
  const std::vector<uint8_t> cut(sprite.begin(), sprite.end() - 1);
  // The row count 0, 1 means 256. Every row is a single 0 for no runs, so the data is complete and
  // only the count is at fault.
  std::vector<uint8_t> tall = {0, 1};
  tall.insert(tall.end(), 256, 0);
  const std::vector<uint8_t> tallest_row_count = {255, 0};
  std::vector<uint8_t> tallest = tallest_row_count;
  tallest.insert(tallest.end(), 255, 0);
  std::vector<uint8_t> wide_skip = {1, 0, 1, 0, 1, 1, 0, 9};           // skip 256
  std::vector<uint8_t> last_column = {1, 0, 1, 255, 0, 1, 0, 9};       // starts at 255
  // A skip counts from the end of the previous run: 200 + 55 = 255, and a skip of 1 leads to 256.
  std::vector<uint8_t> past_last = {1, 0, 2, 200, 0, 55, 0};           // second run starts at 256
  past_last.insert(past_last.end(), 55, 5);
  past_last.insert(past_last.end(), {1, 0, 1, 0, 5});
  // The pixels would cover columns 0 to 255, yet the length of 256 is itself refused.
  std::vector<uint8_t> long_run = {1, 0, 1, 0, 0, 0, 1};               // 256 pixels
  long_run.insert(long_run.end(), 256, 5);
  const WalkCase cases[] = {
      {"exact", sprite, SpriteWalk::FITS},
      {"one byte left over", longer, SpriteWalk::ENDS_EARLY},
      {"cut in its last run", cut, SpriteWalk::RUNS_PAST_SLOT},
      {"row count alone cut", {3}, SpriteWalk::RUNS_PAST_SLOT},
      {"rows missing", {2, 0, 0}, SpriteWalk::RUNS_PAST_SLOT},
      {"256 rows", tall, SpriteWalk::TOO_MANY_ROWS},
      {"255 rows", tallest, SpriteWalk::FITS},
      {"skip of 256", wide_skip, SpriteWalk::RUN_TOO_FAR},
      {"run at column 255", last_column, SpriteWalk::FITS},
      {"run at column 256", past_last, SpriteWalk::RUN_TOO_FAR},
      {"run of 256 pixels", long_run, SpriteWalk::RUN_TOO_FAR},
      {"run without pixels", {1, 0, 1, 2, 0, 0, 0}, SpriteWalk::EMPTY_RUN},
      {"transparent pixel", {1, 0, 1, 0, 0, 2, 0, 7, 255}, SpriteWalk::TRANSPARENT_PIXEL},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(walk_sprite(c.bytes.data(), static_cast<int32_t>(c.bytes.size())), c.expected);
  }
}

}  // namespace
