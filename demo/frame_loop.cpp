// The frame loop's pass: every line gets the background, then the grid's sprites cover it, then the lines are shown.
#include "demo/frame_loop.h"

#include "demo/assets.h"
#include "demo/draw.h"
#include "demo/platform/services.h"
#include "demo/present.h"

uint16_t run_pass(uint16_t frame_number) {
  draw_image_rows(0, 0, demo_assets.background, SCREEN_WIDTH, SCREEN_HEIGHT);
  poll_mouse();
  const uint8_t* sprite = demo_assets.sprite_sheet + FRAME_OFFSETS[frame_number];
  for (int16_t gy = 0; gy < GRID_SIZE; gy++) {
    // Positions wrap as signed 16-bit values, as the mouse position may lie anywhere.
    int16_t y = static_cast<int16_t>(mouse_y + GRID_PITCH * gy - GRID_OFFSET);
    for (int16_t gx = 0; gx < GRID_SIZE; gx++) {
      int16_t x = static_cast<int16_t>(mouse_x + GRID_PITCH * gx - GRID_OFFSET);
      draw_sprite(x, y, sprite);
    }
  }
  uint16_t next = static_cast<uint16_t>((frame_number + 1u) % FRAME_COUNT);
  present_frame();
  return next;
}
