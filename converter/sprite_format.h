// The zero-skipping sprite format, the one definition shared by the converter that writes it and the demo
// that reads it, and the row encoder that turns a row of colour indices into its encoding.
//
// Every multi-byte field is unsigned little-endian; nothing is aligned, nothing separates the parts:
//   sprite = row_count:u16  row * row_count             rows top first, one per picture row
//   row    = run_count:u8   run * run_count             runs left to right, at most MAX_ROW_RUNS
//   run    = skip:u16  length:u16  pixel:u8 * length
// A reader starts each row at column 0; for each run it adds skip, places the length pixels there and
// adds length. skip counts TRANSPARENT_INDEX pixels passed over; no stored pixel is TRANSPARENT_INDEX.
// Written sprites keep: length >= 1; skip >= 1 in every run but a row's first; trailing transparent
// pixels are not stored; a row without an opaque pixel is the single byte 0.
// Size: 2 + rows + 4 * runs + opaque pixels bytes. No magic, width, palette or end marker.
// The demo reads only the low byte of row_count, skip and length and counts rows and columns in 8 bits:
// sprites meant for it have at most 255 rows, runs starting at column 255 or less and at most 255 long
// (every sprite of at most 255 x 255 pixels qualifies).
#pragma once

#include <cstdint>

constexpr uint8_t TRANSPARENT_INDEX = 255;  // the one colour index that sprites skip; 0 is opaque
constexpr int MAX_ROW_RUNS = 128;           // runs one row may hold (the encoder's run table)
constexpr uint32_t SPRITE_HEADER_BYTES = 2;  // row_count
constexpr uint32_t RUN_HEADER_BYTES = 4;     // skip and length of one run
// Most bytes one row of the widest picture (65,535 pixels) can encode to.
constexpr uint32_t MAX_ENCODED_ROW_BYTES = 1 + RUN_HEADER_BYTES * MAX_ROW_RUNS + 65535;
constexpr int32_t ROW_TOO_MANY_RUNS = -1;    // encode_sprite_row's result for a row it cannot hold

// One entry of the encoder's run table.
struct SpriteRun {
  uint16_t skip;    // transparent pixels before the run, counted from the end of the previous run
  uint16_t length;  // opaque pixels in the run
};

// Stores value at out[0], out[1], low byte first.
inline void write_u16_le(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value & 0xFF);
  out[1] = static_cast<uint8_t>(value >> 8);
}

// Number of runs the row of width pixels encodes to, with no limit (up to 32,768).
uint32_t count_row_runs(const uint8_t* row, uint16_t width);

// First row of the picture (width x height pixels, rows end to end) that needs more than MAX_ROW_RUNS
// runs, with its run count in *runs; returns height when every row fits.
uint32_t find_overfull_row(const uint8_t* pixels, uint16_t width, uint32_t height, uint32_t* runs);

// Encodes one row of width pixels into out (room for MAX_ENCODED_ROW_BYTES, or 1 + 4 * MAX_ROW_RUNS +
// width): run_count, then every run. Returns the number of bytes written, or ROW_TOO_MANY_RUNS with
// nothing written when the row needs more than MAX_ROW_RUNS runs.
int32_t encode_sprite_row(const uint8_t* row, uint16_t width, uint8_t* out);
