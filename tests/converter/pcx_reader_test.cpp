// Tests of the PCX reader: header fields, line decoding, end of data, size limits and refusals.
#include "converter/pcx_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "tests/common/plain_decoders.h"
#include "tests/converter/converter_test_support.h"

namespace {

// One decoding case: lines of the given geometry decoded from data, with the rows expected.
struct LineCase {
  const char* name;
  uint16_t width;
  uint16_t height;
  // How many pixels a coded line yields before the next line begins. It may be below width,
  // leaving part of the row unsupplied, or above it, giving spare pixels that are dropped.
  uint16_t bytes_per_line;
  Bytes data;
  Bytes rows;            // height rows of width pixels
  size_t bytes_consumed;  // where the input stands after the last line
};

// The lines of a case go through one PcxInput in turn, so a line that takes too many or too few
// bytes also spoils the rows after it.
TEST(PcxDecodeLine, DecodesLinesIntoRows) {
  // In the first case C3 07 gives three pixels of 07 and C3 FF three of 255, which completes
  // bytes_per_line 6; the row keeps five and drops the last 255. The second line reads six plain
  // codes and drops 06, so 4 + 6 = 10 bytes are consumed. In the 63-pixel case the line counts
  // only 2 pixels, yet the run also fills the row's third.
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
      // Rows lie width bytes apart whatever bytes_per_line is, so spare pixels written by one line
      // would land in the next row or past the block.
      decode_pcx_line(input.get(), c.bytes_per_line, rows.get() + r * c.width, c.width);
    }
    EXPECT_EQ(Bytes(rows.get(), rows.get() + c.rows.size()), c.rows);
    // A memory input's next points into the caller's own bytes, so the difference is the number
    // consumed. It shows what the rows cannot, such as the 09 after the 63-pixel run, which must
    // stay unread.
    EXPECT_EQ(static_cast<size_t>(input->next - c.data.data()), c.bytes_consumed);
  }
}

// The result tells whether the data lasted, not whether the row was filled: with width 4 and
// bytes_per_line 2, two supplied bytes give true although two pixels stay 255. It is false when
// the data ends before the smaller of width and bytes_per_line is reached, so a missing spare byte
// does not count.
TEST(PcxDecodeLine, SaysWhetherTheDataLastedForTheRow) {
  struct LastedCase {
    const char* name;
    uint16_t width;
    uint16_t bytes_per_line;
    Bytes data;
    bool lasted;
  };
  const LastedCase cases[] = {
      {"every pixel supplied", 3, 4, {0x01, 0x02, 0x03, 0x04}, true},
      {"more data after the line", 3, 4, {0x01, 0x02, 0x03, 0x04, 0x05}, true},
      {"data ends after the last pixel, in the spare byte", 3, 4, {0x01, 0x02, 0x03}, true},
      {"data ends one pixel early", 3, 4, {0x01, 0x02}, false},
      {"no data at all", 3, 4, {}, false},
      {"run marker whose value is missing", 3, 4, {0x01, 0xC2}, false},
      {"run that covers the row, then the end", 3, 4, {0xC3, 0x07}, true},
      {"line shorter than the row, wholly supplied", 4, 2, {0x01, 0x02}, true},
      {"line shorter than the row, cut", 4, 2, {0x01}, false},
      {"bytes_per_line 0 needs no data", 2, 0, {}, true},
  };
  for (const LastedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<PcxInput> input(new PcxInput);
    open_pcx_memory_input(input.get(), c.data.data(), c.data.size());
    Bytes row(c.width, 0xAA);
    EXPECT_EQ(decode_pcx_line(input.get(), c.bytes_per_line, row.data(), c.width), c.lasted);
  }
}

// The first row whose pixels the data runs out in, taking one code at a time: a row lacks data when a
// code or a run's value is missing while the row still needs pixels; height when none does. Once the data
// is used up in a row's spare bytes, the next row (if any) needs data it cannot have.
uint32_t plain_first_short_row(const Bytes& data, uint16_t width, uint32_t height, uint16_t bytes_per_line) {
  // Carries over from row to row: each row starts at the code after the one that completed the row
  // before.
  size_t at = 0;
  for (uint32_t r = 0; r < height; r++) {
    // Starting again from 0 discards the part of a run beyond bytes_per_line, as the decoder must.
    // With bytes_per_line 0 the inner loop never runs, so no row is short and the result is
    // height.
    uint32_t produced = 0;
    while (produced < bytes_per_line) {
      // A run marker that is the last byte counts as the end too, since its value is missing. The
      // size comparison comes first so that data[at] is read only inside the data.
      bool ends = at == data.size() || (data[at] >= 0xC0 && at + 1 == data.size());
      // With width 3, height 2, bytes_per_line 4 and 7 plain codes, the data ends in row 1 after 3
      // pixels. That row is complete, so the answer would be row 2; min keeps it at height, which
      // means that no row is short.
      if (ends) return produced < width ? r : std::min(r + 1, height);
      uint8_t code = data[at++];
      if (code < 0xC0) {
        produced += 1;
        continue;
      }
      // Steps over the run's value, which the check above has shown to exist. A count of 0 still
      // uses both bytes but adds no pixels.
      at++;
      produced += code & 0x3F;
    }
  }
  return height;
}

