// Fuzz target: any bytes as a PCX picture, read from memory and compared with the plain code-by-code
// decoder, then the whole sprite encoded row by row and checked by the plain sprite decoder against the
// picture (both decoders in tests/common/plain_decoders.h, shared with the unit tests).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/sprite_format.h"
#include "converter/pcx_reader.h"
#include "converter/refusal.h"
#include "fuzz/fuzz_check.h"
#include "tests/common/plain_decoders.h"

namespace {

// Larger pictures, and lines long enough to decode to more pixels than this in all, are only more
// 255 fill past the data; they are left out to keep executions fast.
constexpr uint32_t FUZZ_PIXEL_CAP = 1u << 16;
constexpr uint64_t FUZZ_DECODED_CAP = 1u << 20;

// 16-bit little-endian header field at `offset`, 0 where the input is too short to hold it.
uint16_t plain_field(const uint8_t* data, size_t size, size_t offset) {
  uint16_t low = offset < size ? data[offset] : 0;
  uint16_t high = offset + 1 < size ? data[offset + 1] : 0;
  return static_cast<uint16_t>(low | high << 8);
}

// Runs in a row, counted as the opaque pixels whose left neighbour is transparent or missing.
uint32_t plain_run_count(const uint8_t* row, uint16_t width) {
  uint32_t runs = 0;
  for (uint32_t x = 0; x < width; x++) {
    if (row[x] != TRANSPARENT_INDEX && (x == 0 || row[x - 1] == TRANSPARENT_INDEX)) runs++;
  }
  return runs;
}

// Checks a written sprite with the plain decoder: every rule a reader relies on, its size, its row
// count, and the picture it places.
void check_sprite(const std::vector<uint8_t>& sprite, const IndexedImage* image, uint32_t total_runs,
                  uint32_t opaque_pixels) {
  FUZZ_CHECK(sprite.size() == 2 + static_cast<size_t>(image->height) + 4 * static_cast<size_t>(total_runs) +
                                  opaque_pixels);
  std::vector<uint8_t> placed;
  const std::string broken = plain_decode_sprite(sprite, image->width, &placed);
  if (!broken.empty()) std::fprintf(stderr, "written sprite: %s\n", broken.c_str());
  FUZZ_CHECK(broken.empty());
  FUZZ_CHECK(placed.size() == static_cast<size_t>(image->width) * image->height);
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
  const size_t header = size < PCX_HEADER_SIZE ? size : PCX_HEADER_SIZE;
  std::vector<uint8_t> expected =
      plain_decode_pcx_lines(data + header, size - header, width, height, bytes_per_line);
  FUZZ_CHECK(memcmp(expected.data(), image.pixels, expected.size()) == 0);

  check_encoding(&image);
  free_indexed_image(&image);
  return 0;
}
