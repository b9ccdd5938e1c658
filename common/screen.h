// Screen geometry of the 320 x 200, 256-colour display that the demo composes for.
#pragma once

#include <cstdint>

constexpr int16_t SCREEN_WIDTH = 320;   // pixels per line
constexpr int16_t SCREEN_HEIGHT = 200;  // lines, 0 at the top
constexpr int32_t SCREEN_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT;  // one colour index per pixel