// Checks the reader against two simpler models on the same bytes: plain_decode_pcx_lines for the
// pixels and plain_first_short_row for the row where the data ran out.
TEST(PcxDecodeLine, AgreesWithCodeByCodeDecodingOnRandomData) {
  // The fixed seed makes each run of the test draw the same trials, so a failing trial number can
  // be reproduced.
  std::mt19937 random(99);
  for (int trial = 0; trial < 300; trial++) {
    uint16_t width = static_cast<uint16_t>(1 + random() % 400);
    uint32_t height = 1 + random() % 6;
    // Every third trial takes any value from 0 to 499, often far from width; the others add 0 to 2
    // spare bytes, as in ordinary pictures.
    uint16_t bytes_per_line = static_cast<uint16_t>(trial % 3 == 0 ? random() % 500 : width + random() % 3);
    // Codes biased per trial from all plain pixels to all runs, with C0 and long runs among them.
    int run_share = static_cast<int>(random() % 101);
    Bytes data;
    // Up to 49 bytes more than a picture of plain codes needs, so the data may stop inside a row
    // or outlast the picture. The added 50 also keeps the divisor above zero when bytes_per_line
    // is 0.
    size_t length = random() % (static_cast<size_t>(bytes_per_line) * height + 50);
    while (data.size() < length) {
      // The draw is 0 to 99, so a share of 0 gives no runs and a share of 100 gives nothing else.
      if (static_cast<int>(random() % 100) < run_share) {
        data.push_back(static_cast<uint8_t>(0xC0 | random() % 64));
        data.push_back(static_cast<uint8_t>(random()));
      } else {
        // Plain codes stop at BF, because a byte from C0 up would be read as a run marker and take
        // the next byte as its value.
        data.push_back(static_cast<uint8_t>(random() % 0xC0));
      }
    }
    if (trial % 5 == 0 && !data.empty()) data.pop_back();  // sometimes end on a marker
    SCOPED_TRACE("trial " + std::to_string(trial) + ": width " + std::to_string(width) + ", bytes_per_line " +
                 std::to_string(bytes_per_line) + ", " + std::to_string(data.size()) + " bytes");
    Bytes file = make_pcx(width, static_cast<uint16_t>(height), bytes_per_line, data);
    PcxFindings findings = {};
    IndexedImage image = read_pcx_memory(file.data(), file.size(), nullptr, &findings);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + static_cast<size_t>(width) * height),
              plain_decode_pcx_lines(data.data(), data.size(), width, height, bytes_per_line));
    EXPECT_EQ(findings.first_short_row, plain_first_short_row(data, width, height, bytes_per_line));
    free_indexed_image(&image);
  }
}

