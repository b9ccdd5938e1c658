// The scan-line span buffer: for each of the 200 screen lines a list of spans, each a run of
// adjacent pixels with a pointer to the colour-index bytes that fill it. It owns the lists, never the pixels.
#pragma once

#include <cstdint>

#include "common/screen.h"

constexpr int MAX_SPANS = 64;  // capacity of one SpanList, in spans

// Spans up to SHORT_SPAN pixels long are presented as one fixed SHORT_SPAN-byte move, so every span
// source has at least SPAN_SOURCE_PADDING (SHORT_SPAN - 1) readable bytes after its last pixel.
// Whoever makes source bytes keeps this: the loaded blocks, and every test, bench and fuzz block.
constexpr int32_t SHORT_SPAN = 32;
constexpr int32_t SPAN_SOURCE_PADDING = SHORT_SPAN - 1;

// A run of adjacent pixels on one line and the bytes that fill it.
struct Span {
  int16_t length;         // pixels; at least 1 in every span of a line list
  const uint8_t* source;  // `length` colour indices, byte i for pixel i, then SPAN_SOURCE_PADDING readable bytes; not owned
};

// A line's spans, read from entry 0 on, adding up lengths, until the sum reaches SCREEN_WIDTH.
// Entries behind the span that reaches SCREEN_WIDTH are left over from earlier use and never read.
struct SpanList {
  Span spans[MAX_SPANS];
};

// The frame being composed: one list per line and a spare list that each insertion builds into.
struct SpanBuffer {
  SpanList* lines[SCREEN_HEIGHT];  // line y's list; valid from the line's first full-width insertion on
  SpanList* scratch;               // the spare list; exchanged with a line's list by every accepted insertion
  uint64_t dropped_inserts;        // insertions ignored because the line would have held more than MAX_SPANS
};

extern SpanBuffer span_buffer;

// Takes the 200 line lists (lines 0 to 199) and then the scratch list from the heap, contents uninitialised,
// and sets dropped_inserts to 0. Call once, before any other use of the buffer.
// Returns false when the heap cannot supply every list: then every list already taken is given back
// and every reference in span_buffer is null.
bool alloc_span_buffer();

// Insertions dropped whole since alloc_span_buffer because their line would have held more than MAX_SPANS.
inline uint64_t span_dropped_inserts() { return span_buffer.dropped_inserts; }

// Places the span of `length` pixels starting at (x, y), whose pixel x's byte is at `source`, on line y,
// clipped to the screen, over whatever lay there. A span with no pixel on the screen, or a length of 0
// or less, changes nothing. An insertion that would leave the line with more than MAX_SPANS spans is
// dropped whole: the line keeps its old list and dropped_inserts rises by one.
// Preconditions: `source` keeps the padding rule above; a span that does not cover the whole line goes
// only to a line that has received a full-width span (x <= 0 and x + length >= SCREEN_WIDTH) since
// alloc_span_buffer.
inline void span_insert(int16_t x, int16_t y, int16_t length, const uint8_t* source);

// Insertion is defined here so that the drawing loops can inline it.

#if defined(__i386__) && !__STDC_HOSTED__
// The bare 386 build copies span records with movsd, two a span, in loops of five or six instructions.
static_assert(sizeof(Span) == 8, "a span record is two dwords");

// Copies the spans from `*read` to `*write`, at least one, taking each one's length off `*left` (the
// pixels from the start of the span at *read to a bound) until it is 0 or less; both pointers end behind
// the last span copied, and -*left is how far that span reaches past the bound.
inline void span_copy_while_left(const Span** read, Span** write, int32_t* left) {
  int32_t length;
  __asm__ volatile(
      "1:\n\t"
      "movswl (%%esi), %[length]\n\t"
      "movsl\n\t"
      "movsl\n\t"
      "subl %[length], %[left]\n\t"
      "jg 1b"
      : "+S"(*read), "+D"(*write), [left] "+r"(*left), [length] "=&r"(length)
      :
      : "cc", "memory");
}

// The same while `*room` spans may still be written, as many as are copied coming off it.
inline void span_copy_while_left_within(const Span** read, Span** write, int32_t* left, uint32_t* room) {
  int32_t length;
  __asm__ volatile(
      "jecxz 3f\n"
      "1:\n\t"
      "movswl (%%esi), %[length]\n\t"
      "movsl\n\t"
      "movsl\n\t"
      "subl %[length], %[left]\n\t"
      "jle 2f\n\t"
      "loop 1b\n\t"
      "jmp 3f\n"
      "2:\n\t"
      "decl %%ecx\n"
      "3:"
      : "+S"(*read), "+D"(*write), "+c"(*room), [left] "+r"(*left), [length] "=&r"(length)
      :
      : "cc", "memory");
}
#endif

