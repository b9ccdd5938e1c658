// Tests of image and sprite drawing: which spans each call enters.
#include "demo/draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "demo/span_buffer.h"
#include "tests/demo/compositor_test_support.h"

namespace {

// Three rows: one run of 3 at position 2; no runs; runs of 1 at 0 and of 2 at 5.
const std::vector<uint8_t> THREE_ROW_SPRITE = {
    0x03, 0x00,                                      // row_count 3
    0x01, 0x02, 0x00, 0x03, 0x00, 0x0A, 0x0B, 0x0C,  // row 0
    0x00,                                            // row 1
    0x02, 0x00, 0x00, 0x01, 0x00, 0x14,              // row 2, first run
    0x04, 0x00, 0x02, 0x00, 0x15, 0x16,              // row 2, second run
};

// Width 4: rows 255 255 255 255 / 1 2 255 255 / 255 255 255 4.
const std::vector<uint8_t> FOUR_WIDE_SPRITE = {
    0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00, 0x01, 0x02, 0x01, 0x03, 0x00, 0x01, 0x00, 0x04,
};

// Fixture that gives each test a line buffer holding one full-width background span per line. The
// buffer is global and its spans point into this object and into the tests' local blocks, so
// entries left by an earlier test point to freed memory until SetUp replaces them. The aliases
// below reuse it under separate suite names.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the lists, SetUp must end here, before the draw would use them.
    ASSERT_NO_FATAL_FAILURE(ready_span_buffer());
    draw_image_rows(0, 0, background_.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
  }

  const uint8_t* row(int y) const { return background_.data() + static_cast<size_t>(y) * SCREEN_WIDTH; }

  // Every line outside [first, last] still holds only its background span.
  void expect_background_outside(int first, int last) {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      // A range of -1 to -1 contains no line, so every line is then checked.
      if (y >= first && y <= last) continue;
      ASSERT_EQ(line_spans(y), (std::vector<Span>{{SCREEN_WIDTH, row(y)}})) << "line " << y;
    }
  }

  std::vector<uint8_t> background_ = make_test_background(3);
};

using DrawImageRows = Drawing;

TEST_F(DrawImageRows, FullScreenImageReplacesEveryLine) {
  std::vector<uint8_t> other = make_test_background(90);
  for (int y = 0; y < SCREEN_HEIGHT; y += 7) span_insert(static_cast<int16_t>(y), static_cast<int16_t>(y), 30, other.data());
  draw_image_rows(0, 0, other.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    ASSERT_EQ(line_spans(y), (std::vector<Span>{{SCREEN_WIDTH, other.data() + y * SCREEN_WIDTH}})) << "line " << y;
  }
}

TEST_F(DrawImageRows, RowsAboveTheTopStillAdvanceTheSource) {
  std::vector<uint8_t> image = make_test_background(50);
  draw_image_rows(0, -10, image.data(), SCREEN_WIDTH, 20);
  for (int y = 0; y < 10; ++y) {
    ASSERT_EQ(line_spans(y), (std::vector<Span>{{SCREEN_WIDTH, image.data() + (y + 10) * SCREEN_WIDTH}}))
        << "line " << y;
  }
  expect_background_outside(0, 9);
}

TEST_F(DrawImageRows, NarrowImageIsClippedRowByRow) {
  std::vector<uint8_t> image(40);
  draw_image_rows(-5, 198, image.data(), 10, 4);  // rows 2 and 3 fall below the screen
  // Five of the ten columns lie left of pixel 0, so the source starts 5 bytes into each row: byte
  // 5 for row 0, byte 10 + 5 = 15 for row 1.
  EXPECT_EQ(line_spans(198), (std::vector<Span>{{5, image.data() + 5}, {315, row(198) + 5}}));
  EXPECT_EQ(line_spans(199), (std::vector<Span>{{5, image.data() + 15}, {315, row(199) + 5}}));
  // Clipping on the right only shortens the span to 320 - 315 = 5 pixels; its source stays at the
  // row's first byte.
  draw_image_rows(315, 197, image.data(), 10, 1);
  EXPECT_EQ(line_spans(197), (std::vector<Span>{{315, row(197)}, {5, image.data()}}));
  expect_background_outside(197, 199);
}

