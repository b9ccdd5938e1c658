// Image and sprite drawing: one span_insert per image row and per sprite run, all clipping left to it.
#include "demo/draw.h"

#include "demo/span_buffer.h"

// Largest row count, run start and run length that the 8-bit sprite walk handles.
constexpr int32_t SPRITE_WALK_LIMIT = 255;

// Reads the little-endian 16-bit value at `bytes`.
static uint16_t read_u16le(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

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

// Walks the sprite with its full 16-bit fields, testing every read against `size` and every field
// against the walk's limits.
bool sprite_fits_walk(const uint8_t* sprite, int32_t size) {
  if (size < 2) return false;
  const int32_t row_count = read_u16le(sprite);
  if (row_count > SPRITE_WALK_LIMIT) return false;
  int32_t at = 2;  // offset of the next unread byte
  for (int32_t row = 0; row < row_count; ++row) {
    if (size - at < 1) return false;
    const int32_t run_count = sprite[at];
    at += 1;
    int32_t position = 0;
    for (int32_t run = 0; run < run_count; ++run) {
      if (size - at < 4) return false;
      const int32_t skip = read_u16le(sprite + at);
      const int32_t length = read_u16le(sprite + at + 2);
      at += 4;
      position += skip;
      if (position > SPRITE_WALK_LIMIT || length > SPRITE_WALK_LIMIT) return false;
      if (size - at < length) return false;
      at += length;
      position += length;
    }
  }
  return true;
}
