// Image and sprite drawing: turns a block of image rows, or a zero-skipping sprite in memory,
// into spans of the span buffer that point straight at their source bytes. No pixel is read here.
// The sprite format and the limits within which draw_sprite draws correctly (SPRITE_WALK_LIMIT rows,
// run start and run length) are in common/sprite_format.h; draw_sprite reads only the low byte of
// row_count, skip and length and counts in 8 bits.
#pragma once

#include <cstdint>

// Inserts `count` spans of `width` pixels at (x, y + i), 16-bit sums, row i's pixels at source + i * width.
// The caller provides count * width bytes behind `source`; none of them is read here.
void draw_image_rows(int16_t x, int16_t y, const uint8_t* source, int16_t width, uint16_t count);

// Inserts one span per run of the sprite whose first byte is at `sprite`, its position 0 of row 0 at
// (x, y), rows top to bottom, runs left to right. Reads no pixel, and no further than the sprite's counts
// lead: the caller guarantees a complete sprite within the limits (walk_sprite ends WALK_COMPLETE).
void draw_sprite(int16_t x, int16_t y, const uint8_t* sprite);