TEST_F(DrawImageRows, CountZeroEntersNothing) {
  std::vector<uint8_t> image(64);
  draw_image_rows(0, 0, nullptr, SCREEN_WIDTH, 0);  // no source is read or entered
  draw_image_rows(5, 5, image.data(), 10, 0);
  expect_background_outside(-1, -1);
}

using DrawSprite = Drawing;

TEST_F(DrawSprite, ThreeRowSpriteAtHundredFifty) {
  const uint8_t* s = THREE_ROW_SPRITE.data();
  draw_sprite(100, 50, s);
  // The first run's pixels follow the row count, the run count, the skip and the length, 2 + 1 + 2
  // + 2 = 7 bytes in. Skip 2 puts them at pixel 102, and the background resumes at 105 with its
  // source moved on by as much.
  EXPECT_EQ(line_spans(50), (std::vector<Span>{{102, row(50)}, {3, s + 7}, {215, row(50) + 105}}));
  EXPECT_EQ(line_spans(51), (std::vector<Span>{{320, row(51)}}));
  // The second run skips 4 from the end of the first, so it starts at position 0 + 1 + 4 = 5,
  // pixel 105, and four background pixels show between the runs.
  EXPECT_EQ(line_spans(52), (std::vector<Span>{{100, row(52)}, {1, s + 16}, {4, row(52) + 101}, {2, s + 21},
                                               {213, row(52) + 107}}));
  expect_background_outside(50, 52);
}

TEST_F(DrawSprite, ThreeRowSpriteAtBottomLeftCorner) {
  const uint8_t* s = THREE_ROW_SPRITE.data();
  draw_sprite(-3, 198, s);
  EXPECT_EQ(line_spans(198), (std::vector<Span>{{2, s + 8}, {318, row(198) + 2}}));
  expect_background_outside(198, 198);
}

TEST_F(DrawSprite, FourWideSpriteSkipsItsEmptyFirstRow) {
  const uint8_t* s = FOUR_WIDE_SPRITE.data();
  draw_sprite(10, 20, s);
  EXPECT_EQ(line_spans(21), (std::vector<Span>{{10, row(21)}, {2, s + 8}, {308, row(21) + 12}}));
  EXPECT_EQ(line_spans(22), (std::vector<Span>{{13, row(22)}, {1, s + 15}, {306, row(22) + 14}}));
  expect_background_outside(21, 22);
}

TEST_F(DrawSprite, NoRowsReadsOnlyTheRowCountsLowByte) {
  // The block ends after the low byte, so a walk that needed the high byte would read outside it.
  std::vector<uint8_t> one_byte = {0x00};
  draw_sprite(10, 10, one_byte.data());
  std::vector<uint8_t> high_byte_only = {0x00, 0x01};  // 256 rows: the walk sees 0
  draw_sprite(10, 10, high_byte_only.data());
  expect_background_outside(-1, -1);
}

TEST_F(DrawSprite, RunsArePlacedBySkipsAndLengths) {
  // One row: 2 pixels at 3, an empty run, 3 pixels at 6, 1 pixel at position 255.
  const std::vector<uint8_t> sprite = {
      0x01, 0x00, 0x04,                                  //
      0x03, 0x00, 0x02, 0x00, 0x51, 0x52,                // skip 3, length 2
      0x00, 0x00, 0x00, 0x00,                            // skip 0, length 0
      0x01, 0x00, 0x03, 0x00, 0x53, 0x54, 0x55,          // skip 1, length 3
      0xF6, 0x00, 0x01, 0x00, 0x56,                      // skip 246, length 1
  };
  const uint8_t* s = sprite.data();
  draw_sprite(10, 7, s);
  // The empty run at position 5 enters no span and does not split the background: skip 1 then
  // leads to position 6, so pixel 15 stays one background span. The last run starts at 9 + 246 =
  // 255, which is pixel 265.
  EXPECT_EQ(line_spans(7), (std::vector<Span>{{13, row(7)}, {2, s + 7}, {1, row(7) + 15}, {3, s + 17},
                                              {246, row(7) + 19}, {1, s + 24}, {54, row(7) + 266}}));
  draw_sprite(-255, 8, s);  // only the run at position 255 reaches the screen, at pixel 0
  EXPECT_EQ(line_spans(8), (std::vector<Span>{{1, s + 24}, {319, row(8) + 1}}));
  expect_background_outside(7, 8);
}