// Builds into `rebuilt` the list `old` with the span from `source` laid over pixels start to end - 1;
// false, as soon as it is known, when the result would need more than MAX_SPANS spans.
inline bool span_rebuild_line_checked(const Span* old, Span* rebuilt, int32_t start, int32_t end,
                                      const uint8_t* source) {
  int p = 0;            // write position in the rebuilt list
  int q = 0;            // read position in the old list
  int32_t covered = 0;  // pixel at which the old span at q starts

  // Old spans that start left of the new one, the last cut to end at its start.
  while (covered < start) {
    covered += old[q].length;
    rebuilt[p++] = old[q++];
  }
  if (p > 0) rebuilt[p - 1].length = static_cast<int16_t>(rebuilt[p - 1].length - (covered - start));

  if (p == MAX_SPANS) return false;
  rebuilt[p++] = Span{static_cast<int16_t>(end - start), source};
  if (end == SCREEN_WIDTH) return true;

  // Pass over the old spans that end at or before `end`; q then holds the one running across it.
  while (covered <= end) covered += old[q++].length;
  --q;
  const int32_t cut_start = covered - old[q].length;
  if (p == MAX_SPANS) return false;
  rebuilt[p++] = Span{static_cast<int16_t>(covered - end), old[q].source + (end - cut_start)};
  ++q;

  // The old spans that begin after it, unchanged.
  while (covered < SCREEN_WIDTH) {
    if (p == MAX_SPANS) return false;
    covered += old[q].length;
    rebuilt[p++] = old[q++];
  }
  return true;
}

#if defined(__i386__) && !__STDC_HOSTED__
// The same with one test of room for the new span and the piece after it: the old spans that start left
// of the new one are copied without a test (the rebuilt list grows with the old one there, and each of
// them lies in the old list, as it starts left of start < 320); a prefix that leaves fewer than two
// entries, a rare case, is rebuilt anew by the checked form, out of line.
[[gnu::noinline, gnu::cold]] bool span_rebuild_line_near_full(const Span* old, Span* rebuilt, int32_t start,
                                                              int32_t end, const uint8_t* source);

inline bool span_rebuild_line(const Span* old, Span* rebuilt, int32_t start, int32_t end, const uint8_t* source) {
  const Span* read = old;  // the old span that starts at start - left
  Span* write = rebuilt;   // the next entry of the rebuilt list
  int32_t left = start;

  // Old spans that start left of the new one, the last cut to end at its start.
  if (left > 0) {
    span_copy_while_left(&read, &write, &left);
    write[-1].length = static_cast<int16_t>(write[-1].length + left);
  }
  if (write >= rebuilt + (MAX_SPANS - 1)) return span_rebuild_line_near_full(old, rebuilt, start, end, source);
  write[0] = Span{static_cast<int16_t>(end - start), source};
  if (end == SCREEN_WIDTH) return true;

  // Pass over the old spans that end at or before `end`; read[-1] then is the one running across it.
  int32_t covered = start - left;  // pixel at which the old span at read starts
  while (covered <= end) covered += (read++)->length;
  write[1] = Span{static_cast<int16_t>(covered - end), read[-1].source + (end - covered + read[-1].length)};
  write += 2;

  // The old spans that begin after it, unchanged, while there is room for them.
  left = SCREEN_WIDTH - covered;
  if (left > 0) {
    uint32_t room = static_cast<uint32_t>(rebuilt + MAX_SPANS - write);
    span_copy_while_left_within(&read, &write, &left, &room);
    return left <= 0;
  }
  return true;
}

// The bare 386 build tests first for a span wholly on the screen, which needs no clipping: two compares
// where the edge tests take five. Elsewhere the edge tests alone are the faster.
constexpr bool SPAN_TEST_ON_SCREEN_FIRST = true;
#else
inline bool span_rebuild_line(const Span* old, Span* rebuilt, int32_t start, int32_t end, const uint8_t* source) {
  return span_rebuild_line_checked(old, rebuilt, start, end, source);
}

constexpr bool SPAN_TEST_ON_SCREEN_FIRST = false;
#endif

// Clips the span, rebuilds line y into the scratch list around it and exchanges the two lists.
inline void span_insert(int16_t x, int16_t y, int16_t length, const uint8_t* source) {
  // Sums are formed in 32 bits so that no position wraps around.
  int32_t start = x;
  int32_t count = length;
  if (y < 0 || y >= SCREEN_HEIGHT) return;
  if (SPAN_TEST_ON_SCREEN_FIRST && static_cast<uint32_t>(start) < SCREEN_WIDTH && start + count <= SCREEN_WIDTH) {
    if (count <= 0) return;
  } else {
    if (start + count <= 0) return;
    if (start >= SCREEN_WIDTH) return;
    if (count <= 0) return;

    if (start < 0) {
      source += -start;
      count += start;
      start = 0;
    }
    if (start + count >= SCREEN_WIDTH) count = SCREEN_WIDTH - start;
  }
  const int32_t end = start + count;
  // Now 0 <= start < end <= SCREEN_WIDTH.

  if (!span_rebuild_line(span_buffer.lines[y]->spans, span_buffer.scratch->spans, start, end, source)) {
    // The old list is untouched: the line keeps it.
    ++span_buffer.dropped_inserts;
    return;
  }
  SpanList* rebuilt = span_buffer.scratch;
  span_buffer.scratch = span_buffer.lines[y];
  span_buffer.lines[y] = rebuilt;
}

