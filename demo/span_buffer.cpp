// The scan-line span buffer: allocation of the 201 lists (insertion is inline in the header).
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

#if defined(__i386__) && !__STDC_HOSTED__
bool span_rebuild_line_near_full(const Span* old, Span* rebuilt, int32_t start, int32_t end, const uint8_t* source) {
  return span_rebuild_line_checked(old, rebuilt, start, end, source);
}
#endif
