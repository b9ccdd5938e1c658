// One pass of the demo's frame loop: the background, the 5 x 5 sprite grid around the mouse, the presentation.
#pragma once

#include <cstdint>

constexpr int16_t GRID_SIZE = 5;      // cells in a grid row, and grid rows
constexpr int16_t GRID_PITCH = 50;    // pixels from one cell's position to the next
constexpr int16_t GRID_OFFSET = 125;  // from the mouse position back to the top-left cell

// Composes and presents the frame that shows animation frame `frame_number`; returns the next frame number.
// Needs the span buffer and the loaded assets, and the display in graphics mode.
uint16_t run_pass(uint16_t frame_number);