TEST(PcxDecodeLine, ReadsAFileThroughItsBuffer) {
  // More than one buffer's worth of literal codes, so refills happen inside lines.
  const uint16_t width = 1001;
  const uint32_t height = 150;
  Bytes indices(static_cast<size_t>(width) * height);
  // Neighbouring pixels always differ, so a byte lost or repeated at a refill shows up. The values
  // reach 250, and those from 192 up are stored as two bytes, so lines vary in coded length.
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

// Each byte holds its own offset, so an expected value spells out where its field lies: xmin comes
// from bytes 4 and 5, low byte first, giving 0x0504.
TEST(PcxHeaderFields, TakesLittleEndianFieldsAtTheirOffsets) {
  uint8_t block[PCX_HEADER_SIZE] = {};
  for (uint32_t i = 0; i < PCX_HEADER_SIZE; i++) block[i] = static_cast<uint8_t>(i);
  PcxHeader header = parse_pcx_header(block);
  EXPECT_EQ(header.xmin, 0x0504);
  EXPECT_EQ(header.ymin, 0x0706);
  EXPECT_EQ(header.xmax, 0x0908);
  EXPECT_EQ(header.ymax, 0x0B0A);
  EXPECT_EQ(header.bytes_per_line, 0x4342);
  EXPECT_EQ(header.manufacturer, 0x00);
  EXPECT_EQ(header.encoding, 0x02);
  EXPECT_EQ(header.bits_per_pixel, 0x03);
  EXPECT_EQ(header.planes, 0x41);
}

// The size is high - low + 1, cut to 16 bits. Edges 0..65535 give 65536, which wraps to 0, and
// 65535..0 give -65534, which wraps to 2.
TEST(PcxHeaderFields, SizesAreEdgeDifferencesInSixteenBits) {
  struct SizeCase {
    uint16_t low, high, size;
  };
  const SizeCase cases[] = {
      {0, 0, 1}, {10, 19, 10}, {5, 4, 0}, {0, 65535, 0}, {1, 65535, 65535}, {65535, 0, 2},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
    PcxHeader header = {};
    header.xmin = header.ymin = c.low;
    header.xmax = header.ymax = c.high;
    EXPECT_EQ(pcx_width(&header), c.size);
    EXPECT_EQ(pcx_height(&header), c.size);
  }
}

TEST(ReadPcx, ReadsAPictureAndIgnoresItsPalette) {
  // Holds values on both sides of 192, so plain codes and one-pixel runs both occur, and the odd
  // width of 3 adds a padding byte to each line.
  const Bytes indices = {0, 255, 192, 7, 200, 1};
  Bytes file = encode_pcx_picture(indices, 3, 2);
  // Changing the palette at the end must not change the image.
  Bytes other = file;
  // The palette is the last 256 x 3 = 768 bytes. XOR with a nonzero value changes every one of
  // them.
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
  // Built as 1 x 1 but with data for two lines of two bytes; the edges set below turn it into 2 x
  // 2. Only their low bytes are written, as the high ones are already 0.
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
  // Twenty bytes keep the edges, which end at byte 11, and lose bytes_per_line at bytes 66 and 67.
  cut.resize(20);
  IndexedImage image = read_pcx_memory(cut.data(), cut.size(), nullptr);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(Bytes(image.pixels, image.pixels + 6), Bytes(6, 255));
  free_indexed_image(&image);
}

// The limit is 4096 x 4096 = 16,777,216 pixels; 4097 x 4096 is 4096 more. A refusal leaves pixels
// null and carries the width and height, which the refusal text prints.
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
    // Since bytes_per_line equals width, the 72 plain codes become the first 72 pixels: 24 whole
    // rows at width 3, or just the start of row 0 in the wide pictures.
    Bytes file = make_pcx(c.width, c.height, c.width, Bytes(72, 0x11));
    IndexedImage image = read_pcx_memory(file.data(), file.size(), nullptr);
    ASSERT_NE(image.pixels, nullptr);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    size_t count = static_cast<size_t>(c.width) * c.height;
    size_t eleven = std::count(image.pixels, image.pixels + count, 0x11);
    size_t transparent = std::count(image.pixels, image.pixels + count, 0xFF);
    EXPECT_EQ(eleven, std::min<size_t>(72, count));
    // Together the two counts must cover the picture, so no pixel may hold a third value such as
    // uninitialised memory.
    EXPECT_EQ(eleven + transparent, count);
    EXPECT_EQ(image.pixels[count - 1], 0xFF);
    free_indexed_image(&image);
  }
}

// The findings are reset even when the file cannot be opened, so a caller may reuse a structure
// without seeing an earlier picture's header.
TEST(ReadPcx, MissingFileCannotBeOpened) {
  Refusal refusal = {};
  PcxFindings findings = {};
  findings.header_read = true;  // must be replaced
  IndexedImage image = read_pcx("/nonexistent-folder/picture.pcx", &refusal, &findings);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(refusal.kind, REFUSAL_CANNOT_OPEN);
  EXPECT_FALSE(findings.header_read);
}

// The bytes of s, without a terminating zero.
Bytes text_bytes(const char* s, size_t size) { return Bytes(s, s + size); }

// A whole 2 x 2 PCX picture whose first bytes are start's; the right and bottom edges follow whatever
// left and top edges start gives, so that the picture stays 2 x 2.
Bytes starting_with(const Bytes& start) {
  Bytes file = make_pcx(2, 2, 2, {0x01, 0x02, 0x03, 0x04});
  std::copy(start.begin(), start.end(), file.begin());
  // Bytes 4 to 7 may belong to the signature. PNG puts 0D 0A at 4, so xmin is 0x0A0D and xmax must
  // become 0x0A0E to keep width 2. The cast lets 65535 wrap to 0, which still measures 2.
  write_u16_le(file.data() + 8, static_cast<uint16_t>(read_u16_le(file.data() + 4) + 1));
  write_u16_le(file.data() + 10, static_cast<uint16_t>(read_u16_le(file.data() + 6) + 1));
  return file;
}

