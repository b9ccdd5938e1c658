// The zero-skipping sprite format: the one definition shared by the converter that writes it, the demo
// that draws it, and the tools, tests and fuzz targets that check it; the row encoder, the encoder and
// measure of a whole picture, and the walk that says whether some bytes hold a sprite the demo can draw.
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
// sprites meant for it have at most SPRITE_WALK_LIMIT rows, runs starting at column SPRITE_WALK_LIMIT or
// less and at most SPRITE_WALK_LIMIT long (every sprite of at most 255 x 255 pixels qualifies).
#pragma once

#include <cstdint>

constexpr uint8_t TRANSPARENT_INDEX = 255;  // the one colour index that sprites skip; 0 is opaque
constexpr int MAX_ROW_RUNS = 128;           // runs one row may hold (the encoder's run table)
constexpr uint32_t SPRITE_HEADER_BYTES = 2;  // row_count
constexpr uint32_t ROW_HEADER_BYTES = 1;     // run_count
constexpr uint32_t RUN_HEADER_BYTES = 4;     // skip and length of one run
constexpr int32_t SPRITE_WALK_LIMIT = 255;   // most rows, latest run start and longest run the demo draws
// Most bytes one row of the widest picture (65,535 pixels) can encode to.
constexpr uint32_t MAX_ENCODED_ROW_BYTES = 1 + RUN_HEADER_BYTES * MAX_ROW_RUNS + 65535;
constexpr int32_t ROW_TOO_MANY_RUNS = -1;    // encode_sprite_row's result for a row it cannot hold

// One entry of the encoder's run table.
struct SpriteRun {
  uint16_t skip;    // transparent pixels before the run, counted from the end of the previous run
  uint16_t length;  // opaque pixels in the run
};

