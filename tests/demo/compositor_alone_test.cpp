// The compositor with a display frame of its own and no platform linked: a sprite over a background.
#include "demo/draw.h"
#include "demo/platform/services.h"
#include "demo/present.h"
#include "demo/span_buffer.h"

static uint8_t frame[SCREEN_BYTES];
uint8_t* display_frame = frame;
static uint8_t background[SCREEN_BYTES + SPAN_SOURCE_PADDING];
// One row of one run: skip 2 pixels, then 3 opaque ones; the padding rule's bytes behind it.
static const uint8_t SPRITE[10 + SPAN_SOURCE_PADDING] = {1, 0, 1, 2, 0, 3, 0, 7, 8, 9};

int main() {
  if (!alloc_span_buffer()) return 1;
  for (int32_t i = 0; i < SCREEN_BYTES; ++i) background[i] = static_cast<uint8_t>(i % 251);
  draw_image_rows(0, 0, background, SCREEN_WIDTH, SCREEN_HEIGHT);
  draw_sprite(10, 5, SPRITE);
  present_frame();
  const uint8_t* line = frame + 5 * SCREEN_WIDTH;
  const uint8_t* row = background + 5 * SCREEN_WIDTH;
  const bool sprite_over_row = line[11] == row[11] && line[12] == 7 && line[14] == 9 && line[15] == row[15];
  return sprite_over_row && frame[SCREEN_BYTES - 1] == background[SCREEN_BYTES - 1] ? 0 : 1;
}
