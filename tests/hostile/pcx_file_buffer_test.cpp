// The fuzz target reads pictures from memory; these tests hold the file path to the same result where
// only a file differs: codes and run values that straddle the reader's buffer refills, and files that
// end exactly at a refill.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "converter/pcx_reader.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t WIDTH = 1001;
constexpr uint16_t BYTES_PER_LINE = 1002;
constexpr uint16_t HEIGHT = 400;

// Whether offset is one of markers.
bool is_marker(const std::vector<size_t>& markers, size_t offset) {
  for (size_t m : markers) {
    if (m == offset) return true;
  }
  return false;
}

// A header for WIDTH x HEIGHT and BYTES_PER_LINE, then random plain codes and short runs up to `size`
// bytes in all, too few pixels to fill the picture, with a run marker at each offset in `markers`.
Bytes make_file(size_t size, const std::vector<size_t>& markers, uint32_t seed) {
  Bytes file(PCX_HEADER_SIZE, 0);
  file[0] = 10, file[1] = 5, file[2] = 1, file[3] = 8;
  file[8] = (WIDTH - 1) & 0xFF, file[9] = (WIDTH - 1) >> 8;
  file[10] = (HEIGHT - 1) & 0xFF, file[11] = (HEIGHT - 1) >> 8;
  file[66] = BYTES_PER_LINE & 0xFF, file[67] = BYTES_PER_LINE >> 8;
  std::mt19937 random(seed);
  while (file.size() < size) {
    size_t at = file.size();
    bool plain = is_marker(markers, at + 1) || (!is_marker(markers, at) && random() % 2 == 0);
    if (plain) {
      file.push_back(static_cast<uint8_t>(random() % 0xC0));
    } else {
      file.push_back(static_cast<uint8_t>(0xC0 | random() % 8));
      file.push_back(static_cast<uint8_t>(random()));
    }
  }
  file.resize(size);
  return file;
}

TEST(PcxFileBuffer, FileReadsAsTheSameBytesInMemory) {
  const size_t buffer = PCX_INPUT_BUFFER_SIZE;
  struct BufferCase {
    const char* name;
    size_t size;
    std::vector<size_t> markers;
  };
  const BufferCase cases[] = {
      {"marker last in a buffer, its value first in the next", 3 * buffer + 500, {buffer - 1, 2 * buffer - 1}},
      {"value last in a buffer", 3 * buffer + 500, {buffer - 2, 2 * buffer - 2}},
      {"file ends exactly at a refill", 2 * buffer, {buffer - 1}},
      {"file ends on a marker at a refill", buffer, {buffer - 1}},
  };
  std::string path = testing::TempDir() + "pcx_file_buffer_test.pcx";
  uint32_t seed = 1;
  for (const BufferCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = make_file(c.size, c.markers, seed++);
    for (size_t m : c.markers) ASSERT_GE(bytes[m], 0xC0);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    ASSERT_EQ(std::fclose(file), 0);

    Refusal from_file = {};
    Refusal from_memory = {};
    IndexedImage read = read_pcx(path.c_str(), &from_file);
    IndexedImage held = read_pcx_memory(bytes.data(), bytes.size(), &from_memory);
    ASSERT_NE(read.pixels, nullptr);
    ASSERT_NE(held.pixels, nullptr);
    EXPECT_EQ(from_file.kind, REFUSAL_NONE);
    EXPECT_EQ(from_memory.kind, REFUSAL_NONE);
    EXPECT_EQ(std::memcmp(read.pixels, held.pixels, static_cast<size_t>(WIDTH) * HEIGHT), 0);
    // The data runs out before the last row, so every refill lay inside the picture.
    const uint8_t* last = held.pixels + static_cast<size_t>(WIDTH) * (HEIGHT - 1);
    EXPECT_EQ(Bytes(last, last + WIDTH), Bytes(WIDTH, 255));
    free_indexed_image(&read);
    free_indexed_image(&held);
  }
  std::remove(path.c_str());
}

}  // namespace
