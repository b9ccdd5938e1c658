// Frame presentation: one block copy per span from its source into the display frame.
#include "demo/present.h"

#include "demo/platform/services.h"
#include "demo/span_buffer.h"
#include "demo/span_copy.h"

// Moves `n` bytes (1 to SCREEN_WIDTH) with fixed-size moves that read and write only the span's own bytes:
// two overlapping moves cover every length from one size to twice that size.
static inline void copy_span_bytes(uint8_t* to, const uint8_t* from, int32_t n) {
  if (n >= 16) {
    if (n > 32) {
      int32_t done = 0;
      for (; done + 32 < n; done += 32) __builtin_memcpy(to + done, from + done, 32);
      __builtin_memcpy(to + n - 32, from + n - 32, 32);
      return;
    }
    __builtin_memcpy(to, from, 16);
    __builtin_memcpy(to + n - 16, from + n - 16, 16);
  } else if (n >= 8) {
    __builtin_memcpy(to, from, 8);
    __builtin_memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    __builtin_memcpy(to, from, 4);
    __builtin_memcpy(to + n - 4, from + n - 4, 4);
  } else {
    // 1 to 3 bytes: the first, the middle and the last, some of them the same byte.
    to[0] = from[0];
    to[n >> 1] = from[n >> 1];
    to[n - 1] = from[n - 1];
  }
}

// Where display_frame is video memory (the DOS build), every store crosses the bus and a byte stored
// twice can show a wrong colour for a moment: there each byte is stored once (demo/span_copy.h).
// Elsewhere the faster moves below store some bytes twice, with the same final frame.
#if defined(PRESENT_EACH_BYTE_ONCE)
constexpr bool EACH_BYTE_ONCE = true;
#else
constexpr bool EACH_BYTE_ONCE = false;
#endif

// Copies each line's spans until they reach SCREEN_WIDTH; entries behind that span are not read.
// Each byte once: the spans of a line are copied one after the other, the destination running on.
// Otherwise a short span whose line has room behind it is moved as one fixed SHORT_SPAN-byte block,
// reading into its source's padding: the bytes written past its end belong to the spans after it, which
// overwrite them.
void present_frame() {
  uint8_t* line_start = display_frame;
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    const Span* span = span_buffer.lines[y]->spans;
    if (EACH_BYTE_ONCE) {
      uint8_t* to = line_start;
      line_start += SCREEN_WIDTH;
      while (to < line_start) {
        to = copy_span_once(to, span->source, span->length);
        ++span;
      }
      continue;
    }
    int32_t covered = 0;
    while (covered < SCREEN_WIDTH) {
      const int32_t n = span->length;
      const uint8_t* from = span->source;
      if (n <= SHORT_SPAN && covered + SHORT_SPAN <= SCREEN_WIDTH) {
        __builtin_memcpy(line_start + covered, from, SHORT_SPAN);
      } else {
        copy_span_bytes(line_start + covered, from, n);
      }
      covered += n;
      ++span;
    }
    line_start += SCREEN_WIDTH;
  }
}
