// The RGBA picture reader and fitter, in process: PNG of every kind written here with libpng's own
// writer, JPEG, GIF, PCX and BMP pictures saved by Pillow (fixtures/rgba, made by make_rgba_fixtures.sh),
// files it refuses and why, and pictures fitted to cover a size.
#include "skipsprite/rgba_pictures.h"

#include "converter/pcx_reader.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const std::string FIXTURES = std::string(FIXTURE_DIR) + "/rgba/";

Bytes read_bytes(const std::string& path) {
  Bytes bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  uint8_t block[4096];
  size_t count;
  while ((count = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + count);
  std::fclose(file);
  return bytes;
}

std::string write_temporary(const std::string& name, const Bytes& bytes) {
  const std::string path = testing::TempDir() + "rgba_pictures_" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file != nullptr) {
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  return path;
}

// What read_rgba_picture gave for a file.
struct ReadResult {
  bool ok;
  RgbaPicture picture;
  std::string reason;
};

ReadResult read_picture(const std::string& path) {
  ReadResult result;
  char reason[RGBA_REASON_CAPACITY];
  result.ok = read_rgba_picture(path.c_str(), &result.picture, reason, sizeof reason);
  result.reason = reason;
  return result;
}

Bytes pixels_of(const RgbaPicture& picture) {
  return Bytes(picture.rgba, picture.rgba + 4 * static_cast<size_t>(picture.width) * picture.height);
}

// Where two RGBA blocks first differ by more than tolerance in a channel, as text; "" when they agree.
// With colour_of_see_through false, only alpha is compared where the expected pixel is see-through.
std::string first_difference(const Bytes& got, const Bytes& expected, uint32_t width, int tolerance,
                             bool colour_of_see_through) {
  if (got.size() != expected.size())
    return "sizes " + std::to_string(got.size()) + " and " + std::to_string(expected.size());
  for (size_t i = 0; i < got.size(); ++i) {
    if (!colour_of_see_through && i % 4 != 3 && expected[i - i % 4 + 3] == 0) continue;
    if (std::abs(static_cast<int>(got[i]) - static_cast<int>(expected[i])) > tolerance) {
      const size_t pixel = i / 4;
      return "pixel (" + std::to_string(pixel % width) + ", " + std::to_string(pixel / width) + ") channel " +
             std::to_string(i % 4) + ": " + std::to_string(got[i]) + ", expected " + std::to_string(expected[i]);
    }
  }
  return "";
}

// ---- PNG of every kind, written with libpng's full writer.

struct PngKind {
  const char* name;
  int colour_type;  // PNG_COLOR_TYPE_...
  int depth;
  bool interlaced;
  int trns_entries;  // palette: tRNS entries; grey and RGB: 1 for a tRNS colour
  bool gamma_chunk;  // a gAMA chunk of 1.0 (100000), which must change no colour
};

constexpr uint32_t KIND_WIDTH = 13;
constexpr uint32_t KIND_HEIGHT = 9;

int channels_of(int colour_type) {
  switch (colour_type) {
    case PNG_COLOR_TYPE_GRAY: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    default: return 1;  // palette
  }
}

// Sample c of pixel (x, y), spread over the depth's whole range.
uint32_t sample(const PngKind& kind, uint32_t x, uint32_t y, int c) {
  const uint32_t top = (1u << kind.depth) - 1;
  if (kind.colour_type == PNG_COLOR_TYPE_PALETTE) return (x * 5 + y * 3 + x * y) % (kind.depth == 8 ? 200 : top + 1);
  if (kind.depth == 16) return (x * 7919 + y * 10477 + c * 15485 + 100) % 65536;
  return (x * 37 + y * 91 + c * 53 + x * y) % (top + 1);
}

// An 8-bit channel value from a sample of the depth: the nearest.
uint8_t to_8_bits(uint32_t value, int depth) {
  const uint32_t top = (1u << depth) - 1;
  return static_cast<uint8_t>((value * 255 + top / 2) / top);
}

uint8_t palette_channel(uint32_t i, int c) { return static_cast<uint8_t>((i * 40 + c * 77 + 9) % 256); }
uint8_t palette_alpha(uint32_t i) { return static_cast<uint8_t>((i * 67 + 3) % 256); }

// The colour that the tRNS chunk of a grey or RGB picture makes see-through: pixel (1, 0)'s.
uint32_t trns_sample(const PngKind& kind, int c) { return sample(kind, 1, 0, c); }

Bytes png_expected(const PngKind& kind) {
  Bytes rgba;
  const int channels = channels_of(kind.colour_type);
  for (uint32_t y = 0; y < KIND_HEIGHT; ++y) {
    for (uint32_t x = 0; x < KIND_WIDTH; ++x) {
      if (kind.colour_type == PNG_COLOR_TYPE_PALETTE) {
        const uint32_t i = sample(kind, x, y, 0);
        for (int c = 0; c < 3; ++c) rgba.push_back(palette_channel(i, c));
        rgba.push_back(static_cast<int>(i) < kind.trns_entries ? palette_alpha(i) : 255);
        continue;
      }
      const bool grey = channels <= 2;
      for (int c = 0; c < 3; ++c) rgba.push_back(to_8_bits(sample(kind, x, y, grey ? 0 : c), kind.depth));
      uint8_t alpha = 255;
      if (channels == 2 || channels == 4) alpha = to_8_bits(sample(kind, x, y, channels - 1), kind.depth);
      bool is_trns = kind.trns_entries > 0;
      for (int c = 0; c < channels && is_trns; ++c) is_trns = sample(kind, x, y, c) == trns_sample(kind, c);
      rgba.push_back(is_trns ? 0 : alpha);
    }
  }
  return rgba;
}

void append_to_bytes(png_structp png, png_bytep data, size_t length) {
  Bytes* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

Bytes write_png_kind(const PngKind& kind) {
  Bytes file;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &file, append_to_bytes, flush_nothing);
  png_set_IHDR(png, info, KIND_WIDTH, KIND_HEIGHT, kind.depth, kind.colour_type,
               kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const int channels = channels_of(kind.colour_type);
  png_color palette[256];
  png_byte trns[256];
  if (kind.colour_type == PNG_COLOR_TYPE_PALETTE) {
    const int entries = kind.depth == 8 ? 200 : 1 << kind.depth;
    for (int i = 0; i < entries; ++i) {
      palette[i] = {palette_channel(i, 0), palette_channel(i, 1), palette_channel(i, 2)};
      trns[i] = palette_alpha(i);
    }
    png_set_PLTE(png, info, palette, entries);
    if (kind.trns_entries > 0) png_set_tRNS(png, info, trns, kind.trns_entries, nullptr);
  } else if (kind.trns_entries > 0) {
    png_color_16 colour = {};
    colour.gray = static_cast<png_uint_16>(trns_sample(kind, 0));
    colour.red = static_cast<png_uint_16>(trns_sample(kind, 0));
    colour.green = static_cast<png_uint_16>(trns_sample(kind, 1));
    colour.blue = static_cast<png_uint_16>(trns_sample(kind, 2));
    png_set_tRNS(png, info, nullptr, 0, &colour);
  }
  if (kind.gamma_chunk) png_set_gAMA_fixed(png, info, 100000);
  png_write_info(png, info);
  // Rows packed as the file stores them: samples of under 8 bits from the high bit down, 16 bits big-endian.
  const size_t row_bytes = (static_cast<size_t>(KIND_WIDTH) * channels * kind.depth + 7) / 8;
  std::vector<Bytes> rows(KIND_HEIGHT, Bytes(row_bytes, 0));
  std::vector<png_bytep> pointers;
  for (uint32_t y = 0; y < KIND_HEIGHT; ++y) {
    size_t bit = 0;
    for (uint32_t x = 0; x < KIND_WIDTH; ++x) {
      for (int c = 0; c < channels; ++c, bit += kind.depth) {
        const uint32_t value = sample(kind, x, y, c);
        if (kind.depth == 16) {
          rows[y][bit / 8] = static_cast<uint8_t>(value >> 8);
          rows[y][bit / 8 + 1] = static_cast<uint8_t>(value);
        } else {
          rows[y][bit / 8] |= static_cast<uint8_t>(value << (8 - kind.depth - bit % 8));
        }
      }
    }
    pointers.push_back(rows[y].data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return file;
}

const PngKind PNG_KINDS[] = {
    {"palette_1_bit_trns", PNG_COLOR_TYPE_PALETTE, 1, false, 2, false},
    {"palette_2_bits_trns", PNG_COLOR_TYPE_PALETTE, 2, false, 3, false},
    {"palette_4_bits_trns", PNG_COLOR_TYPE_PALETTE, 4, false, 16, false},
    {"palette_4_bits_interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, 9, false},
    {"palette_8_bits_150_trns", PNG_COLOR_TYPE_PALETTE, 8, false, 150, false},
    {"palette_8_bits_no_trns", PNG_COLOR_TYPE_PALETTE, 8, false, 0, false},
    {"grey_1_bit", PNG_COLOR_TYPE_GRAY, 1, false, 0, false},
    {"grey_2_bits", PNG_COLOR_TYPE_GRAY, 2, false, 0, false},
    {"grey_4_bits", PNG_COLOR_TYPE_GRAY, 4, false, 0, false},
    {"grey_8_bits", PNG_COLOR_TYPE_GRAY, 8, false, 0, false},
    {"grey_8_bits_trns", PNG_COLOR_TYPE_GRAY, 8, false, 1, false},
    {"grey_16_bits", PNG_COLOR_TYPE_GRAY, 16, false, 0, false},
    {"grey_alpha_8_bits", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, 0, false},
    {"grey_alpha_16_bits", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, 0, false},
    {"rgb_8_bits", PNG_COLOR_TYPE_RGB, 8, false, 0, false},
    {"rgb_8_bits_trns", PNG_COLOR_TYPE_RGB, 8, false, 1, false},
    {"rgb_8_bits_gamma_1", PNG_COLOR_TYPE_RGB, 8, false, 0, true},
    {"rgb_16_bits_interlaced", PNG_COLOR_TYPE_RGB, 16, true, 0, false},
    {"rgba_8_bits", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, 0, false},
    {"rgba_8_bits_interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, 0, true},
    {"rgba_16_bits", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, 0, false},
};

void PrintTo(const PngKind& kind, std::ostream* out) { *out << kind.name; }

class PngKinds : public testing::TestWithParam<PngKind> {};

TEST_P(PngKinds, ReadAsStoredInRgba) {
  const PngKind& kind = GetParam();
  const ReadResult result = read_picture(write_temporary(std::string(kind.name) + ".png", write_png_kind(kind)));
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.picture.width, KIND_WIDTH);
  EXPECT_EQ(result.picture.height, KIND_HEIGHT);
  EXPECT_EQ(first_difference(pixels_of(result.picture), png_expected(kind), KIND_WIDTH, 0, true), "");
  RgbaPicture picture = result.picture;
  free_rgba_picture(&picture);
}

INSTANTIATE_TEST_SUITE_P(Every, PngKinds, testing::ValuesIn(PNG_KINDS),
                         [](const testing::TestParamInfo<PngKind>& info) { return std::string(info.param.name); });

// ---- The other formats, saved by Pillow beside the pixels they were made from.

struct FixtureKind {
  const char* file;
  const char* expected;  // the .rgba file
  uint32_t width;
  uint32_t height;
  int tolerance;               // JPEG is lossy: near is enough
  bool colour_of_see_through;  // whether see-through pixels keep their palette colour too
};

const FixtureKind FIXTURE_KINDS[] = {
    {"pillow_p8_11x5.pcx", "pillow_p8_11x5.rgba", 11, 5, 0, true},
    {"pillow_trns3_9x4.gif", "pillow_trns3_9x4.rgba", 9, 4, 0, false},
    {"pillow_interlaced_20x18.gif", "pillow_interlaced_20x18.rgba", 20, 18, 0, false},
    {"pillow_two_frames_8x6.gif", "pillow_two_frames_8x6.rgba", 8, 6, 0, false},
    {"pillow_rgb_24x16.jpg", "pillow_rgb_24x16.rgba", 24, 16, 6, true},
    {"pillow_grey_16x8.jpg", "pillow_grey_16x8.rgba", 16, 8, 6, true},
};

void PrintTo(const FixtureKind& kind, std::ostream* out) { *out << kind.file; }

class FixtureKinds : public testing::TestWithParam<FixtureKind> {};

TEST_P(FixtureKinds, ReadAsSaved) {
  const FixtureKind& kind = GetParam();
  const ReadResult result = read_picture(FIXTURES + kind.file);
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.picture.width, kind.width);
  EXPECT_EQ(result.picture.height, kind.height);
  const Bytes expected = read_bytes(FIXTURES + kind.expected);
  EXPECT_EQ(first_difference(pixels_of(result.picture), expected, kind.width, kind.tolerance,
                             kind.colour_of_see_through), "");
  RgbaPicture picture = result.picture;
  free_rgba_picture(&picture);
}

INSTANTIATE_TEST_SUITE_P(Pillow, FixtureKinds, testing::ValuesIn(FIXTURE_KINDS),
                         [](const testing::TestParamInfo<FixtureKind>& info) {
                           std::string name = info.param.file;
                           for (char& c : name)
                             if (c == '.') c = '_';
                           return name;
                         });

// ---- Refusals, each with its reason and no picture.

// A PNG chunk: length, type, data and its CRC.
void append_chunk(Bytes* file, const char* type, const Bytes& data) {
  const uint32_t length = static_cast<uint32_t>(data.size());
  for (int shift = 24; shift >= 0; shift -= 8) file->push_back(static_cast<uint8_t>(length >> shift));
  Bytes typed(type, type + 4);
  typed.insert(typed.end(), data.begin(), data.end());
  file->insert(file->end(), typed.begin(), typed.end());
  const uint32_t crc = static_cast<uint32_t>(crc32(0, typed.data(), static_cast<uInt>(typed.size())));
  for (int shift = 24; shift >= 0; shift -= 8) file->push_back(static_cast<uint8_t>(crc >> shift));
}

// The header of an 8-bit grey PNG of width x height, an empty data chunk and the end: the size alone.
Bytes png_header_only(uint32_t width, uint32_t height) {
  Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  for (uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>(value >> shift));
  header.insert(header.end(), {8, 0, 0, 0, 0});
  append_chunk(&file, "IHDR", header);
  append_chunk(&file, "IDAT", {});
  append_chunk(&file, "IEND", {});
  return file;
}

// A GIF's screen and first image descriptor of width x height, with a 2-colour table and no pixel data.
Bytes gif_header_only(uint16_t width, uint16_t height) {
  Bytes file = {'G', 'I', 'F', '8', '9', 'a'};
  const uint8_t w0 = static_cast<uint8_t>(width), w1 = static_cast<uint8_t>(width >> 8);
  const uint8_t h0 = static_cast<uint8_t>(height), h1 = static_cast<uint8_t>(height >> 8);
  file.insert(file.end(), {w0, w1, h0, h1, 0x80, 0, 0, 0, 0, 0, 255, 255, 255});
  file.insert(file.end(), {',', 0, 0, 0, 0, w0, w1, h0, h1, 0, 2, 0, ';'});
  return file;
}

Bytes cut(Bytes bytes, size_t keep) {
  bytes.resize(keep);
  return bytes;
}

// A PNG's bytes with its signature's second byte damaged.
Bytes damage_signature(Bytes bytes) {
  bytes[1] = 'Q';
  return bytes;
}

// Each refusal says why in one line; only a command that converts the file names it, as it is and as the
// PNG to make beside it.
TEST(RgbaRefusals, EachSaysWhyInOneLine) {
  const Bytes png = write_png_kind(PNG_KINDS[14]);
  const Bytes jpeg = read_bytes(FIXTURES + "pillow_rgb_24x16.jpg");
  const Bytes pcx = read_bytes(FIXTURES + "pillow_p8_11x5.pcx");
  ASSERT_FALSE(png.empty() || jpeg.empty() || pcx.empty());
  struct Case {
    const char* name;
    Bytes bytes;
    std::vector<std::string> reason_holds;  // "NAME" stands for the file's path, "STEM" for it without ".bin"
  };
  const Case cases[] = {
      {"bmp", read_bytes(FIXTURES + "pillow_rgb_6x4.bmp"), {"a BMP picture", "`convert NAME PNG32:STEM.png`"}},
      {"pcx_24_bits", read_bytes(FIXTURES + "pillow_rgb_6x4.pcx"),
       {"3 planes of 8 bits (a 24-bit picture)", "not one plane of 8 bits", "`convert NAME PNG32:STEM.png`"}},
      {"pcx_without_palette", cut(pcx, pcx.size() - 769), {"without the palette at its end"}},
      {"png_cut_short", cut(png, png.size() / 2), {"not a readable PNG: cut short: the file ends before the picture does"}},
      {"png_too_large", png_header_only(5000, 4000), {"5000 x 4000 pixels is too large (at most 16,777,216 in all)"}},
      {"png_past_the_cap_in_one_row", png_header_only(16777217, 1), {"16777217 x 1 pixels is too large"}},
      {"png_no_pixels", png_header_only(0, 7), {"not a readable PNG"}},
      {"png_damaged_signature", damage_signature(png), {"a PNG whose signature (its first 8 bytes) is damaged"}},
      {"gif_too_large", gif_header_only(5000, 4000), {"5000 x 4000 pixels is too large (at most 16,777,216 in all)"}},
      {"gif_cut_short", cut(read_bytes(FIXTURES + "pillow_interlaced_20x18.gif"), 900),
       {"not a readable GIF: cut short: the file ends before the picture does"}},
      {"jpeg_cut_short", cut(jpeg, jpeg.size() / 2), {"not a readable JPEG: cut short: the file ends before the picture does"}},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, {"not a PNG, PCX, JPEG or GIF picture", "`convert NAME PNG32:STEM.png`"}},
      {"empty", Bytes{}, {"an empty file, no picture"}},
  };
  for (const Case& c : cases) {
    const std::string path = write_temporary(std::string("refused_") + c.name + ".bin", c.bytes);
    const std::string stem = path.substr(0, path.size() - 4);
    const ReadResult result = read_picture(path);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_EQ(result.picture.rgba, nullptr) << c.name;
    EXPECT_EQ(result.picture.width, 0u) << c.name;
    bool names_file = false;
    for (std::string part : c.reason_holds) {
      for (const auto& [word, value] : {std::pair<std::string, std::string>{"NAME", path}, {"STEM", stem}}) {
        const size_t at = part.find(word);
        if (at == std::string::npos) continue;
        part.replace(at, word.size(), value);
        names_file = true;
      }
      EXPECT_NE(result.reason.find(part), std::string::npos) << c.name << ": " << result.reason;
    }
    if (!names_file) {
      EXPECT_EQ(result.reason.find("refused_"), std::string::npos) << c.name << ": " << result.reason;
    }
    EXPECT_EQ(result.reason.find('\n'), std::string::npos) << c.name << ": " << result.reason;
  }
}

// The pixel cap is the one limit on a PNG's size: a picture of 16,777,216 pixels in one row is read.
TEST(RgbaPictures, PngOfTheCapInOneRowIsRead) {
  // An 8-bit grey PNG of MAX_PICTURE_PIXELS x 1, its one row of zeros compressed by zlib.
  const uint32_t width = MAX_PICTURE_PIXELS;
  Bytes file = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes header;
  for (uint32_t value : {width, 1u})
    for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>(value >> shift));
  header.insert(header.end(), {8, 0, 0, 0, 0});
  append_chunk(&file, "IHDR", header);
  const Bytes row(width + 1, 0);
  uLongf packed_size = compressBound(static_cast<uLong>(row.size()));
  Bytes packed(packed_size);
  ASSERT_EQ(compress(packed.data(), &packed_size, row.data(), static_cast<uLong>(row.size())), Z_OK);
  packed.resize(packed_size);
  append_chunk(&file, "IDAT", packed);
  append_chunk(&file, "IEND", {});
  const ReadResult result = read_picture(write_temporary("cap_in_one_row.png", file));
  ASSERT_TRUE(result.ok) << result.reason;
  EXPECT_EQ(result.picture.width, width);
  EXPECT_EQ(result.picture.height, 1u);
  RgbaPicture picture = result.picture;
  free_rgba_picture(&picture);
}

TEST(RgbaRefusals, FilesThatCannotBeRead) {
  EXPECT_EQ(read_picture(testing::TempDir() + "rgba_pictures_no_such_file").reason,
            "cannot open: No such file or directory");
  EXPECT_EQ(read_picture(testing::TempDir()).reason, "is a folder");
}

// ---- Fitting to cover a size.

RgbaPicture make_picture(uint32_t width, uint32_t height) {
  RgbaPicture picture = {width, height, static_cast<uint8_t*>(std::malloc(4 * static_cast<size_t>(width) * height))};
  return picture;
}

void set_pixel(RgbaPicture* picture, uint32_t x, uint32_t y, const uint8_t rgba[4]) {
  std::memcpy(picture->rgba + 4 * (static_cast<size_t>(y) * picture->width + x), rgba, 4);
}

const uint8_t* pixel_at(const RgbaPicture& picture, uint32_t x, uint32_t y) {
  return picture.rgba + 4 * (static_cast<size_t>(y) * picture.width + x);
}

std::string rgba_text(const uint8_t* p) {
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," + std::to_string(p[3]);
}

RgbaPicture fit(const RgbaPicture& picture, uint32_t width, uint32_t height) {
  RgbaPicture fitted;
  EXPECT_TRUE(fit_rgba_picture(&picture, width, height, &fitted));
  EXPECT_EQ(fitted.width, width);
  EXPECT_EQ(fitted.height, height);
  return fitted;
}

// The first pixel of columns x_from to x_to - 1, in any row, that is not `rgba`, as "x, y: r,g,b,a"; "" when
// there is none.
std::string first_pixel_not(const RgbaPicture& picture, uint32_t x_from, uint32_t x_to, const uint8_t rgba[4]) {
  for (uint32_t y = 0; y < picture.height; ++y)
    for (uint32_t x = x_from; x < x_to; ++x)
      if (rgba_text(pixel_at(picture, x, y)) != rgba_text(rgba))
        return std::to_string(x) + ", " + std::to_string(y) + ": " + rgba_text(pixel_at(picture, x, y));
  return "";
}

TEST(FitRgbaPicture, HalfSizeQuadrantsStayFlat) {
  const uint8_t quadrants[4][4] = {{200, 30, 40, 255}, {10, 220, 90, 255}, {5, 6, 250, 255}, {255, 255, 0, 255}};
  RgbaPicture picture = make_picture(640, 400);
  for (uint32_t y = 0; y < 400; ++y)
    for (uint32_t x = 0; x < 640; ++x) set_pixel(&picture, x, y, quadrants[(y >= 200) * 2 + (x >= 320)]);
  RgbaPicture fitted = fit(picture, 320, 200);
  for (uint32_t y = 0; y < 200; ++y)
    for (uint32_t x = 0; x < 320; ++x)
      ASSERT_EQ(rgba_text(pixel_at(fitted, x, y)), rgba_text(quadrants[(y >= 100) * 2 + (x >= 160)]))
          << x << ", " << y;
  free_rgba_picture(&fitted);
  free_rgba_picture(&picture);
}

TEST(FitRgbaPicture, ShrinkingAveragesTheArea) {
  // Columns alternate two colours: every pixel of half the size is their mean, not one of them.
  RgbaPicture picture = make_picture(640, 400);
  const uint8_t dark[4] = {0, 100, 20, 255}, light[4] = {200, 50, 220, 255};
  for (uint32_t y = 0; y < 400; ++y)
    for (uint32_t x = 0; x < 640; ++x) set_pixel(&picture, x, y, x % 2 ? light : dark);
  RgbaPicture fitted = fit(picture, 320, 200);
  const uint8_t mean[4] = {100, 75, 120, 255};
  EXPECT_EQ(first_pixel_not(fitted, 0, 320, mean), "");
  free_rgba_picture(&fitted);
  free_rgba_picture(&picture);
}

TEST(FitRgbaPicture, ColoursAreWeightedByAlpha) {
  // One opaque red pixel among three see-through green ones: the colour is red, a quarter seen.
  RgbaPicture picture = make_picture(2, 2);
  const uint8_t red[4] = {255, 0, 0, 255}, clear_green[4] = {0, 255, 0, 0};
  set_pixel(&picture, 0, 0, red);
  set_pixel(&picture, 1, 0, clear_green);
  set_pixel(&picture, 0, 1, clear_green);
  set_pixel(&picture, 1, 1, clear_green);
  RgbaPicture fitted = fit(picture, 1, 1);
  EXPECT_EQ(rgba_text(pixel_at(fitted, 0, 0)), "255,0,0,64");
  free_rgba_picture(&fitted);
  free_rgba_picture(&picture);
}

TEST(FitRgbaPicture, FlatPicturesOfAnySizeStayFlat) {
  const uint8_t colour[4] = {17, 34, 251, 255};
  const uint32_t sizes[][2] = {{333, 211}, {1000, 700}, {321, 1000}, {7, 3}, {320, 199}};
  for (const auto& size : sizes) {
    RgbaPicture picture = make_picture(size[0], size[1]);
    for (uint32_t y = 0; y < size[1]; ++y)
      for (uint32_t x = 0; x < size[0]; ++x) set_pixel(&picture, x, y, colour);
    RgbaPicture fitted = fit(picture, 320, 200);
    EXPECT_EQ(first_pixel_not(fitted, 0, 320, colour), "") << size[0] << " x " << size[1];
    free_rgba_picture(&fitted);
    free_rgba_picture(&picture);
  }
}

TEST(FitRgbaPicture, OverflowIsCroppedFromBothSides) {
  // At scale 1 the fitted picture is the source's middle, pixel for pixel; an odd pixel goes from the far side.
  struct Case {
    uint32_t width, height, first_column, first_row;
  };
  const Case cases[] = {{400, 200, 40, 0}, {401, 200, 40, 0}, {320, 260, 0, 30}, {320, 201, 0, 0}};
  for (const Case& c : cases) {
    RgbaPicture picture = make_picture(c.width, c.height);
    for (uint32_t y = 0; y < c.height; ++y) {
      for (uint32_t x = 0; x < c.width; ++x) {
        const uint8_t rgba[4] = {static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y),
                                 static_cast<uint8_t>(255 - y % 7)};
        set_pixel(&picture, x, y, rgba);
      }
    }
    RgbaPicture fitted = fit(picture, 320, 200);
    for (uint32_t y = 0; y < 200; ++y)
      for (uint32_t x = 0; x < 320; ++x)
        ASSERT_EQ(rgba_text(pixel_at(fitted, x, y)), rgba_text(pixel_at(picture, x + c.first_column, y + c.first_row)))
            << c.width << " x " << c.height << " at " << x << ", " << y;
    free_rgba_picture(&fitted);
    free_rgba_picture(&picture);
  }
}

TEST(FitRgbaPicture, SmallPictureIsEnlargedToCover) {
  // 100 x 50 covers 320 x 200 at 4 times: 400 x 200, 40 columns (10 of the source's) cut from each side.
  // Its 10-column red borders are cut away but for the blend at the very edges.
  RgbaPicture picture = make_picture(100, 50);
  const uint8_t red[4] = {250, 0, 0, 255}, green[4] = {0, 200, 0, 255};
  for (uint32_t y = 0; y < 50; ++y)
    for (uint32_t x = 0; x < 100; ++x) set_pixel(&picture, x, y, x < 10 || x >= 90 ? red : green);
  RgbaPicture fitted = fit(picture, 320, 200);
  EXPECT_EQ(first_pixel_not(fitted, 2, 318, green), "");
  for (uint32_t y = 0; y < 200; ++y) {
    for (uint32_t x : {0u, 319u}) {
      EXPECT_GT(pixel_at(fitted, x, y)[0], 0) << x << ", " << y;
      EXPECT_LT(pixel_at(fitted, x, y)[0], 250) << x << ", " << y;
    }
  }
  free_rgba_picture(&fitted);
  free_rgba_picture(&picture);
}

TEST(FitRgbaPicture, PictureOfTheSizeComesBackEqual) {
  // See-through pixels keep their colour bytes too: an equal copy, not a resampling.
  RgbaPicture picture = make_picture(320, 200);
  for (uint32_t y = 0; y < 200; ++y) {
    for (uint32_t x = 0; x < 320; ++x) {
      const uint8_t rgba[4] = {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 3), static_cast<uint8_t>(x ^ y),
                               static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : 255)};
      set_pixel(&picture, x, y, rgba);
    }
  }
  RgbaPicture fitted = fit(picture, 320, 200);
  EXPECT_NE(fitted.rgba, picture.rgba);
  EXPECT_EQ(pixels_of(fitted), pixels_of(picture));
  free_rgba_picture(&fitted);
  free_rgba_picture(&picture);
}

}  // namespace
