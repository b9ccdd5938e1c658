// The frame loop's pass: every line gets the background, then the grid's sprites cover it, then the lines are
// shown; and the bound on the spans that the grid puts on one line.
#include "demo/frame_loop.h"

#include "common/sprite_format.h"
#include "common/sprite_sheet.h"
#include "demo/assets.h"
#include "demo/draw.h"
#include "demo/platform/services.h"
#include "demo/present.h"

uint16_t run_pass(uint16_t frame_number) {
  draw_image_rows(0, 0, demo_assets.background, SCREEN_WIDTH, SCREEN_HEIGHT);
  poll_mouse();
  const uint8_t* sprite = frame_sprite(demo_assets.sprite_sheet, frame_number);
  for (int16_t gy = 0; gy < GRID_SIZE; gy++) {
    // Positions wrap as signed 16-bit values, as the mouse position may lie anywhere.
    int16_t y = static_cast<int16_t>(mouse_y + GRID_PITCH * gy - GRID_OFFSET);
    for (int16_t gx = 0; gx < GRID_SIZE; gx++) {
      int16_t x = static_cast<int16_t>(mouse_x + GRID_PITCH * gx - GRID_OFFSET);
      draw_sprite(x, y, sprite);
    }
  }
  uint16_t next = static_cast<uint16_t>((frame_number + 1u) % FRAME_COUNT);
  // A paced platform lets the frame go to the display only when it may be shown whole.
  wait_for_display();
  present_frame();
  return next;
}

int32_t grid_line_span_need(const uint8_t* sheet, int k) {
  // Runs in each row; within the demo's limits the full fields are the low bytes draw_sprite reads.
  int32_t offset = 0;
  int32_t slot = 0;
  frame_slot(k, &offset, &slot);
  int32_t runs_in_row[SPRITE_WALK_LIMIT + 1] = {};
  SpriteReader reader = start_sprite_reader(sheet + offset, slot, SPRITE_WALK_LIMIT);
  ReadRun run;
  while (next_sprite_run(&reader, &run)) ++runs_in_row[run.row];
  const int32_t rows = reader.rows;
  // A line meets rows b, b + GRID_PITCH, ... of the successive grid rows, those that exist.
  int32_t most_runs = 0;
  for (int first = 0; first < rows; ++first) {
    int32_t runs = 0;
    for (int row = first, gy = 0; gy < GRID_SIZE && row < rows; ++gy, row += GRID_PITCH) runs += runs_in_row[row];
    if (runs > most_runs) most_runs = runs;
  }
  return 1 + 2 * GRID_SIZE * most_runs;
}