TEST(ReadPcx, FindingsSayWhatTheFileHeld) {
  struct FindingsCase {
    const char* name;
    Bytes file;
    uint32_t header_bytes;
    ForeignFormat foreign;
    // Counted from 0, and equal to the height when no row ran short.
    uint32_t first_short_row;
    RefusalKind refusal;
  };
  Bytes too_large = make_pcx(4097, 4096, 2, {});
  // Changes only bytes 0 and 1, so the edges still claim 4097 x 4096 pixels and the picture is
  // refused. Its first_short_row is then the height, 4096.
  too_large[0] = 'B', too_large[1] = 'M';
  Bytes header_of_20 = make_pcx(3, 2, 4, {});
  header_of_20.resize(20);
  const FindingsCase cases[] = {
      {"whole picture", make_pcx(2, 2, 2, {0x01, 0x02, 0x03, 0x04}), 128, FOREIGN_NONE, 2, REFUSAL_NONE},
      {"cut inside row 1", make_pcx(2, 3, 2, {0x01, 0x02, 0x03}), 128, FOREIGN_NONE, 1, REFUSAL_NONE},
      {"cut right after the header", make_pcx(2, 3, 2, {}), 128, FOREIGN_NONE, 0, REFUSAL_NONE},
      {"cut in the last row's spare byte", make_pcx(3, 2, 4, {1, 2, 3, 4, 5, 6, 7}), 128, FOREIGN_NONE, 2,
       REFUSAL_NONE},
      {"header of 20 bytes", header_of_20, 20, FOREIGN_NONE, 2, REFUSAL_NONE},  // bytes_per_line 0: no data
      {"empty file", {}, 0, FOREIGN_NONE, 1, REFUSAL_NONE},
      {"PNG", starting_with(text_bytes("\x89PNG\r\n\x1a\n", 8)), 128, FOREIGN_PNG, 2, REFUSAL_NONE},
      {"PNG signature less its last byte", starting_with(text_bytes("\x89PNG\r\n\x1a", 7)), 128, FOREIGN_NONE,
       2, REFUSAL_NONE},
      {"GIF87a", starting_with(text_bytes("GIF87a", 6)), 128, FOREIGN_GIF, 2, REFUSAL_NONE},
      {"GIF89a", starting_with(text_bytes("GIF89a", 6)), 128, FOREIGN_GIF, 2, REFUSAL_NONE},
      {"GIF88a is none", starting_with(text_bytes("GIF88a", 6)), 128, FOREIGN_NONE, 2, REFUSAL_NONE},
      {"JPEG", starting_with(text_bytes("\xff\xd8\xff", 3)), 128, FOREIGN_JPEG, 2, REFUSAL_NONE},
      {"BMP", starting_with(text_bytes("BM", 2)), 128, FOREIGN_BMP, 2, REFUSAL_NONE},
      {"BMP's signature alone", text_bytes("BM", 2), 2, FOREIGN_BMP, 1, REFUSAL_NONE},
      {"a refused picture keeps its header's findings", too_large, 128, FOREIGN_BMP, 4096, REFUSAL_TOO_LARGE},
  };
  for (const FindingsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Refusal refusal = {};
    PcxFindings findings = {};
    findings.first_short_row = 12345;  // must be replaced
    IndexedImage image = read_pcx_memory(c.file.data(), c.file.size(), &refusal, &findings);
    EXPECT_EQ(refusal.kind, c.refusal);
    EXPECT_TRUE(findings.header_read);
    EXPECT_EQ(findings.header_bytes, c.header_bytes);
    EXPECT_EQ(findings.foreign, c.foreign);
    EXPECT_EQ(findings.first_short_row, c.first_short_row);
    // The refused case gets here with null pixels, so free_indexed_image has to accept an image
    // that holds none.
    free_indexed_image(&image);
  }
}

TEST(ReadPcx, FindingsGiveTheHeaderAsRead) {
  Bytes file = make_pcx(2, 2, 2, {0x01, 0x02, 0x03, 0x04});
  // Values at odds with the 8-bit one-plane picture that follows. The reader reports them in
  // findings.header without refusing the file, so acting on them is up to the caller.
  file[0] = 11, file[2] = 0, file[3] = 1, file[65] = 4;
  PcxFindings findings = {};
  IndexedImage image = read_pcx_memory(file.data(), file.size(), nullptr, &findings);
  ASSERT_NE(image.pixels, nullptr);
  EXPECT_EQ(Bytes(image.pixels, image.pixels + 4), (Bytes{1, 2, 3, 4}));  // decoded the same whatever it says
  EXPECT_EQ(findings.header.manufacturer, 11);
  EXPECT_EQ(findings.header.encoding, 0);
  EXPECT_EQ(findings.header.bits_per_pixel, 1);
  EXPECT_EQ(findings.header.planes, 4);
  EXPECT_EQ(findings.header.bytes_per_line, 2);
  free_indexed_image(&image);
}

}  // namespace
