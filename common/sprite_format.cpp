// The sprite row encoder and the whole-picture encoder and measure over it, the run count checks that let
// a picture be refused before anything is written, and the walk that checks a sprite against its bytes and
// the demo's limits.
#include "common/sprite_format.h"

#include <bit>
#include <cstddef>
#include <cstring>

// Rows are scanned eight pixels at a time where the machine stores words low byte first.
constexpr bool WORD_SCAN = std::endian::native == std::endian::little;
constexpr uint64_t LOW_SEVEN_BITS = 0x7F7F7F7F7F7F7F7FULL;
constexpr uint64_t HIGH_BITS = 0x8080808080808080ULL;

// The eight pixels at row[0..7] as one word, pixel 0 in the low byte.
static inline uint64_t load_pixels(const uint8_t* row) {
  uint64_t word;
  memcpy(&word, row, sizeof word);
  return word;
}

// The high bit of every byte of word that is TRANSPARENT_INDEX, and no other bit.
static inline uint64_t transparent_bytes(uint64_t word) {
  uint64_t inverted = ~word;  // transparent bytes become 0
  return ~(((inverted & LOW_SEVEN_BITS) + LOW_SEVEN_BITS) | inverted) & HIGH_BITS;
}

// First position from position on (below width) whose pixel is TRANSPARENT_INDEX, or width.
static uint32_t find_transparent(const uint8_t* row, uint32_t position, uint32_t width) {
  if (position >= width) return width;
  const void* found = memchr(row + position, TRANSPARENT_INDEX, width - position);
  return found == nullptr ? width : static_cast<uint32_t>(static_cast<const uint8_t*>(found) - row);
}

// First position from position on (below width) whose pixel is not TRANSPARENT_INDEX, or width.
static uint32_t find_opaque(const uint8_t* row, uint32_t position, uint32_t width) {
  if (WORD_SCAN) {
    while (position + 8 <= width) {
      uint64_t opaque = ~transparent_bytes(load_pixels(row + position)) & HIGH_BITS;
      if (opaque != 0) return position + static_cast<uint32_t>(std::countr_zero(opaque)) / 8;
      position += 8;
    }
  }
  while (position < width && row[position] == TRANSPARENT_INDEX) position++;
  return position;
}

// Runs in the row of width pixels, counted by jumping from run to run; stops early once the count
// passes limit, so a crowded row costs no more than its first limit runs.
static uint32_t count_runs_up_to(const uint8_t* row, uint32_t width, uint32_t limit) {
  uint32_t runs = 0;
  uint32_t position = find_opaque(row, 0, width);
  while (position < width && runs <= limit) {
    runs++;
    position = find_opaque(row, find_transparent(row, position, width), width);
  }
  return runs;
}

uint32_t count_row_runs(const uint8_t* row, uint16_t width) {
  return count_runs_up_to(row, width, UINT32_MAX);
}

