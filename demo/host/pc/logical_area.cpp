// The logical area's place in a window and the pointer's mapping onto the mouse driver's range.
#include "demo/host/pc/logical_area.h"

#include <cmath>

#include "demo/platform/machine.h"  // the mouse driver's range

// Places a centred 4:3 rectangle in a window and carries a pointer through it in two stages,
// window pixels to logical units, then logical units to mouse units, where points over the bars
// are finally clamped to the nearest edge.
void logical_point_to_mouse(float logical_x, float logical_y, int32_t* horizontal, int32_t* vertical) {
  const float x = std::floor(logical_x * (MOUSE_MAX_X + 1) / LOGICAL_WIDTH);
  const float y = std::floor(logical_y * (MOUSE_MAX_Y + 1) / LOGICAL_HEIGHT);
  *horizontal = x < 0 ? 0 : x > MOUSE_MAX_X ? MOUSE_MAX_X : static_cast<int32_t>(x);
  *vertical = y < 0 ? 0 : y > MOUSE_MAX_Y ? MOUSE_MAX_Y : static_cast<int32_t>(y);
}

WindowArea logical_area(int width, int height) {
  // Cross-multiplying in 64 bits compares the shapes without rounding or overflow: 1920 x 1080
  // goes this way and gives {240, 0, 1440, 1080}.
  if (int64_t{width} * LOGICAL_HEIGHT > int64_t{height} * LOGICAL_WIDTH) {  // wider than 4:3: bars at the sides
    const int shown = static_cast<int>(int64_t{height} * LOGICAL_WIDTH / LOGICAL_HEIGHT);
    return {(width - shown) / 2, 0, shown, height};
  }
  const int shown = static_cast<int>(int64_t{width} * LOGICAL_HEIGHT / LOGICAL_WIDTH);
  return {0, (height - shown) / 2, width, shown};
}

void window_point_to_logical(int width, int height, int x, int y, float* logical_x, float* logical_y) {
  // A side can round down to 0 in a tiny window, hence the tests before dividing.
  const WindowArea area = logical_area(width, height);
  *logical_x = area.width > 0 ? static_cast<float>(x - area.x) * LOGICAL_WIDTH / static_cast<float>(area.width) : 0;
  *logical_y = area.height > 0 ? static_cast<float>(y - area.y) * LOGICAL_HEIGHT / static_cast<float>(area.height) : 0;
}
