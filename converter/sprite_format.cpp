// The sprite row encoder and the run count checks that let a picture be refused before anything is written.
#include "converter/sprite_format.h"

#include <cstddef>
#include <cstring>

uint32_t count_row_runs(const uint8_t* row, uint16_t width) {
  uint32_t runs = 0;
  bool in_run = false;
  for (uint32_t x = 0; x < width; x++) {
    bool opaque = row[x] != TRANSPARENT_INDEX;
    if (opaque && !in_run) runs++;
    in_run = opaque;
  }
  return runs;
}

uint32_t find_overfull_row(const uint8_t* pixels, uint16_t width, uint32_t height, uint32_t* runs) {
  *runs = 0;
  // A row of w pixels has at most (w + 1) / 2 runs, so narrow pictures always fit.
  if ((static_cast<uint32_t>(width) + 1) / 2 <= static_cast<uint32_t>(MAX_ROW_RUNS)) return height;
  for (uint32_t r = 0; r < height; r++) {
    uint32_t count = count_row_runs(pixels + static_cast<size_t>(r) * width, width);
    if (count > static_cast<uint32_t>(MAX_ROW_RUNS)) {
      *runs = count;
      return r;
    }
  }
  return height;
}

int32_t encode_sprite_row(const uint8_t* row, uint16_t width, uint8_t* out) {
  SpriteRun table[MAX_ROW_RUNS];
  int run_count = 0;
  uint32_t position = 0;
  while (position < width) {
    uint32_t skip = 0;
    while (position < width && row[position] == TRANSPARENT_INDEX) {
      skip++;
      position++;
    }
    if (position == width) break;  // the rest of the row is transparent and leaves no trace
    uint32_t length = 0;
    while (position < width && row[position] != TRANSPARENT_INDEX) {
      length++;
      position++;
    }
    if (run_count == MAX_ROW_RUNS) return ROW_TOO_MANY_RUNS;
    table[run_count].skip = static_cast<uint16_t>(skip);
    table[run_count].length = static_cast<uint16_t>(length);
    run_count++;
  }

  uint8_t* at = out;
  *at++ = static_cast<uint8_t>(run_count);
  uint32_t run_start = 0;
  for (int i = 0; i < run_count; i++) {
    write_u16_le(at, table[i].skip);
    write_u16_le(at + 2, table[i].length);
    at += RUN_HEADER_BYTES;
    memcpy(at, row + run_start + table[i].skip, table[i].length);
    at += table[i].length;
    run_start += static_cast<uint32_t>(table[i].skip) + table[i].length;
  }
  return static_cast<int32_t>(at - out);
}