// Reads the 16-bit value at bytes[0], bytes[1], low byte first.
inline uint16_t read_u16_le(const uint8_t* bytes) {
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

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

// Most bytes one row of width pixels encodes to: run_count, a run header for each of the most runs such a
// row holds (every run but the first follows a transparent pixel), and every pixel.
uint32_t encoded_row_capacity(uint16_t width);

// Most bytes the sprite of a width x height picture encodes to: room enough for encode_sprite.
uint64_t sprite_capacity(uint16_t width, uint32_t height);

// Bytes the sprite of a width x height picture (rows end to end) takes by the size rule,
// 2 + rows + 4 x runs + opaque pixels; a row of more than MAX_ROW_RUNS runs is counted whole.
uint64_t measure_sprite(const uint8_t* pixels, uint16_t width, uint32_t height);

// A picture being encoded as a sprite part by part, so that a large one reaches a file through a buffer
// of bounded size: row_count first, then the rows top first, each row whole within one part.
struct SpriteEncoder {
  const uint8_t* pixels;  // rows end to end, top first
  uint16_t width;
  uint16_t height;
  uint32_t next_row;      // first row not yet encoded
  bool started;           // row_count is written
  bool overfull;          // stopped at next_row, which needs more than MAX_ROW_RUNS runs
};

// An encoder at the start of the picture's sprite.
SpriteEncoder start_sprite_encoder(const uint8_t* pixels, uint16_t width, uint16_t height);

// Encodes the next part of the sprite into out: row_count when not yet written, then as many whole rows
// as leave room for encoded_row_capacity(width) bytes each within capacity. Returns the bytes written:
// 0 once the sprite is complete, once the next row needs more than MAX_ROW_RUNS runs (overfull is then
// set), or when capacity holds nothing that is due. A capacity of SPRITE_HEADER_BYTES +
// encoded_row_capacity(width) or more always makes progress.
uint64_t encode_sprite_part(SpriteEncoder* encoder, uint8_t* out, uint64_t capacity);

// Whether the encoder has written the whole sprite.
inline bool sprite_complete(const SpriteEncoder* encoder) {
  return encoder->started && encoder->next_row == encoder->height;
}

// Encodes the whole sprite of the picture into out (room for sprite_capacity bytes). Returns its size, or
// 0 when a row needs more than MAX_ROW_RUNS runs (find_overfull_row says which, before anything is written).
uint64_t encode_sprite(const uint8_t* pixels, uint16_t width, uint16_t height, uint8_t* out);

// How a walk of some bytes as a sprite ended.
enum SpriteWalkEnd : uint8_t {
  WALK_COMPLETE,       // every row lies within the bytes and within the demo's limits
  WALK_CUT_SHORT,      // the counts lead past the last byte: the bytes end inside the sprite
  WALK_TOO_MANY_ROWS,  // row_count is above SPRITE_WALK_LIMIT
  WALK_RUN_TOO_FAR,    // a run starts past column SPRITE_WALK_LIMIT or is longer than SPRITE_WALK_LIMIT
};

// What walking some bytes as a sprite found. The demo draws every complete sprite correctly, empty runs
// and stored TRANSPARENT_INDEX pixels included; the encoder writes neither.
struct SpriteWalk {
  SpriteWalkEnd ending;
  int32_t end;                 // complete: the sprite's size (bytes after it are not read); otherwise the
                               // offset of the row or run where the walk stopped
  int32_t empty_runs;          // runs of length 0 passed on the way
  int32_t transparent_pixels;  // stored pixels of TRANSPARENT_INDEX passed on the way
  int32_t rows;                // row_count, once the bytes hold it (0 before)
  int32_t runs;                // runs passed whole, their pixels within the bytes
  int32_t opaque_pixels;       // pixels stored in those runs
  int32_t widest;              // the rightmost column those runs reach
};

// Walks the size bytes at bytes as a sprite with its full 16-bit fields, up to the end of its last row or to
// the first field that breaks the bytes or the limits. Reads no byte outside the size bytes; a size of 0 or
// less (bytes may then be null) is WALK_CUT_SHORT. A row_count of 0 is a complete sprite of 2 bytes.
SpriteWalk walk_sprite(const uint8_t* bytes, int32_t size);

// The same walk held to the bytes alone, with no limit of the demo's: it never ends WALK_TOO_MANY_ROWS or
// WALK_RUN_TOO_FAR. For tools that show any sprite the converter writes.
SpriteWalk walk_sprite_fields(const uint8_t* bytes, int32_t size);

// The format's one reading outside the demo's drawing loop: a sprite's runs in order, row by row, every
// read checked against the bytes and every field against a limit. The walks above and the pictures
// drawn from sprites read through it.
struct SpriteReader {
  const uint8_t* bytes;
  int32_t size;
  int32_t limit;          // most rows, latest run start and longest run taken
  int32_t rows;           // row_count, once the bytes hold it (0 before)
  int32_t rows_begun;     // rows whose run count has been read
  int32_t runs_left;      // runs of the last row begun still to read
  int32_t column;         // the column after the last run read in that row
  int32_t at;             // offset of the next unread byte
  int32_t stop;           // once reading has ended: the sprite's size when complete, otherwise the offset
                          // of the row or run where it stopped
  bool ended;
  SpriteWalkEnd ending;   // once ended: how
};

// One run as read: `length` pixels at `pixels` (within the reader's bytes) placed from `column` of `row`.
struct ReadRun {
  int32_t row;
  int32_t column;
  int32_t length;
  const uint8_t* pixels;
};

// Starts reading the size bytes at bytes as a sprite whose rows, run starts and run lengths are at most
// limit; a reader that ends at once when they cannot hold row_count or it is above limit.
SpriteReader start_sprite_reader(const uint8_t* bytes, int32_t size, int32_t limit);

// Reads the next run into *run; false once reading has ended (the reader's ending and stop say how and
// where): at the end of the last row, or at the first field that breaks the bytes or the limit.
bool next_sprite_run(SpriteReader* reader, ReadRun* run);
