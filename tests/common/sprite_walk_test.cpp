// The shared sprite walk and sheet check: what walking some bytes finds, against the demo's limits, and
// which frame of a sheet fails and why.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/sprite_format.h"
#include "common/sprite_sheet.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Width 4: rows 255 255 255 255 / 1 2 255 255 / 255 255 255 4, 16 bytes.
const Bytes FOUR_WIDE_SPRITE = {3, 0, 0, 1, 0, 0, 2, 0, 1, 2, 1, 3, 0, 1, 0, 4};

// Runs of one row as full 16-bit (skip, length) fields.
using TestRow = std::vector<std::pair<int, int>>;

// A sprite with the given row_count field and rows, every run followed by `length` pixel bytes of `pixel`.
Bytes sprite_bytes(int row_count, const std::vector<TestRow>& rows, uint8_t pixel = 7) {
  Bytes out(2);
  write_u16_le(out.data(), static_cast<uint16_t>(row_count));
  for (const TestRow& row : rows) {
    out.push_back(static_cast<uint8_t>(row.size()));
    for (const auto& [skip, length] : row) {
      uint8_t fields[RUN_HEADER_BYTES];
      write_u16_le(fields, static_cast<uint16_t>(skip));
      write_u16_le(fields + 2, static_cast<uint16_t>(length));
      out.insert(out.end(), fields, fields + RUN_HEADER_BYTES);
      out.insert(out.end(), static_cast<size_t>(length), pixel);
    }
  }
  return out;
}

// The sprite the encoder writes for a width x height picture with transparent corners and holes.
Bytes encoded_picture(uint16_t width, uint16_t height) {
  Bytes out(SPRITE_HEADER_BYTES);
  write_u16_le(out.data(), height);
  Bytes row(width);
  Bytes encoded(MAX_ENCODED_ROW_BYTES);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool hole = (x * 7 + y * 5) % 11 == 0 || (x + y) % 13 < 2;
      row[x] = hole ? TRANSPARENT_INDEX : static_cast<uint8_t>((x * 3 + y) % 255);
    }
    const int32_t written = encode_sprite_row(row.data(), width, encoded.data());
    out.insert(out.end(), encoded.begin(), encoded.begin() + written);
  }
  return out;
}

// Walks the first `size` bytes of `bytes` (zeros past their end) from a heap block of exactly that
// size, so that a read past them is caught.
SpriteWalk walk_exact(const Bytes& bytes, size_t size) {
  if (size == 0) return walk_sprite(nullptr, 0);
  std::unique_ptr<uint8_t[]> block(new uint8_t[size]());
  std::copy_n(bytes.begin(), std::min(size, bytes.size()), block.get());
  return walk_sprite(block.get(), static_cast<int32_t>(size));
}

struct WalkCase {
  const char* name;
  Bytes bytes;
  size_t extra;            // bytes of 0 after the sprite, as in a sheet slot
  SpriteWalkEnd ending;
  int32_t end;             // checked for complete walks only
  int32_t empty_runs;
  int32_t transparent_pixels;
};

