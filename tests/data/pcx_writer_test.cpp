// The PCX writer: header fields, line encoding read back the way the converter reads it, the palette trailer.
#include "converter/pcx_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Decodes one encoded line as the converter does: literal bytes below 0xC0, else count and value.
std::vector<uint8_t> decode_line(const uint8_t* bytes, int32_t size) {
  std::vector<uint8_t> pixels;
  for (int32_t i = 0; i < size; ++i) {
    if (bytes[i] < 0xC0) {
      pixels.push_back(bytes[i]);
    } else {
      // The low six bits give the count, so one marker covers at most 63 pixels: 0xC3 then 4
      // becomes three 4s. The value is the next byte, so a marker must not be the last byte of the
      // line.
      const int32_t count = bytes[i] & 0x3F;
      pixels.insert(pixels.end(), count, bytes[i + 1]);
      // Steps over the value byte as well; otherwise a value such as 0xC8 would be taken for
      // another marker.
      ++i;
    }
  }
  return pixels;
}

struct LineCase {
  const char* name;
  std::vector<uint8_t> row;
};

TEST(PcxLine, DecodesBackToTheRowAndItsPadding) {
  std::vector<uint8_t> long_run(130, 7);
  std::vector<uint8_t> high_values;
  // The range straddles 0xC0, where a byte can no longer stand as a literal. The counter is an int
  // because a uint8_t would wrap from 0xFF to 0 and the loop would not end.
  for (int v = 0xBE; v <= 0xFF; ++v) high_values.push_back(static_cast<uint8_t>(v));
  std::vector<uint8_t> widest(PCX_MAX_WIDTH);
  // Neighbours differ by 7 modulo 256, so no two adjacent pixels can share a run.
  for (int32_t i = 0; i < PCX_MAX_WIDTH; ++i) widest[i] = static_cast<uint8_t>(i * 7 % 256);
  const LineCase cases[] = {
      {"single pixel", {5}},
      {"values from 0xBE to 0xFF", high_values},
      {"run longer than one marker counts", long_run},
      {"odd width ending in 0", {9, 0, 0}},
      {"odd width ending in 255", {255, 255, 255}},
      {"alternating", {1, 200, 1, 200, 1, 200}},
      {"widest row", widest},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint16_t width = static_cast<uint16_t>(c.row.size());
    const uint16_t bytes_per_line = pcx_bytes_per_line(width);
    EXPECT_EQ(bytes_per_line % 2, 0);
    uint8_t out[PCX_LINE_CAPACITY];
    const int32_t size = encode_pcx_line(c.row.data(), width, bytes_per_line, out);
    ASSERT_GT(size, 0);
    ASSERT_LE(size, PCX_LINE_CAPACITY);
    // Runs stop at the line's end: the line decodes to exactly bytes_per_line pixels.
    std::vector<uint8_t> expected = c.row;
    // An odd width gets one padding byte of 0: {255, 255, 255} must decode to 255, 255, 255, 0.
    expected.resize(bytes_per_line, 0);
    EXPECT_EQ(decode_line(out, size), expected);
  }
}

TEST(PcxLine, EncodesRunsAndHighValuesWithMarkers) {
  // Seven pixels in an 8-byte line. The lone 0xC0 needs a marker with count 1, since as a literal
  // it would read as a marker itself; 0x3F stays a plain byte, and the final 0 is padding.
  const uint8_t row[] = {4, 4, 4, 0xC0, 0x3F, 255, 255};
  uint8_t out[PCX_LINE_CAPACITY];
  const int32_t size = encode_pcx_line(row, 7, 8, out);
  const std::vector<uint8_t> expected = {0xC3, 4, 0xC1, 0xC0, 0x3F, 0xC2, 255, 0};
  EXPECT_EQ(std::vector<uint8_t>(out, out + size), expected);
}

