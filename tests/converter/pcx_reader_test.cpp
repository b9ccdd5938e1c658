// Tests of the PCX reader: header fields, line decoding, end of data, size limits and refusals.
#include "converter/pcx_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "fuzz/plain_decoders.h"
#include "tests/converter/converter_test_support.h"

namespace {

// One decoding case: lines of the given geometry decoded from data, with the rows expected.
struct LineCase {
  const char* name;
  uint16_t width;
  uint16_t height;
  uint16_t bytes_per_line;
  Bytes data;
  Bytes rows;            // height rows of width pixels
  size_t bytes_consumed;  // where the input stands after the last line
};

TEST(PcxDecodeLine, DecodesLinesIntoRows) {
  const LineCase cases[] = {
      {"spare byte of an odd width dropped", 5, 2, 6,
       {0xC3, 0x07, 0xC3, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06},
       {0x07, 0x07, 0x07, 0xFF, 0xFF, 0x01, 0x02, 0x03, 0x04, 0x05}, 10},
      {"run past the line end is cut, not carried", 4, 2, 4,
       {0xC6, 0x09, 0x05, 0x06, 0x07, 0x08},
       {0x09, 0x09, 0x09, 0x09, 0x05, 0x06, 0x07, 0x08}, 6},
      {"count 0 consumes its value and yields nothing", 4, 1, 4,
       {0xC0, 0x33, 0x01, 0x02, 0x03, 0x04}, {0x01, 0x02, 0x03, 0x04}, 6},
      {"end of data gives 255", 4, 3, 4, {0x01, 0x02},
       {0x01, 0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 2},
      {"C1 FF is one pixel of 255, C1 C0 one of 192", 3, 1, 4, {0xC1, 0xFF, 0xC1, 0xC0, 0x00, 0xBF},
       {0xFF, 0xC0, 0x00}, 6},
      {"run marker with its value missing repeats 255", 4, 1, 4, {0x05, 0xC2},
       {0x05, 0xFF, 0xFF, 0xFF}, 2},
      {"lines shorter than the row leave 255, not old memory", 4, 2, 2, {0x05, 0x06, 0x07, 0x08},
       {0x05, 0x06, 0xFF, 0xFF, 0x07, 0x08, 0xFF, 0xFF}, 4},
      {"bytes_per_line 0 reads nothing", 2, 2, 0, {0x01, 0x02}, {0xFF, 0xFF, 0xFF, 0xFF}, 0},
      {"longest run, 63 pixels, spills past a wide line", 3, 1, 2, {0xFF, 0x04, 0x09},
       {0x04, 0x04, 0x04}, 2},
      {"index 0 is an ordinary pixel", 2, 1, 2, {0x00, 0xC2, 0x00}, {0x00, 0x00}, 3},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PcxInput> input(new PcxInput);
    open_pcx_memory_input(input.get(), c.data.data(), c.data.size());
    // An exact-size block, filled with a value no case expects, so stray or missing writes show.
    std::unique_ptr<uint8_t[]> rows(new uint8_t[c.rows.size()]);
    std::fill(rows.get(), rows.get() + c.rows.size(), 0xAA);
    for (uint32_t r = 0; r < c.height; r++) {
      decode_pcx_line(input.get(), c.bytes_per_line, rows.get() + r * c.width, c.width);
    }
    EXPECT_EQ(Bytes(rows.get(), rows.get() + c.rows.size()), c.rows);
    EXPECT_EQ(static_cast<size_t>(input->next - c.data.data()), c.bytes_consumed);
  }
}

TEST(PcxDecodeLine, AgreesWithCodeByCodeDecodingOnRandomData) {
  std::mt19937 random(99);
  for (int trial = 0; trial < 300; trial++) {
    uint16_t width = static_cast<uint16_t>(1 + random() % 400);
    uint32_t height = 1 + random() % 6;
    uint16_t bytes_per_line = static_cast<uint16_t>(trial % 3 == 0 ? random() % 500 : width + random() % 3);
    // Codes biased per trial from all plain pixels to all runs, with C0 and long runs among them.
    int run_share = static_cast<int>(random() % 101);
    Bytes data;
    size_t length = random() % (static_cast<size_t>(bytes_per_line) * height + 50);
    while (data.size() < length) {
      if (static_cast<int>(random() % 100) < run_share) {
        data.push_back(static_cast<uint8_t>(0xC0 | random() % 64));
        data.push_back(static_cast<uint8_t>(random()));
      } else {
        data.push_back(static_cast<uint8_t>(random() % 0xC0));
      }
    }
    if (trial % 5 == 0 && !data.empty()) data.pop_back();  // sometimes end on a marker
    SCOPED_TRACE("trial " + std::to_string(trial) + ": width " + std::to_string(width) + ", bytes_per_line " +
                 std::to_string(bytes_per_line) + ", " + std::to_string(data.size()) + " bytes");
    Bytes file = make_pcx(width, static_cast<uint16_t>(height), bytes_per_line, data);
    IndexedImage image = read_pcx_memory(file.data(), file.size(), nullptr);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + static_cast<size_t>(width) * height),
              plain_decode_pcx_lines(data.data(), data.size(), width, height, bytes_per_line));
    free_indexed_image(&image);
  }
}

TEST(PcxDecodeLine, ReadsAFileThroughItsBuffer) {
  // More than one buffer's worth of literal codes, so refills happen inside lines.
  const uint16_t width = 1001;
  const uint32_t height = 150;
  Bytes indices(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < indices.size(); i++) indices[i] = static_cast<uint8_t>(i * 7 % 251);
  std::string folder = make_temp_folder();
  write_file(folder + "/big.pcx", encode_pcx_picture(indices, width, height));
  Refusal refusal = {};
  IndexedImage image = read_pcx((folder + "/big.pcx").c_str(), &refusal);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(refusal.kind, REFUSAL_NONE);
  EXPECT_EQ(Bytes(image.pixels, image.pixels + indices.size()), indices);
  free_indexed_image(&image);
  remove_temp_folder(folder);
}

