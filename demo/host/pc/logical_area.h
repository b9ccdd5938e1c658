// The 320 x 200 picture as a VGA monitor shows it, at 4:3: a 320 x 240 logical area, where it sits in a
// window or a page's canvas, and how a point over it maps to the mouse driver. Shared by the hosts that
// show the picture and take a pointer.
#pragma once

#include <cstdint>

constexpr int LOGICAL_WIDTH = 320;   // the 320 x 200 picture at a VGA monitor's 4:3 shape
constexpr int LOGICAL_HEIGHT = 240;

// Maps a point in the 320 x 240 logical area to the mouse driver's 640 x 200 range, clamped.
void logical_point_to_mouse(float logical_x, float logical_y, int32_t* horizontal, int32_t* vertical);

// A rectangle of a window, in pixels.
struct WindowArea {
  int x;
  int y;
  int width;
  int height;
};
// Where the 320 x 240 logical area shows in a window `width` x `height`: the largest 4:3 rectangle that
// fits (its other side rounded down), centred, black bars on the sides or above and below.
WindowArea logical_area(int width, int height);
// Maps window point (x, y) of a window `width` x `height` into the logical area shown in it; a point over
// the bars lands outside 0-320 x 0-240.
void window_point_to_logical(int width, int height, int x, int y, float* logical_x, float* logical_y);
