// Image and sprite drawing: turns a block of image rows, or a zero-skipping sprite in memory,
// into spans of the span buffer that point straight at their source bytes. No pixel is read here.
//
// A sprite, all fields little-endian, no gaps:
//   sprite = row_count:u16, row * row_count
//   row    = run_count:u8, run * run_count
//   run    = skip:u16 (transparent pixels before the run), length:u16, pixels:u8 * length
// Its size is 2 + rows + 4 * runs + pixels. draw_sprite reads only the low byte of row_count, skip
// and length and counts in 8 bits, so it draws a sprite correctly only within these limits: at most
// 255 rows, and in every row each run starting at a position of at most 255 and at most 255 pixels long.
#pragma once

#include <cstdint>

// Inserts `count` spans of `width` pixels at (x, y + i), 16-bit sums, row i's pixels at source + i * width.
// The caller provides count * width bytes behind `source`; none of them is read here.
void draw_image_rows(int16_t x, int16_t y, const uint8_t* source, int16_t width, uint16_t count);

// Inserts one span per run of the sprite whose first byte is at `sprite`, its position 0 of row 0 at
// (x, y), rows top to bottom, runs left to right. Reads no pixel, and no further than the sprite's counts
// lead: the caller guarantees a complete sprite within the limits above (see sprite_fits_walk).
void draw_sprite(int16_t x, int16_t y, const uint8_t* sprite);

// Walks the `size` bytes at `sprite` without drawing. True when they begin with a complete sprite
// (bytes after its end are allowed) whose row_count is at most 255 and whose runs each start at a
// position of at most 255 and are at most 255 pixels long; a row_count of 0 is a complete, empty sprite.
// False otherwise, including for a negative size; no byte outside the `size` bytes is read.
bool sprite_fits_walk(const uint8_t* sprite, int32_t size);