TEST_F(DrawSprite, AllTwoHundredFiftyFiveRowsAreWalked) {
  // Row r holds one pixel at position r % 100.
  std::vector<uint8_t> sprite = {0xFF, 0x00};
  // Each row takes six bytes, one for the run count, two each for skip and length, and one pixel,
  // so the pixel of row r is at byte 2 + 6 * r + 5.
  for (int r = 0; r < 255; ++r) {
    const uint8_t row_bytes[] = {0x01, static_cast<uint8_t>(r % 100), 0x00, 0x01, 0x00, static_cast<uint8_t>(r)};
    sprite.insert(sprite.end(), std::begin(row_bytes), std::end(row_bytes));
  }
  draw_sprite(0, -50, sprite.data());
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    const int r = y + 50;
    const int at = r % 100;
    std::vector<Span> expected;
    if (at > 0) expected.push_back({static_cast<int16_t>(at), row(y)});
    expected.push_back({1, sprite.data() + 2 + 6 * r + 5});
    expected.push_back({static_cast<int16_t>(SCREEN_WIDTH - at - 1), row(y) + at + 1});
    ASSERT_EQ(line_spans(y), expected) << "line " << y;
  }
}

// Sprites drawn in order at these places; the frame read from the lists equals a painting of them.
struct PlacedSprites {
  const char* name;
  std::vector<std::array<int, 3>> sprites;  // x, y, picture seed
};

TEST_F(DrawSprite, MatchesPaintedPicturesAtAnyPlace) {
  // The pictures are 48 pixels square, so -47 leaves one column or row on the screen, and -48, 320
  // and 200 are the first places wholly off it. At (319, 199) only the picture's transparent
  // corner is on the screen, so the background must show unchanged.
  const PlacedSprites cases[] = {
      {"inside", {{100, 50, 1}}},
      {"off the left and top", {{-20, -20, 2}}},
      {"off the right and bottom", {{300, 180, 3}}},
      {"one column on the screen", {{-47, 60, 4}}},
      {"corner pixel only", {{319, 199, 5}}},
      {"one row on the screen", {{10, -47, 6}}},
      {"wholly off", {{-48, 0, 7}, {320, 0, 7}, {0, 200, 7}, {0, -48, 7}}},
      {"overlapping", {{100, 50, 1}, {120, 60, 2}}},
      {"same place", {{200, 100, 3}, {200, 100, 4}}},
      {"grid", {{35, -25, 5}, {85, -25, 5}, {35, 25, 5}, {60, 0, 5}, {70, 10, 6}}},
  };
  for (const PlacedSprites& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the previous case's spans, whose sprite bytes were freed at the end of that loop
    // turn.
    draw_image_rows(0, 0, background_.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
    std::vector<uint8_t> expected = background_;
    // Keeps every sprite of the case alive until the lists are read, since the spans point into
    // these bytes. When the outer vector grows it moves the inner ones, which keep their storage,
    // so earlier spans stay valid.
    std::vector<std::vector<uint8_t>> encoded;
    for (const auto& [x, y, seed] : c.sprites) {
      const TestPicture picture = make_test_picture(48, 48, seed);
      encoded.push_back(encode_test_sprite(picture));
      draw_sprite(static_cast<int16_t>(x), static_cast<int16_t>(y), encoded.back().data());
      paint_picture(expected, x, y, picture);
    }
    // Compares pixels, not spans, so the expectation needs no knowledge of how overlapping sprites
    // divide a line.
    EXPECT_EQ(render_from_spans(), expected);
  }
}

}  // namespace