TEST(WalkSprite, SaysWhatItFound) {
  Bytes cut = FOUR_WIDE_SPRITE;
  cut.pop_back();
  Bytes tall = {0, 1};  // 256 rows
  tall.insert(tall.end(), 256, 0);
  const WalkCase cases[] = {
      {"exact", FOUR_WIDE_SPRITE, 0, WALK_COMPLETE, 16, 0, 0},
      {"bytes left over", FOUR_WIDE_SPRITE, 5, WALK_COMPLETE, 16, 0, 0},
      {"no rows", sprite_bytes(0, {}), 3, WALK_COMPLETE, 2, 0, 0},
      {"cut in its last run", cut, 0, WALK_CUT_SHORT, 0, 0, 0},
      {"row count alone cut", {3}, 0, WALK_CUT_SHORT, 0, 0, 0},
      {"rows missing", {2, 0, 0}, 0, WALK_CUT_SHORT, 0, 0, 0},
      {"256 rows", tall, 0, WALK_TOO_MANY_ROWS, 0, 0, 0},
      {"255 rows", sprite_bytes(255, std::vector<TestRow>(255)), 0, WALK_COMPLETE, 257, 0, 0},
      {"run at column 255", sprite_bytes(1, {{{255, 1}}}), 0, WALK_COMPLETE, 8, 0, 0},
      {"second run at column 256", sprite_bytes(1, {{{200, 55}, {1, 1}}}), 0, WALK_RUN_TOO_FAR, 0, 0, 0},
      {"run of 256 pixels", sprite_bytes(1, {{{0, 256}}}), 0, WALK_RUN_TOO_FAR, 0, 0, 0},
      {"runs without pixels", sprite_bytes(2, {{{5, 0}}, {{0, 0}, {255, 0}}}), 0, WALK_COMPLETE, 16, 3, 0},
      {"transparent pixels", sprite_bytes(1, {{{0, 2}}}, TRANSPARENT_INDEX), 0, WALK_COMPLETE, 9, 0, 2},
      {"transparent pixel after opaque ones", {1, 0, 1, 0, 0, 2, 0, 7, 255}, 0, WALK_COMPLETE, 9, 0, 1},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SpriteWalk walk = walk_exact(c.bytes, c.bytes.size() + c.extra);
    EXPECT_EQ(walk.ending, c.ending);
    if (c.ending == WALK_COMPLETE) {
      EXPECT_EQ(walk.end, c.end);
    }
    EXPECT_EQ(walk.empty_runs, c.empty_runs);
    EXPECT_EQ(walk.transparent_pixels, c.transparent_pixels);
  }
}

struct LimitCase {
  const char* name;
  Bytes bytes;
  SpriteWalkEnd ending;
};

TEST(WalkSprite, HoldsSpritesToTheDemosLimits) {
  const LimitCase cases[] = {
      {"run of 255 pixels", sprite_bytes(1, {{{0, 255}}}), WALK_COMPLETE},
      {"run from 200, 255 long, ending past 255", sprite_bytes(1, {{{200, 255}}}), WALK_COMPLETE},
      {"second run starting at 255", sprite_bytes(1, {{{200, 50}, {5, 1}}}), WALK_COMPLETE},
      {"128 runs in a row", sprite_bytes(1, {TestRow(128, {1, 1})}), WALK_COMPLETE},
      {"48 x 48 picture", encoded_picture(48, 48), WALK_COMPLETE},
      {"255 x 255 picture", encoded_picture(255, 255), WALK_COMPLETE},
      {"row count with high byte set, the demo would see 1", sprite_bytes(257, std::vector<TestRow>(257)),
       WALK_TOO_MANY_ROWS},
      {"run starting at 256", sprite_bytes(1, {{{256, 1}}}), WALK_RUN_TOO_FAR},
      {"skip with high byte set", sprite_bytes(1, {{{0x0105, 1}}}), WALK_RUN_TOO_FAR},
      {"length with high byte set", sprite_bytes(1, {{{0, 0x01FF}}}), WALK_RUN_TOO_FAR},
      {"second run starting at 256", sprite_bytes(1, {{{250, 1}, {5, 1}}}), WALK_RUN_TOO_FAR},
      {"run of length 0 starting at 256", sprite_bytes(1, {{{200, 56}, {0, 0}}}), WALK_RUN_TOO_FAR},
      {"bad run in the last row", sprite_bytes(3, {{{0, 1}}, {}, {{300, 1}}}), WALK_RUN_TOO_FAR},
      {"wider than 256 pixels", encoded_picture(300, 4), WALK_RUN_TOO_FAR},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SpriteWalk walk = walk_exact(c.bytes, c.bytes.size() + 16);
    EXPECT_EQ(walk.ending, c.ending);
    if (c.ending == WALK_COMPLETE) {
      EXPECT_EQ(walk.end, static_cast<int32_t>(c.bytes.size()));
    }
  }
}

