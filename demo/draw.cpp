// Image and sprite drawing: one span_insert per image row and per sprite run, all clipping left to it.
#include "demo/draw.h"

#include "demo/span_buffer.h"

// Inserts every image row as one span, the row pointer advancing also for rows off the screen.
void draw_image_rows(int16_t x, int16_t y, const uint8_t* source, int16_t width, uint16_t count) {
  const uint8_t* row = source;
  for (uint16_t i = 0; i < count; ++i) {
    span_insert(x, static_cast<int16_t>(y + i), width, row);
    row += width;
  }
}

// Walks the sprite front to back with 8-bit counts and positions, inserting one span per run.
void draw_sprite(int16_t x, int16_t y, const uint8_t* sprite) {
  const uint8_t* read = sprite;
  const uint8_t row_total = read[0];  // low byte of row_count
  read += 2;
  for (uint8_t row = 0; row < row_total; ++row) {
    uint8_t runs_left = read[0];
    read += 1;
    uint8_t position = 0;
    while (runs_left != 0) {
      --runs_left;
      position = static_cast<uint8_t>(position + read[0]);  // low byte of skip
      read += 2;
      const uint8_t run_length = read[0];  // low byte of length
      read += 2;
      span_insert(static_cast<int16_t>(x + position), static_cast<int16_t>(y + row), run_length, read);
      read += run_length;
      position = static_cast<uint8_t>(position + run_length);
    }
  }
}
