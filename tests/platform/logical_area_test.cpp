// The 4:3 logical area: where it shows in a window, and how its points map to the mouse driver's range.
#include <gtest/gtest.h>

#include "demo/host/pc/logical_area.h"

namespace {

// The 320 x 240 logical area maps to 640 x 200: X is doubled, Y is multiplied by 200/240, and
// fractions are dropped. So 100.25,60 gives 200,50. Points outside are clamped, as -3,-40 is to
// 0,0.
TEST(WindowPointer, LogicalPointsMapToTheDriverRangeClamped) {
  const struct {
    float lx, ly;
    int32_t h, v;
  } cases[] = {
      {0, 0, 0, 0},           {0.5f, 1.2f, 1, 1},       {160, 120, 320, 100},     {319.9f, 239.9f, 639, 199},
      {320, 240, 639, 199},   {-3, -40, 0, 0},          {500, 300, 639, 199},     {100.25f, 60, 200, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lx << "," << c.ly);
    // -1 lies outside the range, so an output that is never written fails the check.
    int32_t h = -1, v = -1;
    logical_point_to_mouse(c.lx, c.ly, &h, &v);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(v, c.v);
  }
}

// The tighter side sets the size. At 1000 x 600 the height allows 800 x 600, leaving 100 on each
// side. Sizes and margins round down: 640 x 400 gives a width of 533 and a margin of 53. An empty
// window gives an empty area.
TEST(WindowPointer, LogicalAreaIsTheLargestCentredFourByThreeRectangle) {
  const struct {
    int width, height;
    WindowArea area;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},     {320, 240, {0, 0, 320, 240}},  {1280, 720, {160, 0, 960, 720}},
      {1000, 600, {100, 0, 800, 600}},  {600, 900, {0, 225, 600, 450}}, {640, 400, {53, 0, 533, 400}},
      {641, 480, {0, 0, 640, 480}},     {1, 1, {0, 0, 1, 0}},           {0, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const WindowArea area = logical_area(c.width, c.height);
    EXPECT_EQ(area.x, c.area.x);
    EXPECT_EQ(area.y, c.area.y);
    EXPECT_EQ(area.width, c.area.width);
    EXPECT_EQ(area.height, c.area.height);
  }
}

// At 1000 x 600, X 600 becomes (600 - 100) * 320 / 800 = 200. Points on the bars are not clamped
// here: X 50 gives -20.
TEST(WindowPointer, WindowPointsMapThroughTheLetterbox) {
  const struct {
    int width, height, x, y;
    float lx, ly;
  } cases[] = {
      {960, 720, 480, 360, 160, 120},    {960, 720, 0, 0, 0, 0},          {960, 720, 959, 719, 319.666f, 239.666f},
      {960, 720, 301, 254, 100.333f, 84.666f}, {320, 240, 17, 33, 17, 33},
      {1000, 600, 100, 0, 0, 0},         {1000, 600, 600, 150, 200, 60},   {1000, 600, 900, 600, 320, 240},
      {1000, 600, 50, 300, -20, 120},    {1000, 600, 950, 300, 340, 120},  {600, 900, 300, 225, 160, 0},
      {600, 900, 300, 100, 160, -66.666f}, {600, 900, 150, 675, 80, 240}, {0, 0, 5, 5, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.x << "," << c.y);
    float lx = -1000, ly = -1000;
    window_point_to_logical(c.width, c.height, c.x, c.y, &lx, &ly);
    // The tolerance covers thirds written to three decimals, such as 319.666.
    EXPECT_NEAR(lx, c.lx, 0.001f);
    EXPECT_NEAR(ly, c.ly, 0.001f);
  }
}

}  // namespace