// The walk of the format's own fields counts what it passes and knows none of the demo's limits.
TEST(WalkSpriteFields, CountsWhatItPassesBeyondTheDemosLimits) {
  const struct {
    const char* name;
    Bytes bytes;
    size_t size;
    SpriteWalkEnd ending;
    int32_t rows, runs, opaque_pixels, widest;
  } cases[] = {
      {"no rows", sprite_bytes(0, {}), 2, WALK_COMPLETE, 0, 0, 0, 0},
      {"two rows", sprite_bytes(2, {{{2, 3}, {1, 1}}, {{0, 2}}}), 22, WALK_COMPLETE, 2, 3, 6, 7},
      {"257 rows", sprite_bytes(257, std::vector<TestRow>(257)), 259, WALK_COMPLETE, 257, 0, 0, 0},
      {"run starting at 300", sprite_bytes(1, {{{300, 2}}}), 9, WALK_COMPLETE, 1, 1, 2, 302},
      {"cut inside the second run's pixels", sprite_bytes(1, {{{0, 1}, {1, 3}}}), 14, WALK_CUT_SHORT, 1, 1, 1, 1},
      {"cut inside row_count", sprite_bytes(1, {{{0, 1}}}), 1, WALK_CUT_SHORT, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SpriteWalk walk = walk_sprite_fields(c.bytes.data(), static_cast<int32_t>(c.size));
    EXPECT_EQ(walk.ending, c.ending);
    EXPECT_EQ(walk.rows, c.rows);
    EXPECT_EQ(walk.runs, c.runs);
    EXPECT_EQ(walk.opaque_pixels, c.opaque_pixels);
    EXPECT_EQ(walk.widest, c.widest);
  }
}

TEST(WalkSprite, EncodedPicturesWalkCompleteWithNothingTheEncoderNeverWrites) {
  const Bytes sprite = encoded_picture(200, 60);
  const SpriteWalk walk = walk_exact(sprite, sprite.size());
  EXPECT_EQ(walk.ending, WALK_COMPLETE);
  EXPECT_EQ(walk.end, static_cast<int32_t>(sprite.size()));
  EXPECT_EQ(walk.empty_runs, 0);
  EXPECT_EQ(walk.transparent_pixels, 0);
}

TEST(WalkSprite, EveryTruncationIsCutShort) {
  const LimitCase sprites[] = {
      {"four wide", FOUR_WIDE_SPRITE, WALK_COMPLETE},
      {"no rows", sprite_bytes(0, {}), WALK_COMPLETE},
      {"runs of length 0 at the end", sprite_bytes(2, {{{1, 2}}, {{3, 0}, {0, 0}}}), WALK_COMPLETE},
      {"48 x 48 picture", encoded_picture(48, 48), WALK_COMPLETE},
  };
  for (const LimitCase& c : sprites) {
    for (size_t cut = 0; cut < c.bytes.size(); ++cut) {
      SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(cut) + " bytes");
      ASSERT_EQ(walk_exact(c.bytes, cut).ending, WALK_CUT_SHORT);
    }
  }
  EXPECT_EQ(walk_sprite(FOUR_WIDE_SPRITE.data(), -1).ending, WALK_CUT_SHORT);
}

// A sprite of exactly `size` bytes (at least 2): rows of one run of up to 255 pixels, then empty rows.
Bytes sprite_of_size(int32_t size) {
  std::vector<TestRow> rows;
  int32_t left = size - 2;
  while (left >= 5) {
    const int32_t length = std::min(left - 5, SPRITE_WALK_LIMIT);
    rows.push_back({{0, length}});
    left -= 5 + length;
  }
  for (; left > 0; --left) rows.push_back({});
  return sprite_bytes(static_cast<int>(rows.size()), rows);
}

