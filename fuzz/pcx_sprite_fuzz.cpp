// Fuzz target: any bytes as a PCX picture, read from memory and compared with a plain code-by-code
// decoder, then the whole sprite encoded row by row and checked field by field against the picture.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "converter/pcx_reader.h"
#include "converter/refusal.h"
#include "common/sprite_format.h"
#include "fuzz/fuzz_check.h"

namespace {

// Larger pictures, and lines long enough to decode to more pixels than this in all, are only more
// 255 fill past the data; they are left out to keep executions fast.
constexpr uint32_t FUZZ_PIXEL_CAP = 1u << 16;
constexpr uint64_t FUZZ_DECODED_CAP = 1u << 20;
constexpr int PLAIN_END = -1;  // what the plain decoder's reads give once the bytes are used up

// The plain decoder's place in the input.
struct PlainInput {
  const uint8_t* data;
  size_t size;
  size_t at;
};

// Next byte of the input, or PLAIN_END.
int plain_next(PlainInput* input) {
  if (input->at >= input->size) return PLAIN_END;
  return input->data[input->at++];
}

// 16-bit little-endian header field at `offset`, 0 where the input is too short to hold it.
uint16_t plain_field(const uint8_t* data, size_t size, size_t offset) {
  uint16_t low = offset < size ? data[offset] : 0;
  uint16_t high = offset + 1 < size ? data[offset + 1] : 0;
  return static_cast<uint16_t>(low | high << 8);
}

// Decodes every line code by code: plain codes are one pixel, a marker repeats the next byte
// (code & 63) times, the end of the data is a marker of 63 repeating 255; pixels past the width are
// dropped and a row the line does not fill ends in 255.
std::vector<uint8_t> plain_decode(const uint8_t* data, size_t size, uint16_t width, uint16_t height,
                                  uint16_t bytes_per_line) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, TRANSPARENT_INDEX);
  PlainInput input = {data, size, size < PCX_HEADER_SIZE ? size : PCX_HEADER_SIZE};
  for (uint32_t r = 0; r < height; r++) {
    uint8_t* row = pixels.data() + static_cast<size_t>(r) * width;
    uint32_t produced = 0;
    while (produced < bytes_per_line) {
      int code = plain_next(&input);
      uint32_t count = 1;
      int value = code;
      if (code == PLAIN_END || code >= 0xC0) {
        count = code == PLAIN_END ? 63 : static_cast<uint32_t>(code & 0x3F);
        value = plain_next(&input);
        if (value == PLAIN_END) value = TRANSPARENT_INDEX;
      }
      for (uint32_t i = 0; i < count && produced + i < width; i++) row[produced + i] = static_cast<uint8_t>(value);
      produced += count;
    }
  }
  return pixels;
}

// Runs in a row, counted as the opaque pixels whose left neighbour is transparent or missing.
uint32_t plain_run_count(const uint8_t* row, uint16_t width) {
  uint32_t runs = 0;
  for (uint32_t x = 0; x < width; x++) {
    if (row[x] != TRANSPARENT_INDEX && (x == 0 || row[x - 1] == TRANSPARENT_INDEX)) runs++;
  }
  return runs;
}

// Reads the 16-bit little-endian value at bytes[at], checking that both bytes exist.
uint32_t sprite_u16(const std::vector<uint8_t>& bytes, size_t at) {
  FUZZ_CHECK(at + 2 <= bytes.size());
  return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8);
}

// Walks a written sprite, checking every property a reader relies on, and places its runs into a
// block of 255s; the block must equal the picture and the walk must end on the sprite's last byte.
void check_sprite(const std::vector<uint8_t>& sprite, const IndexedImage* image, uint32_t total_runs,
                  uint32_t opaque_pixels) {
  FUZZ_CHECK(sprite.size() == 2 + static_cast<size_t>(image->height) + 4 * static_cast<size_t>(total_runs) +
                                  opaque_pixels);
  FUZZ_CHECK(sprite_u16(sprite, 0) == image->height);
  std::vector<uint8_t> placed(static_cast<size_t>(image->width) * image->height, TRANSPARENT_INDEX);
  size_t at = 2;
  for (uint32_t r = 0; r < image->height; r++) {
    FUZZ_CHECK(at < sprite.size());
    uint32_t run_count = sprite[at++];
    FUZZ_CHECK(run_count <= static_cast<uint32_t>(MAX_ROW_RUNS));
    uint32_t column = 0;
    for (uint32_t k = 0; k < run_count; k++) {
      uint32_t skip = sprite_u16(sprite, at);
      uint32_t length = sprite_u16(sprite, at + 2);
      at += 4;
      FUZZ_CHECK(length >= 1);
      FUZZ_CHECK(k == 0 || skip >= 1);
      column += skip;
      FUZZ_CHECK(column + length <= image->width);
      FUZZ_CHECK(at + length <= sprite.size());
      for (uint32_t i = 0; i < length; i++) {
        FUZZ_CHECK(sprite[at + i] != TRANSPARENT_INDEX);
        placed[static_cast<size_t>(r) * image->width + column + i] = sprite[at + i];
      }
      at += length;
      column += length;
    }
  }
  FUZZ_CHECK(at == sprite.size());
  FUZZ_CHECK(memcmp(placed.data(), image->pixels, placed.size()) == 0);
}

