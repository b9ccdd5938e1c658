// Frame presentation: one block copy per span from its source into the display frame.
#include "demo/present.h"

#include <cstring>  // Required for: std::memcpy()

#include "demo/platform/services.h"
#include "demo/span_buffer.h"

// Copies each line's spans until they reach SCREEN_WIDTH; entries behind that span are not read.
void present_frame() {
  uint8_t* line_start = display_frame;
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    const Span* span = span_buffer.lines[y]->spans;
    int32_t covered = 0;
    while (covered < SCREEN_WIDTH) {
      std::memcpy(line_start + covered, span->source, static_cast<size_t>(span->length));
      covered += span->length;
      ++span;
    }
    line_start += SCREEN_WIDTH;
  }
}
