// Tests of the sprite row encoder, the encoder and measure of whole pictures, and the run counts that
// decide whether a picture fits the format.
#include "common/sprite_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/common/plain_decoders.h"
#include "tests/converter/converter_test_support.h"

namespace {

// Encodes row into a block of exactly its largest encoding and returns the bytes written.
Bytes encode_row(const Bytes& row) {
  uint16_t width = static_cast<uint16_t>(row.size());
  Bytes out(1 + RUN_HEADER_BYTES * MAX_ROW_RUNS + width, 0xEE);
  int32_t written = encode_sprite_row(row.data(), width, out.data());
  // A refused row comes back empty, unlike a transparent one, which is the single byte 00. Callers
  // that index the result must first know that the row fits.
  if (written < 0) return Bytes{};
  out.resize(static_cast<size_t>(written));
  return out;
}

// A row of width pixels alternating opaque (value) and 255, opaque first.
Bytes alternating_row(uint32_t width, uint8_t value) {
  // Even positions take value, so there are (width + 1) / 2 runs of one pixel: 128 at width 256
  // and 129 at width 257. This holds only while value is not 255.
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
  // A skip counts from the end of the run before, not from the start of the row. In the first case
  // the 9 stands at x = 5 and the previous run covers 2 and 3, so its skip is 1.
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
  // 300 transparent pixels and then 700 opaque ones: 300 is 0x012C, stored 2C 01, and 700 is
  // 0x02BC, stored BC 02. Both need a second byte, so a lost high byte would show.
  Bytes row(300, 255);
  Bytes tail(700, 9);
  row.insert(row.end(), tail.begin(), tail.end());
  Bytes encoded = encode_row(row);
  ASSERT_EQ(encoded.size(), 1u + 4 + 700);
  EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 5), (Bytes{0x01, 0x2C, 0x01, 0xBC, 0x02}));
  EXPECT_EQ(Bytes(encoded.begin() + 5, encoded.end()), tail);
}

TEST(SpriteEncodeRow, HoldsAtMostOneHundredTwentyEightRuns) {
  // Each run costs 5 bytes, 4 of header and 1 pixel, so 128 runs and the count byte make 641. The
  // count 128 sets the top bit of its byte and must be read as unsigned.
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
    // A result equal to height means that every row fits. Other pictures are skipped, because
    // encode_row returns nothing for an overfull row and encoded[0] below would then read an empty
    // vector.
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
    // The size is 2 bytes of row count, 1 byte per row, 4 per run and 1 per opaque pixel. Three
    // rows with 2 runs and 3 opaque pixels take 2 + 3 + 8 + 3 = 16 bytes.
    EXPECT_EQ(sprite.size(), 2 + height + 4 * run_total + opaque);
  }
}

constexpr uint8_t T = TRANSPARENT_INDEX;

struct PictureCase {
  const char* name;
  uint16_t width;
  uint16_t height;
  Bytes pixels;
  Bytes sprite;
};

const PictureCase PICTURE_CASES[] = {
    {"an empty row, a row starting opaque, a row whose only pixel is last", 4, 3,
     {T, T, T, T, 1, 2, T, T, T, T, T, 4},
     {0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x01, 0x02, 0x01, 0x03, 0x00, 0x01, 0x00, 0x04}},
    {"all transparent", 5, 3, Bytes(15, T), {0x03, 0x00, 0x00, 0x00, 0x00}},
    {"no rows", 3, 0, {}, {0x00, 0x00}},
    {"index 0 is opaque and one gap starts a new run", 6, 1, {0, T, 0, 0, T, T},
     {0x01, 0x00, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00}},
    {"no transparent pixel", 3, 2, {1, 2, 3, 4, 5, 6},
     {0x02, 0x00, 0x01, 0x00, 0x00, 0x03, 0x00, 1, 2, 3, 0x01, 0x00, 0x00, 0x03, 0x00, 4, 5, 6}},
};

TEST(SpriteEncodePicture, MeasuresAndEncodesWholePicturesByteForByte) {
  for (const PictureCase& c : PICTURE_CASES) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(measure_sprite(c.pixels.data(), c.width, c.height), c.sprite.size());
    // Whole, into a block of sprite_capacity bytes: nothing is written past the sprite.
    Bytes whole(sprite_capacity(c.width, c.height), 0xEE);
    const uint64_t size = encode_sprite(c.pixels.data(), c.width, c.height, whole.data());
    ASSERT_EQ(size, c.sprite.size());
    EXPECT_EQ(Bytes(whole.begin(), whole.begin() + static_cast<long>(size)), c.sprite);
    EXPECT_EQ(std::count(whole.begin() + static_cast<long>(size), whole.end(), 0xEE),
              static_cast<long>(whole.size() - size));
    // Part by part through the smallest buffer that always makes progress: the same bytes.
    SpriteEncoder encoder = start_sprite_encoder(c.pixels.data(), c.width, c.height);
    Bytes buffer(SPRITE_HEADER_BYTES + encoded_row_capacity(c.width));
    Bytes parts;
    for (uint64_t part; (part = encode_sprite_part(&encoder, buffer.data(), buffer.size())) != 0;)
      parts.insert(parts.end(), buffer.begin(), buffer.begin() + static_cast<long>(part));
    // encode_sprite_part returns 0 both when the sprite is finished and when a row does not fit,
    // so the end of the loop alone does not prove success; sprite_complete tells the two apart.
    EXPECT_TRUE(sprite_complete(&encoder));
    EXPECT_EQ(parts, c.sprite);
  }
}

