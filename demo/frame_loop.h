// One pass of the demo's frame loop: the background, the 5 x 5 sprite grid around the mouse, the presentation;
// and how many spans the grid can need on one screen line.
#pragma once

#include <cstdint>

constexpr int16_t GRID_SIZE = 5;      // cells in a grid row, and grid rows
constexpr int16_t GRID_PITCH = 50;    // pixels from one cell's position to the next
constexpr int16_t GRID_OFFSET = 125;  // from the mouse position back to the top-left cell

// Composes the frame that shows animation frame `frame_number`, waits for the display as the platform's
// pace asks (wait_for_display) and presents it; returns the next frame number.
// Needs the span buffer and the loaded assets, and the display in graphics mode.
uint16_t run_pass(uint16_t frame_number);

// The most spans one screen line can need while the grid shows `sprite`, wherever the mouse is: the
// background's span and two for each run the line meets (an insertion adds at most two spans). A line
// meets one sprite row in each of the GRID_SIZE cells of a grid row, and rows GRID_PITCH apart in
// successive grid rows. Above MAX_SPANS, runs can be dropped by the span buffer and not drawn.
// The sprite is frame k of `sheet` (SPRITE_SHEET_SIZE bytes), one that check_sheet accepts within its slot.
int32_t grid_line_span_need(const uint8_t* sheet, int k);