// Encodes the picture the way the converter does, or checks that the first crowded row is refused
// without a byte written; every written row is checked against its bound.
void check_encoding(const IndexedImage* image) {
  uint32_t overfull = image->height;
  uint32_t overfull_runs = 0;
  uint32_t total_runs = 0;
  uint32_t opaque_pixels = 0;
  for (uint32_t r = 0; r < image->height; r++) {
    const uint8_t* row = image->pixels + static_cast<size_t>(r) * image->width;
    uint32_t runs = plain_run_count(row, image->width);
    FUZZ_CHECK(count_row_runs(row, image->width) == runs);
    if (runs > static_cast<uint32_t>(MAX_ROW_RUNS) && overfull == image->height) {
      overfull = r;
      overfull_runs = runs;
    }
    total_runs += runs;
    for (uint32_t x = 0; x < image->width; x++) opaque_pixels += row[x] != TRANSPARENT_INDEX;
  }
  uint32_t found_runs = 12345;
  FUZZ_CHECK(find_overfull_row(image->pixels, image->width, image->height, &found_runs) == overfull);
  FUZZ_CHECK(found_runs == overfull_runs);

  // Exactly the room the encoder's bound promises, so a byte written past it is caught.
  const size_t room = 1 + RUN_HEADER_BYTES * MAX_ROW_RUNS + static_cast<size_t>(image->width);
  std::vector<uint8_t> out(room);
  std::vector<uint8_t> sprite(2);
  write_u16_le(sprite.data(), image->height);
  for (uint32_t r = 0; r < image->height; r++) {
    const uint8_t* row = image->pixels + static_cast<size_t>(r) * image->width;
    memset(out.data(), 0xA5, room);
    int32_t written = encode_sprite_row(row, image->width, out.data());
    if (r == overfull) {
      FUZZ_CHECK(written == ROW_TOO_MANY_RUNS);
      for (uint8_t byte : out) FUZZ_CHECK(byte == 0xA5);
      return;  // the converter writes nothing for such a picture
    }
    FUZZ_CHECK(written >= 1 && static_cast<size_t>(written) <= room);
    sprite.insert(sprite.end(), out.begin(), out.begin() + written);
  }
  check_sprite(sprite, image, total_runs, opaque_pixels);
}

}  // namespace

// One input: the picture's file bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint16_t width = static_cast<uint16_t>(plain_field(data, size, 8) - plain_field(data, size, 4) + 1);
  const uint16_t height = static_cast<uint16_t>(plain_field(data, size, 10) - plain_field(data, size, 6) + 1);
  const uint16_t bytes_per_line = plain_field(data, size, 66);
  const uint32_t pixel_count = static_cast<uint32_t>(width) * height;
  const bool refused = pixel_count == 0 || pixel_count > MAX_PICTURE_PIXELS;
  if (!refused && (pixel_count > FUZZ_PIXEL_CAP || static_cast<uint64_t>(height) * bytes_per_line > FUZZ_DECODED_CAP)) {
    return 0;
  }

  Refusal refusal = {};
  refusal.kind = REFUSAL_CANNOT_WRITE;  // any stale value must be replaced
  IndexedImage image = read_pcx_memory(data, size, &refusal);
  if (refused) {
    FUZZ_CHECK(image.pixels == nullptr);
    FUZZ_CHECK(refusal.kind == (pixel_count == 0 ? REFUSAL_NO_PIXELS : REFUSAL_TOO_LARGE));
    FUZZ_CHECK(refusal.width == width && refusal.height == height);
    return 0;
  }
  FUZZ_CHECK(image.pixels != nullptr);
  FUZZ_CHECK(refusal.kind == REFUSAL_NONE);
  FUZZ_CHECK(image.width == width && image.height == height);
  std::vector<uint8_t> expected = plain_decode(data, size, width, height, bytes_per_line);
  FUZZ_CHECK(memcmp(expected.data(), image.pixels, expected.size()) == 0);

  check_encoding(&image);
  free_indexed_image(&image);
  return 0;
}