uint32_t find_overfull_row(const uint8_t* pixels, uint16_t width, uint32_t height, uint32_t* runs) {
  *runs = 0;
  // A row of w pixels has at most (w + 1) / 2 runs, so narrow pictures always fit.
  if ((static_cast<uint32_t>(width) + 1) / 2 <= static_cast<uint32_t>(MAX_ROW_RUNS)) return height;
  for (uint32_t r = 0; r < height; r++) {
    const uint8_t* row = pixels + static_cast<size_t>(r) * width;
    if (count_runs_up_to(row, width, MAX_ROW_RUNS) > static_cast<uint32_t>(MAX_ROW_RUNS)) {
      *runs = count_row_runs(row, width);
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
    uint32_t opaque_start = find_opaque(row, position, width);
    if (opaque_start == width) break;  // the rest of the row is transparent and leaves no trace
    uint32_t skip = opaque_start - position;
    position = find_transparent(row, opaque_start, width);
    uint32_t length = position - opaque_start;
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

uint32_t encoded_row_capacity(uint16_t width) {
  const uint32_t most_runs = (static_cast<uint32_t>(width) + 1) / 2;
  const uint32_t runs = most_runs < static_cast<uint32_t>(MAX_ROW_RUNS) ? most_runs : MAX_ROW_RUNS;
  return ROW_HEADER_BYTES + RUN_HEADER_BYTES * runs + width;
}

uint64_t sprite_capacity(uint16_t width, uint32_t height) {
  return SPRITE_HEADER_BYTES + static_cast<uint64_t>(height) * encoded_row_capacity(width);
}

uint64_t measure_sprite(const uint8_t* pixels, uint16_t width, uint32_t height) {
  uint64_t size = SPRITE_HEADER_BYTES + static_cast<uint64_t>(height) * ROW_HEADER_BYTES;
  for (uint32_t r = 0; r < height; r++) {
    const uint8_t* row = pixels + static_cast<size_t>(r) * width;
    uint32_t transparent = 0;
    for (uint32_t x = 0; x < width; x++) transparent += row[x] == TRANSPARENT_INDEX;
    size += static_cast<uint64_t>(RUN_HEADER_BYTES) * count_row_runs(row, width) + (width - transparent);
  }
  return size;
}

SpriteEncoder start_sprite_encoder(const uint8_t* pixels, uint16_t width, uint16_t height) {
  return SpriteEncoder{pixels, width, height, 0, false, false};
}

uint64_t encode_sprite_part(SpriteEncoder* encoder, uint8_t* out, uint64_t capacity) {
  if (encoder->overfull) return 0;
  const uint32_t row_room = encoded_row_capacity(encoder->width);
  uint64_t used = 0;
  if (!encoder->started) {
    if (capacity < SPRITE_HEADER_BYTES) return 0;
    write_u16_le(out, encoder->height);
    used = SPRITE_HEADER_BYTES;
    encoder->started = true;
  }
  while (encoder->next_row < encoder->height && capacity - used >= row_room) {
    const uint8_t* row = encoder->pixels + static_cast<size_t>(encoder->next_row) * encoder->width;
    const int32_t written = encode_sprite_row(row, encoder->width, out + used);
    if (written == ROW_TOO_MANY_RUNS) {
      encoder->overfull = true;
      break;
    }
    used += static_cast<uint32_t>(written);
    encoder->next_row++;
  }
  return used;
}

uint64_t encode_sprite(const uint8_t* pixels, uint16_t width, uint16_t height, uint8_t* out) {
  SpriteEncoder encoder = start_sprite_encoder(pixels, width, height);
  const uint64_t size = encode_sprite_part(&encoder, out, sprite_capacity(width, height));
  return sprite_complete(&encoder) ? size : 0;
}

// Number of the count stored pixels of run that are TRANSPARENT_INDEX.
static int32_t count_transparent(const uint8_t* run, int32_t count) {
  int32_t found = 0;
  for (int32_t i = 0; i < count; i++) found += run[i] == TRANSPARENT_INDEX;
  return found;
}

SpriteReader start_sprite_reader(const uint8_t* bytes, int32_t size, int32_t limit) {
  SpriteReader reader = {bytes, size, limit, 0, 0, 0, 0, 0, 0, false, WALK_CUT_SHORT};
  if (size < static_cast<int32_t>(SPRITE_HEADER_BYTES)) {
    reader.ended = true;
    return reader;
  }
  reader.rows = read_u16_le(bytes);
  if (reader.rows > limit) {
    reader.ended = true;
    reader.ending = WALK_TOO_MANY_ROWS;
    return reader;
  }
  reader.at = SPRITE_HEADER_BYTES;
  return reader;
}

// Ends reading with `ending` at reader->at; false, for next_sprite_run to return.
static bool end_reading(SpriteReader* reader, SpriteWalkEnd ending) {
  reader->ended = true;
  reader->ending = ending;
  reader->stop = reader->at;
  return false;
}

// Tests every read against size before it is made and every field against the limit once it is read.
bool next_sprite_run(SpriteReader* reader, ReadRun* run) {
  if (reader->ended) return false;
  while (reader->runs_left == 0) {
    if (reader->rows_begun == reader->rows) return end_reading(reader, WALK_COMPLETE);
    if (reader->size - reader->at < static_cast<int32_t>(ROW_HEADER_BYTES)) return end_reading(reader, WALK_CUT_SHORT);
    reader->runs_left = reader->bytes[reader->at];
    reader->at += ROW_HEADER_BYTES;
    reader->column = 0;
    reader->rows_begun += 1;
  }
  if (reader->size - reader->at < static_cast<int32_t>(RUN_HEADER_BYTES)) return end_reading(reader, WALK_CUT_SHORT);
  const int32_t column = reader->column + read_u16_le(reader->bytes + reader->at);
  const int32_t length = read_u16_le(reader->bytes + reader->at + 2);
  if (column > reader->limit || length > reader->limit) return end_reading(reader, WALK_RUN_TOO_FAR);
  if (reader->size - reader->at - static_cast<int32_t>(RUN_HEADER_BYTES) < length)
    return end_reading(reader, WALK_CUT_SHORT);
  reader->at += RUN_HEADER_BYTES;
  *run = ReadRun{reader->rows_begun - 1, column, length, reader->bytes + reader->at};
  reader->at += length;
  reader->column = column + length;
  reader->runs_left -= 1;
  return true;
}

// The walk of walk_sprite with `limit` for the row count, the run starts and the run lengths.
static SpriteWalk walk_sprite_within(const uint8_t* bytes, int32_t size, int32_t limit) {
  SpriteWalk walk = {WALK_CUT_SHORT, 0, 0, 0, 0, 0, 0, 0};
  SpriteReader reader = start_sprite_reader(bytes, size, limit);
  walk.rows = reader.rows;
  ReadRun run;
  while (next_sprite_run(&reader, &run)) {
    walk.empty_runs += run.length == 0;
    walk.transparent_pixels += count_transparent(run.pixels, run.length);
    walk.runs += 1;
    walk.opaque_pixels += run.length;
    if (run.column + run.length > walk.widest) walk.widest = run.column + run.length;
  }
  walk.ending = reader.ending;
  walk.end = reader.stop;
  return walk;
}

SpriteWalk walk_sprite(const uint8_t* bytes, int32_t size) { return walk_sprite_within(bytes, size, SPRITE_WALK_LIMIT); }

// Without a limit of the demo's: no 16-bit field, and no column a row of 255 runs reaches, passes INT32_MAX.
SpriteWalk walk_sprite_fields(const uint8_t* bytes, int32_t size) {
  return walk_sprite_within(bytes, size, INT32_MAX);
}
