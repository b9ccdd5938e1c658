// Tests of the sprite row encoder and the run counts that decide whether a picture fits the format.
#include "common/sprite_format.h"

#include <gtest/gtest.h>

#include <random>

#include "fuzz/plain_decoders.h"
#include "tests/converter/converter_test_support.h"

namespace {

// Encodes row into a block of exactly its largest encoding and returns the bytes written.
Bytes encode_row(const Bytes& row) {
  uint16_t width = static_cast<uint16_t>(row.size());
  Bytes out(1 + RUN_HEADER_BYTES * MAX_ROW_RUNS + width, 0xEE);
  int32_t written = encode_sprite_row(row.data(), width, out.data());
  if (written < 0) return Bytes{};
  out.resize(static_cast<size_t>(written));
  return out;
}

// A row of width pixels alternating opaque (value) and 255, opaque first.
Bytes alternating_row(uint32_t width, uint8_t value) {
  Bytes row(width, 255);
  for (uint32_t x = 0; x < width; x += 2) row[x] = value;
  return row;
}

struct RowCase {
  const char* name;
  Bytes row;
  Bytes encoded;
};

TEST(SpriteEncodeRow, EncodesRowsByteForByte) {
  const RowCase cases[] = {
      {"two runs, trailing 255s dropped", {255, 255, 7, 7, 255, 9, 255, 255},
       {0x02, 0x02, 0x00, 0x02, 0x00, 0x07, 0x07, 0x01, 0x00, 0x01, 0x00, 0x09}},
      {"no 255: one run of the whole width", {3, 4, 5}, {0x01, 0x00, 0x00, 0x03, 0x00, 0x03, 0x04, 0x05}},
      {"index 0 is opaque", {0, 255, 0},
       {0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00}},
      {"gap of three", {5, 5, 255, 255, 255, 6},
       {0x02, 0x00, 0x00, 0x02, 0x00, 0x05, 0x05, 0x03, 0x00, 0x01, 0x00, 0x06}},
      {"all 255", {255, 255, 255, 255, 255}, {0x00}},
      {"width 0", {}, {0x00}},
      {"width 1, transparent", {255}, {0x00}},
      {"width 1, opaque", {42}, {0x01, 0x00, 0x00, 0x01, 0x00, 42}},
      {"only the last pixel opaque", {255, 255, 255, 255, 254}, {0x01, 0x04, 0x00, 0x01, 0x00, 254}},
  };
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(encode_row(c.row), c.encoded);
  }
}

TEST(SpriteEncodeRow, SkipAndLengthAreSixteenBitsLittleEndian) {
  Bytes row(300, 255);
  Bytes tail(700, 9);
  row.insert(row.end(), tail.begin(), tail.end());
  Bytes encoded = encode_row(row);
  ASSERT_EQ(encoded.size(), 1u + 4 + 700);
  EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 5), (Bytes{0x01, 0x2C, 0x01, 0xBC, 0x02}));
  EXPECT_EQ(Bytes(encoded.begin() + 5, encoded.end()), tail);
}

TEST(SpriteEncodeRow, HoldsAtMostOneHundredTwentyEightRuns) {
  Bytes full = encode_row(alternating_row(256, 0));
  ASSERT_EQ(full.size(), 1u + 128 * 5);
  EXPECT_EQ(full[0], 0x80);
  EXPECT_EQ(Bytes(full.begin() + 1, full.begin() + 11), (Bytes{0, 0, 1, 0, 0, 1, 0, 1, 0, 0}));

  // One run more than the table holds: refused, and not a byte written.
  Bytes row = alternating_row(257, 3);
  Bytes out(1 + RUN_HEADER_BYTES * MAX_ROW_RUNS + 257, 0xEE);
  EXPECT_EQ(encode_sprite_row(row.data(), 257, out.data()), ROW_TOO_MANY_RUNS);
  EXPECT_EQ(out, Bytes(out.size(), 0xEE));
}

TEST(SpriteEncodeRow, RandomRowsDecodeBackAndFollowTheSizeRule) {
  std::mt19937 random(2024);
  for (int trial = 0; trial < 200; trial++) {
    uint16_t width = static_cast<uint16_t>(1 + random() % 600);
    uint32_t height = 1 + random() % 4;
    int transparent_share = static_cast<int>(random() % 101);
    Bytes picture(static_cast<size_t>(width) * height);
    for (uint8_t& p : picture) {
      p = static_cast<int>(random() % 100) < transparent_share ? 255 : static_cast<uint8_t>(random() % 255);
    }
    uint32_t runs = 0;
    if (find_overfull_row(picture.data(), width, height, &runs) < height) continue;

    Bytes sprite = {static_cast<uint8_t>(height), 0};
    uint32_t run_total = 0;
    for (uint32_t r = 0; r < height; r++) {
      Bytes row(picture.begin() + r * width, picture.begin() + (r + 1) * width);
      Bytes encoded = encode_row(row);
      EXPECT_EQ(encoded[0], count_row_runs(row.data(), width));
      run_total += encoded[0];
      sprite.insert(sprite.end(), encoded.begin(), encoded.end());
    }
    SCOPED_TRACE("trial " + std::to_string(trial) + ", width " + std::to_string(width));
    Bytes decoded;
    ASSERT_EQ(plain_decode_sprite(sprite, width, &decoded), "");
    EXPECT_EQ(decoded, picture);
    size_t opaque = picture.size() - std::count(picture.begin(), picture.end(), 255);
    EXPECT_EQ(sprite.size(), 2 + height + 4 * run_total + opaque);
  }
}

TEST(SpriteRunCount, CountsRunsWithoutLimit) {
  struct CountCase {
    const char* name;
    Bytes row;
    uint32_t runs;
  };
  const CountCase cases[] = {
      {"empty", {}, 0},
      {"all 255", Bytes(9, 255), 0},
      {"no 255", Bytes(9, 0), 1},
      {"single gaps", {1, 255, 2, 255, 3}, 3},
      {"leading and trailing 255", {255, 1, 1, 255}, 1},
      {"257 alternating", alternating_row(257, 0), 129},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(count_row_runs(c.row.data(), static_cast<uint16_t>(c.row.size())), c.runs);
  }
}

TEST(SpriteRunCount, FindsTheFirstRowThatDoesNotFit) {
  const uint16_t width = 300;
  const uint32_t height = 20;
  Bytes picture(static_cast<size_t>(width) * height, 255);
  uint32_t runs = 99;
  EXPECT_EQ(find_overfull_row(picture.data(), width, height, &runs), height);
  EXPECT_EQ(runs, 0u);

  Bytes wide = alternating_row(width, 4);
  std::copy(wide.begin(), wide.end(), picture.begin() + 12 * width);
  std::copy(wide.begin(), wide.end(), picture.begin() + 15 * width);
  EXPECT_EQ(find_overfull_row(picture.data(), width, height, &runs), 12u);
  EXPECT_EQ(runs, 150u);

  // A row of 256 pixels always fits.
  Bytes narrow = alternating_row(256, 4);
  EXPECT_EQ(find_overfull_row(narrow.data(), 256, 1, &runs), 1u);
}

}  // namespace