// The capacity is an upper bound, not an exact size. For width 256 it is 1 + 4 * 128 + 256 = 769
// bytes, while the alternating row itself takes 1 + 128 * 5 = 641.
TEST(SpriteEncodePicture, RowCapacityHoldsTheLargestRowsOfEachWidth) {
  for (uint32_t width : {0u, 1u, 2u, 7u, 255u, 256u, 257u, 1000u, 65535u}) {
    SCOPED_TRACE(width);
    const uint16_t w = static_cast<uint16_t>(width);
    // The 64 spare bytes let an encoding slightly over the bound be caught by the checks below
    // instead of overrunning the buffer.
    Bytes out(encoded_row_capacity(w) + 64);
    const Bytes alternating = alternating_row(width, 3);
    const Bytes full(width, 3);
    const int32_t full_size = encode_sprite_row(full.data(), w, out.data());
    EXPECT_LE(static_cast<uint32_t>(full_size), encoded_row_capacity(w));
    const int32_t alternating_size = encode_sprite_row(alternating.data(), w, out.data());
    // Of these widths, 257, 1000 and 65535 alternate in more than 128 runs and are refused, which
    // leaves no size to compare.
    if (alternating_size != ROW_TOO_MANY_RUNS) {
      EXPECT_LE(static_cast<uint32_t>(alternating_size), encoded_row_capacity(w));
    }
  }
  // The bound is reached: 256 pixels alternating hold 128 runs.
  EXPECT_EQ(encoded_row_capacity(256), 1 + 4 * 128 + 256u);
}

// Rows 0 and 2 are one run each, so only row 1 can stop the encoder. measure_sprite still gives
// 1172 bytes for this picture: a measured size does not show that a picture can be encoded.
TEST(SpriteEncodePicture, StopsBeforeARowWithTooManyRuns) {
  // Row 1 of three alternates opaque and transparent over 257 pixels: 129 runs.
  const uint16_t width = 257;
  Bytes picture(3 * width, 5);
  const Bytes crowded = alternating_row(width, 5);
  std::copy(crowded.begin(), crowded.end(), picture.begin() + width);
  Bytes whole(sprite_capacity(width, 3));
  // 0 cannot be mistaken for a real size, since even a picture without rows encodes to 2 bytes.
  EXPECT_EQ(encode_sprite(picture.data(), width, 3, whole.data()), 0u);

  SpriteEncoder encoder = start_sprite_encoder(picture.data(), width, 3);
  const uint64_t part = encode_sprite_part(&encoder, whole.data(), whole.size());
  // row_count and row 0, one run of the whole width, and nothing of row 1.
  EXPECT_EQ(part, SPRITE_HEADER_BYTES + 1 + 4 + width);
  // The encoder stays at the crowded row: next_row holds its index, and a further call returns 0
  // instead of moving on to row 2, which would fit.
  EXPECT_TRUE(encoder.overfull);
  EXPECT_EQ(encoder.next_row, 1u);
  EXPECT_FALSE(sprite_complete(&encoder));
  EXPECT_EQ(encode_sprite_part(&encoder, whole.data(), whole.size()), 0u);
  // The measure counts the crowded row whole.
  EXPECT_EQ(measure_sprite(picture.data(), width, 3), 2 + 3 + 4 * (1 + 129 + 1) + 257 + 129 + 257u);
}

// count_row_runs goes on past 128, where encode_sprite_row refuses, so the full number of runs in
// an overfull row can be reported.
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
  // No call here yields 99, so the 0 checked below must have been written by find_overfull_row.
  uint32_t runs = 99;
  EXPECT_EQ(find_overfull_row(picture.data(), width, height, &runs), height);
  EXPECT_EQ(runs, 0u);

  // 300 alternating pixels make 150 runs. Rows 12 and 15 both overflow, so the answer 12 shows
  // that the first one is reported, and runs holds that row's count.
  Bytes wide = alternating_row(width, 4);
  std::copy(wide.begin(), wide.end(), picture.begin() + 12 * width);
  std::copy(wide.begin(), wide.end(), picture.begin() + 15 * width);
  EXPECT_EQ(find_overfull_row(picture.data(), width, height, &runs), 12u);
  EXPECT_EQ(runs, 150u);

  // A row of 256 pixels always fits.
  Bytes narrow = alternating_row(256, 4);
  // The result 1 is the height, meaning no overfull row was found: 256 pixels form at most 128
  // runs.
  EXPECT_EQ(find_overfull_row(narrow.data(), 256, 1, &runs), 1u);
}

}  // namespace