// A sheet whose every slot holds FOUR_WIDE_SPRITE followed by zeros, with frames replaced on request.
class CheckSheet : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int k = 0; k < FRAME_COUNT; ++k) put(k, FOUR_WIDE_SPRITE);
  }

  // Writes sprite at frame k's offset; it may run on into the slots after it, but not past the sheet.
  void put(int k, const Bytes& sprite) {
    int32_t offset = 0;
    int32_t size = 0;
    frame_slot(k, &offset, &size);
    ASSERT_LE(offset + sprite.size(), sheet_.size());
    std::copy(sprite.begin(), sprite.end(), sheet_.begin() + offset);
  }

  // check_sheet over the first `size` bytes of the sheet, from a heap block of exactly that size.
  bool check(size_t size, SheetProblem* problem) {
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]());
    std::copy_n(sheet_.begin(), std::min(size, sheet_.size()), block.get());
    return check_sheet(block.get(), static_cast<int32_t>(size), problem);
  }

  int32_t slot_size(int k) {
    int32_t offset = 0;
    int32_t size = 0;
    frame_slot(k, &offset, &size);
    return size;
  }

  Bytes sheet_ = Bytes(SPRITE_SHEET_SIZE, 0);
};

TEST_F(CheckSheet, AcceptsFramesSmallerThanOrFillingTheirSlots) {
  put(3, sprite_of_size(slot_size(3)));
  put(FRAME_COUNT - 1, sprite_of_size(slot_size(FRAME_COUNT - 1)));
  SheetProblem problem;
  EXPECT_TRUE(check(SPRITE_SHEET_SIZE, &problem));
  EXPECT_TRUE(check(SPRITE_SHEET_SIZE + 40, &problem));  // bytes after the sheet are ignored
}

TEST_F(CheckSheet, NamesTheFirstFrameThatDoesNotFitItsSlot) {
  const int last = FRAME_COUNT - 1;
  Bytes past_the_sheet = sprite_of_size(slot_size(last) + 1);
  past_the_sheet.pop_back();  // what of it fits in the last slot
  struct SheetCase {
    const char* name;
    int frame;
    Bytes sprite;
    SpriteWalkEnd ending;
  };
  const SheetCase cases[] = {
      {"one byte more than frame 3's slot", 3, sprite_of_size(slot_size(3) + 1), WALK_CUT_SHORT},
      {"last frame one byte more than the sheet", last, past_the_sheet, WALK_CUT_SHORT},
      {"first frame too tall", 0, sprite_bytes(256, std::vector<TestRow>(256)), WALK_TOO_MANY_ROWS},
      {"frame 6 too wide", 6, sprite_bytes(1, {{{256, 1}}}), WALK_RUN_TOO_FAR},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    put(c.frame, c.sprite);
    if (c.frame < 8) put(8, sprite_bytes(256, std::vector<TestRow>(256)));  // a later bad frame is not named
    SheetProblem problem;
    EXPECT_FALSE(check(SPRITE_SHEET_SIZE, &problem));
    EXPECT_EQ(problem.frame, c.frame);
    EXPECT_EQ(problem.size, slot_size(c.frame));
    EXPECT_EQ(problem.walk.ending, c.ending);
  }
}

TEST_F(CheckSheet, ASheetCutShortFailsAtTheSlotItEndsIn) {
  SheetProblem problem;
  EXPECT_FALSE(check(SPRITE_SHEET_SIZE - 1, &problem));
  EXPECT_EQ(problem.frame, FRAME_COUNT - 1);
  EXPECT_EQ(problem.walk.ending, WALK_CUT_SHORT);

  int32_t offset = 0;
  int32_t size = 0;
  frame_slot(4, &offset, &size);
  EXPECT_FALSE(check(static_cast<size_t>(offset + 20), &problem));
  EXPECT_EQ(problem.frame, 4);
}

}  // namespace
