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
// The bare 386 build copies span records with movsd, two a span, in loops of six or seven instructions.
static_assert(sizeof(Span) == 8, "a span record is two dwords");

// Copies the spans from `*read` to `*write` while `*covered` (the pixel at which the span at *read
// starts) is below `bound`, at least one; both pointers and *covered end behind the last span copied.
inline void span_copy_until(const Span** read, Span** write, int32_t* covered, int32_t bound) {
  int32_t length;
  __asm__ volatile(
      "1:\n\t"
      "movswl (%%esi), %[length]\n\t"
      "addl %[length], %[covered]\n\t"
      "movsl\n\t"
      "movsl\n\t"
      "cmpl %[bound], %[covered]\n\t"
      "jl 1b"
      : "+S"(*read), "+D"(*write), [covered] "+r"(*covered), [length] "=&r"(length)
      : [bound] "rm"(bound)
      : "cc", "memory");
}

// The same while `*room` spans may still be written, as many as are copied coming off it.
inline void span_copy_until_within(const Span** read, Span** write, int32_t* covered, int32_t bound,
                                   uint32_t* room) {
  int32_t length;
  __asm__ volatile(
      "jecxz 2f\n"
      "1:\n\t"
      "movswl (%%esi), %[length]\n\t"
      "addl %[length], %[covered]\n\t"
      "movsl\n\t"
      "movsl\n\t"
      "cmpl %[bound], %[covered]\n\t"
      "jge 3f\n\t"
      "loop 1b\n"
      "2:\n\t"
      "jmp 4f\n"
      "3:\n\t"
      "decl %%ecx\n"
      "4:"
      : "+S"(*read), "+D"(*write), "+c"(*room), [covered] "+r"(*covered), [length] "=&r"(length)
      : [bound] "rm"(bound)
      : "cc", "memory");
}
#endif

// Builds into `rebuilt` the list `old` with the span from `source` laid over pixels start to end - 1;
// false, as soon as it is known, when the result would need more than MAX_SPANS spans.
// The old spans that start left of the new one are copied without a test of room: the rebuilt list
// grows with the old one there, and each of them lies in the old list, as it starts left of start < 320.
#if defined(__i386__) && !__STDC_HOSTED__
inline bool span_rebuild_line(const Span* old, Span* rebuilt, int32_t start, int32_t end, const uint8_t* source) {
  const Span* read = old;  // the old span that starts at covered
  Span* write = rebuilt;   // the next entry of the rebuilt list
  int32_t covered = 0;

  // Old spans that start left of the new one, the last cut to end at its start.
  if (covered < start) {
    span_copy_until(&read, &write, &covered, start);
    write[-1].length = static_cast<int16_t>(write[-1].length - (covered - start));
    if (write == rebuilt + MAX_SPANS) return false;
  }
  *write++ = Span{static_cast<int16_t>(end - start), source};
  if (end == SCREEN_WIDTH) return true;

  // Pass over the old spans that end at or before `end`; read then holds the one running across it.
  while (covered <= end) covered += (read++)->length;
  --read;
  if (write == rebuilt + MAX_SPANS) return false;
  *write++ = Span{static_cast<int16_t>(covered - end), read->source + (end - (covered - read->length))};
  ++read;

  // The old spans that begin after it, unchanged, while there is room for them.
  if (covered < SCREEN_WIDTH) {
    uint32_t room = static_cast<uint32_t>(rebuilt + MAX_SPANS - write);
    span_copy_until_within(&read, &write, &covered, SCREEN_WIDTH, &room);
    return covered >= SCREEN_WIDTH;
  }
  return true;
}
#else
inline bool span_rebuild_line(const Span* old, Span* rebuilt, int32_t start, int32_t end, const uint8_t* source) {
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
#endif

// Clips the span, rebuilds line y into the scratch list around it and exchanges the two lists.
inline void span_insert(int16_t x, int16_t y, int16_t length, const uint8_t* source) {
  // Sums are formed in 32 bits so that no position wraps around.
  int32_t start = x;
  int32_t count = length;
  if (y < 0 || y >= SCREEN_HEIGHT) return;
  if (start + count <= 0) return;
  if (start >= SCREEN_WIDTH) return;
  if (count <= 0) return;

  if (start < 0) {
    source += -start;
    count += start;
    start = 0;
  }
  if (start + count >= SCREEN_WIDTH) count = SCREEN_WIDTH - start;
  // Now 0 <= start < start + count <= SCREEN_WIDTH.

  if (!span_rebuild_line(span_buffer.lines[y]->spans, span_buffer.scratch->spans, start, start + count, source)) {
    // The old list is untouched: the line keeps it.
    ++span_buffer.dropped_inserts;
    return;
  }
  SpanList* rebuilt = span_buffer.scratch;
  span_buffer.scratch = span_buffer.lines[y];
  span_buffer.lines[y] = rebuilt;
}

