// The scan-line span buffer: allocation of the 201 lists and insertion of clipped spans.
#include "demo/span_buffer.h"

#include <cstdlib>  // Required for: std::malloc(), std::free()

SpanBuffer span_buffer;

// Gives back every list in span_buffer and nulls its references.
static void release_span_lists() {
  for (SpanList*& line : span_buffer.lines) {
    std::free(line);
    line = nullptr;
  }
  std::free(span_buffer.scratch);
  span_buffer.scratch = nullptr;
}

// Takes the line lists in line order and then the scratch list; false, holding nothing, when the heap fails.
bool alloc_span_buffer() {
  for (SpanList*& line : span_buffer.lines) line = nullptr;
  span_buffer.scratch = nullptr;
  span_buffer.dropped_inserts = 0;
  for (SpanList*& line : span_buffer.lines) {
    line = static_cast<SpanList*>(std::malloc(sizeof(SpanList)));
    if (line == nullptr) {
      release_span_lists();
      return false;
    }
  }
  span_buffer.scratch = static_cast<SpanList*>(std::malloc(sizeof(SpanList)));
  if (span_buffer.scratch == nullptr) {
    release_span_lists();
    return false;
  }
  return true;
}

// Builds into `rebuilt` the list `old` with the span from `source` laid over pixels start to end - 1;
// false, as soon as it is known, when the result would need more than MAX_SPANS spans.
static bool rebuild_line(const Span* old, Span* rebuilt, int32_t start, int32_t end, const uint8_t* source) {
  int p = 0;            // write position in the rebuilt list
  int q = 0;            // read position in the old list
  int32_t covered = 0;  // pixel at which the old span at q starts

  // Old spans that start left of the new one, the last cut to end at its start.
  while (covered < start) {
    if (p == MAX_SPANS) return false;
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

// Clips the span, rebuilds line y into the scratch list around it and exchanges the two lists.
void span_insert(int16_t x, int16_t y, int16_t length, const uint8_t* source) {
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

  if (!rebuild_line(span_buffer.lines[y]->spans, span_buffer.scratch->spans, start, start + count, source)) {
    // The old list is untouched: the line keeps it.
    ++span_buffer.dropped_inserts;
    return;
  }
  SpanList* rebuilt = span_buffer.scratch;
  span_buffer.scratch = span_buffer.lines[y];
  span_buffer.lines[y] = rebuilt;
}
