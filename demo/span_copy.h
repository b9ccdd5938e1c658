// The copy of one span for a display frame that is video memory: each destination byte stored once, in
// order, and nothing stored outside the span.
#pragma once

#include <cstdint>

// The portable form stores through these two; a test may define them before including this header to
// count the stores each destination byte receives.
#ifndef SPAN_COPY_STORE_WORD
#define SPAN_COPY_STORE_WORD(to, from) __builtin_memcpy((to), (from), 4)
#endif
#ifndef SPAN_COPY_STORE_BYTE
#define SPAN_COPY_STORE_BYTE(to, from) (*(to) = *(from))
#endif

// Copies `n` bytes (at least 1) front to back: n / 4 four-byte moves, then the 0 to 3 bytes left, one
// at a time; returns to + n. On the bare 386 build the same moves are rep movsd and rep movsb (the
// direction flag is clear, as the calling convention keeps it).
inline uint8_t* copy_span_once(uint8_t* to, const uint8_t* from, int32_t n) {
#if defined(__i386__) && !__STDC_HOSTED__
  uint32_t count = static_cast<uint32_t>(n) >> 2;
  __asm__ volatile(
      "rep movsl\n\t"
      "movl %3, %%ecx\n\t"
      "rep movsb"
      : "+D"(to), "+S"(from), "+c"(count)
      : "r"(static_cast<uint32_t>(n) & 3u)
      : "memory");
  return to;
#else
  int32_t done = 0;
  for (; done + 4 <= n; done += 4) SPAN_COPY_STORE_WORD(to + done, from + done);
  for (; done < n; ++done) SPAN_COPY_STORE_BYTE(to + done, from + done);
  return to + n;
#endif
}