TEST(PcxHeaderFields, TakesLittleEndianFieldsAtTheirOffsets) {
  uint8_t block[PCX_HEADER_SIZE] = {};
  for (uint32_t i = 0; i < PCX_HEADER_SIZE; i++) block[i] = static_cast<uint8_t>(i);
  PcxHeader header = parse_pcx_header(block);
  EXPECT_EQ(header.xmin, 0x0504);
  EXPECT_EQ(header.ymin, 0x0706);
  EXPECT_EQ(header.xmax, 0x0908);
  EXPECT_EQ(header.ymax, 0x0B0A);
  EXPECT_EQ(header.bytes_per_line, 0x4342);
}

TEST(PcxHeaderFields, SizesAreEdgeDifferencesInSixteenBits) {
  struct SizeCase {
    uint16_t low, high, size;
  };
  const SizeCase cases[] = {
      {0, 0, 1}, {10, 19, 10}, {5, 4, 0}, {0, 65535, 0}, {1, 65535, 65535}, {65535, 0, 2},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
    PcxHeader header = {c.low, c.low, c.high, c.high, 0};
    EXPECT_EQ(pcx_width(&header), c.size);
    EXPECT_EQ(pcx_height(&header), c.size);
  }
}

TEST(ReadPcx, ReadsAPictureAndIgnoresItsPalette) {
  const Bytes indices = {0, 255, 192, 7, 200, 1};
  Bytes file = encode_pcx_picture(indices, 3, 2);
  // Changing the palette at the end must not change the image.
  Bytes other = file;
  for (size_t i = other.size() - 768; i < other.size(); i++) other[i] ^= 0x5A;
  for (const Bytes* f : {&file, &other}) {
    IndexedImage image = read_pcx_memory(f->data(), f->size(), nullptr);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 6), indices);
    free_indexed_image(&image);
  }
}

TEST(ReadPcx, EdgesNeedNotStartAtZero) {
  Bytes file = make_pcx(1, 1, 2, {0x01, 0x02, 0x03, 0x04});
  file[4] = 10;  // xmin
  file[8] = 11;  // xmax: width 2
  file[6] = 3;   // ymin
  file[10] = 4;  // ymax: height 2
  IndexedImage image = read_pcx_memory(file.data(), file.size(), nullptr);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(Bytes(image.pixels, image.pixels + 4), (Bytes{1, 2, 3, 4}));
  free_indexed_image(&image);
}

TEST(ReadPcx, ShortFilesReadAsZeroHeaderAndTransparentPixels) {
  // An empty file is a header of zeros: 1 x 1 with bytes_per_line 0, its pixel 255.
  IndexedImage empty = read_pcx_memory(nullptr, 0, nullptr);
  ASSERT_NE(empty.pixels, nullptr);
  EXPECT_EQ(empty.width, 1);
  EXPECT_EQ(empty.height, 1);
  EXPECT_EQ(empty.pixels[0], 255);
  free_indexed_image(&empty);

  // A header cut after its edges: 3 x 2, bytes_per_line missing and so 0.
  Bytes cut = make_pcx(3, 2, 4, {});
  cut.resize(20);
  IndexedImage image = read_pcx_memory(cut.data(), cut.size(), nullptr);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(Bytes(image.pixels, image.pixels + 6), Bytes(6, 255));
  free_indexed_image(&image);
}

TEST(ReadPcx, RefusesSizesItCannotHold) {
  struct RefusalCase {
    const char* name;
    uint16_t width, height;
    RefusalKind kind;
  };
  const RefusalCase cases[] = {
      {"width 0", 0, 5, REFUSAL_NO_PIXELS},
      {"height 0", 5, 0, REFUSAL_NO_PIXELS},
      {"one pixel above the limit", 4097, 4096, REFUSAL_TOO_LARGE},
      {"largest sizes", 65535, 65535, REFUSAL_TOO_LARGE},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = make_pcx(c.width, c.height, c.width, {0x01, 0x02});
    Refusal refusal = {};
    IndexedImage image = read_pcx_memory(file.data(), file.size(), &refusal);
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(refusal.kind, c.kind);
    EXPECT_EQ(refusal.width, c.width);
    EXPECT_EQ(refusal.height, c.height);
  }
}

TEST(ReadPcx, LargeClaimsOnShortFilesDecodeToTransparency) {
  struct LargeCase {
    const char* name;
    uint16_t width, height;
  };
  const LargeCase cases[] = {
      {"exactly the pixel limit", 4096, 4096},
      {"height above 32767", 3, 40000},
      {"widest row", 65535, 2},
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = make_pcx(c.width, c.height, c.width, Bytes(72, 0x11));
    IndexedImage image = read_pcx_memory(file.data(), file.size(), nullptr);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    size_t count = static_cast<size_t>(c.width) * c.height;
    size_t eleven = std::count(image.pixels, image.pixels + count, 0x11);
    size_t transparent = std::count(image.pixels, image.pixels + count, 0xFF);
    EXPECT_EQ(eleven, std::min<size_t>(72, count));
    EXPECT_EQ(eleven + transparent, count);
    EXPECT_EQ(image.pixels[count - 1], 0xFF);
    free_indexed_image(&image);
  }
}

TEST(ReadPcx, MissingFileCannotBeOpened) {
  Refusal refusal = {};
  IndexedImage image = read_pcx("/nonexistent-folder/picture.pcx", &refusal);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(refusal.kind, REFUSAL_CANNOT_OPEN);
}

}  // namespace