TEST(PcxLine, RefusesSizesItCannotEncode) {
  uint8_t row[PCX_MAX_WIDTH + 2] = {};
  uint8_t out[PCX_LINE_CAPACITY];
  EXPECT_EQ(encode_pcx_line(row, PCX_MAX_WIDTH + 1, PCX_MAX_WIDTH + 2, out), -1);
  // Four pixels take a line of exactly 4 bytes: 3 would lose a pixel, and 6 is more than rounding
  // up to even adds.
  EXPECT_EQ(encode_pcx_line(row, 4, 3, out), -1);
  EXPECT_EQ(encode_pcx_line(row, 4, 6, out), -1);
}

TEST(PcxHeader, HoldsTheFieldsOfAnEightBitPicture) {
  uint8_t header[PCX_HEADER_SIZE];
  // The maxima are inclusive, hence 46 and 299. A height above 256 makes the high byte count: 299
  // is stored as 0x2B, 0x01.
  make_pcx_header(47, 300, header);
  EXPECT_EQ(header[0], 10);
  EXPECT_EQ(header[1], 5);
  EXPECT_EQ(header[2], 1);
  EXPECT_EQ(header[3], 8);
  EXPECT_EQ(header[4] | (header[5] << 8), 0);     // xmin
  EXPECT_EQ(header[6] | (header[7] << 8), 0);     // ymin
  EXPECT_EQ(header[8] | (header[9] << 8), 46);    // xmax
  EXPECT_EQ(header[10] | (header[11] << 8), 299); // ymax
  EXPECT_EQ(header[65], 1);                       // planes
  EXPECT_EQ(header[66] | (header[67] << 8), 48);  // bytes per line, even
}

TEST(PcxFile, EndsWithTheWidenedPalette) {
  uint8_t palette[768] = {};
  // Palette entries run from 0 to 63 and are widened to 0 to 255 in the file: 63 becomes 255, 32
  // becomes 130 and 1 becomes 4. Shifting left by two alone would give 252 and 128 for the first
  // two.
  palette[0] = 63;
  palette[1] = 32;
  palette[2] = 1;
  palette[767] = 63;
  const uint8_t pixels[3 * 2] = {1, 2, 3, 200, 200, 200};
  const std::string path = testing::TempDir() + "pcx_writer_test.pcx";
  ASSERT_TRUE(write_pcx(path.c_str(), pixels, 3, 2, palette));
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // Larger than the expected file, so surplus bytes would show up in the size check instead of
  // being cut off.
  std::vector<uint8_t> bytes(4096);
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);
  std::remove(path.c_str());
  // Header, line 0 "01 02 03 00", line 1 "C3 C8 00", 0x0C and 768 palette bytes.
  ASSERT_EQ(bytes.size(), static_cast<size_t>(PCX_HEADER_SIZE + 4 + 3 + PCX_PALETTE_TRAILER_SIZE));
  const std::vector<uint8_t> lines = {1, 2, 3, 0, 0xC3, 200, 0};
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + PCX_HEADER_SIZE, bytes.begin() + PCX_HEADER_SIZE + 7), lines);
  const size_t trailer = bytes.size() - PCX_PALETTE_TRAILER_SIZE;
  EXPECT_EQ(bytes[trailer], 0x0C);
  EXPECT_EQ(bytes[trailer + 1], 255);
  EXPECT_EQ(bytes[trailer + 2], 130);
  EXPECT_EQ(bytes[trailer + 3], 4);
  EXPECT_EQ(bytes[trailer + 768], 255);
}

TEST(PcxFile, RefusesEmptyOversizedAndUnwritablePictures) {
  const uint8_t palette[768] = {};
  const uint8_t pixels[4] = {};
  EXPECT_FALSE(write_pcx((testing::TempDir() + "empty.pcx").c_str(), pixels, 0, 1, palette));
  // The array holds only 4 pixels, so the height has to be refused before the rows are read.
  EXPECT_FALSE(write_pcx((testing::TempDir() + "tall.pcx").c_str(), pixels, 1, PCX_MAX_HEIGHT + 1, palette));
  EXPECT_FALSE(write_pcx("/nonexistent-folder/picture.pcx", pixels, 2, 2, palette));
}

}  // namespace
