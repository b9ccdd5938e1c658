// Tests of frame presentation into a display frame with guard bytes on both sides.
#include "demo/present.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "demo/draw.h"
#include "demo/platform/services.h"
#include "demo/span_buffer.h"
#include "tests/demo/compositor_test_support.h"

namespace {

constexpr size_t GUARD_BYTES = 4096;  // on each side of the frame
constexpr uint8_t GUARD_VALUE = 0xA5;

class PresentFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ready_span_buffer());
    saved_frame_ = display_frame;
    display_frame = block_.data() + GUARD_BYTES;
    draw_image_rows(0, 0, background_.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
  }
  void TearDown() override { display_frame = saved_frame_; }

  const uint8_t* row(int y) const { return background_.data() + static_cast<size_t>(y) * SCREEN_WIDTH; }

  std::vector<uint8_t> frame() const { return {display_frame, display_frame + SCREEN_BYTES}; }

  // The background's pixels without their padding: the frame that the background alone makes.
  std::vector<uint8_t> background() const { return first_bytes(background_, SCREEN_BYTES); }

  // No byte before or after the frame was written.
  void expect_guards_intact() const {
    for (size_t i = 0; i < GUARD_BYTES; ++i) {
      ASSERT_EQ(block_[i], GUARD_VALUE) << "guard byte " << i << " before the frame";
      ASSERT_EQ(block_[GUARD_BYTES + SCREEN_BYTES + i], GUARD_VALUE) << "guard byte " << i << " after the frame";
    }
  }

  std::vector<uint8_t> block_ = std::vector<uint8_t>(GUARD_BYTES + SCREEN_BYTES + GUARD_BYTES, GUARD_VALUE);
  std::vector<uint8_t> background_ = padded(make_test_background(11));
  uint8_t* saved_frame_ = nullptr;
};

TEST_F(PresentFrame, FullWidthLinesCopyTheirRows) {
  present_frame();
  EXPECT_EQ(frame(), background());
  expect_guards_intact();
}

TEST_F(PresentFrame, LineOfThreeSpansLandsInItsBytes) {
  std::vector<uint8_t> sprite(20);
  for (size_t i = 0; i < sprite.size(); ++i) sprite[i] = static_cast<uint8_t>(200 + i);
  sprite = padded(sprite);
  span_insert(100, 1, 20, sprite.data());
  ASSERT_EQ(line_spans(1), (std::vector<Span>{{100, row(1)}, {20, sprite.data()}, {200, row(1) + 120}}));
  present_frame();
  const uint8_t* b = row(1);
  EXPECT_EQ(0, std::memcmp(display_frame + 320, b, 100));
  EXPECT_EQ(0, std::memcmp(display_frame + 420, sprite.data(), 20));
  EXPECT_EQ(0, std::memcmp(display_frame + 440, b + 120, 200));
  EXPECT_EQ(0, std::memcmp(display_frame, background_.data(), 320));
  EXPECT_EQ(0, std::memcmp(display_frame + 640, background_.data() + 640, SCREEN_BYTES - 640));
  expect_guards_intact();
}

TEST_F(PresentFrame, OddLengthsAreCopiedWhole) {
  std::vector<uint8_t> source(320);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 1);
  source = padded(source);
  std::vector<uint8_t> expected = background();
  // Spans of 1, 3, 5, ... pixels with one-pixel gaps, on lines 2 and 199; the last ends at pixel 319.
  for (const int y : {2, 199}) {
    int x = 0;
    for (int length = 1; x + length <= SCREEN_WIDTH; length += 2) {
      span_insert(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(length), source.data() + x);
      std::memcpy(expected.data() + y * SCREEN_WIDTH + x, source.data() + x, static_cast<size_t>(length));
      x += length + 1;
    }
    span_insert(317, static_cast<int16_t>(y), 3, source.data() + 317);
    std::memcpy(expected.data() + y * SCREEN_WIDTH + 317, source.data() + 317, 3);
  }
  present_frame();
  EXPECT_EQ(frame(), expected);
  EXPECT_EQ(display_frame[SCREEN_BYTES - 1], source[319]);
  expect_guards_intact();
}

TEST_F(PresentFrame, StaleEntriesBehindTheLastSpanHaveNoEffect) {
  const std::vector<uint8_t> poison = padded(std::vector<uint8_t>(512, 0xEE));
  std::vector<uint8_t> replacement = make_test_background(77);
  replacement.resize(SCREEN_BYTES + 3, 0x3C);  // the last line reads 3 bytes past the picture
  replacement = padded(replacement);
  for (const int y : {0, 100, 199}) {
    // Many spans first, so that the lists hold left-over entries; then one full-width span.
    for (int x = 0; x < SCREEN_WIDTH; x += 9) span_insert(static_cast<int16_t>(x), static_cast<int16_t>(y), 4, poison.data());
    span_insert(-3, static_cast<int16_t>(y), 330, replacement.data() + y * SCREEN_WIDTH);  // pixel 0 from byte 3
    ASSERT_EQ(line_spans(y).size(), 1u);
    // Entries behind the line's one span, made as harmful as possible.
    Span* entries = line_entries(y);
    for (int k = 1; k < MAX_SPANS; ++k) entries[k] = Span{static_cast<int16_t>(k % 2 == 0 ? 320 : 7), poison.data()};
  }
  present_frame();
  std::vector<uint8_t> expected = background();
  for (const int y : {0, 100, 199}) {
    std::memcpy(expected.data() + y * SCREEN_WIDTH, replacement.data() + y * SCREEN_WIDTH + 3, SCREEN_WIDTH);
  }
  EXPECT_EQ(frame(), expected);
  expect_guards_intact();
}

TEST_F(PresentFrame, FrameEqualsTheLinesRead) {
  const TestPicture picture = make_test_picture(48, 48, 9);
  const std::vector<uint8_t> sprite = padded(encode_test_sprite(picture));
  for (int k = 0; k < 25; ++k) draw_sprite(static_cast<int16_t>(-30 + 73 * (k % 5)), static_cast<int16_t>(-30 + 55 * (k / 5)), sprite.data());
  present_frame();
  EXPECT_EQ(frame(), render_from_spans());
  expect_guards_intact();
}

// Short spans are moved as fixed SHORT_SPAN-byte blocks reading into their sources' padding; at a line's
// end that move must not reach past pixel 319, least of all past the frame's last byte.
TEST_F(PresentFrame, ShortSpansEndingTheLineStayWithinIt) {
  struct Ending {
    const char* name;
    int16_t first;  // where the last short span starts; it runs to pixel 319
  };
  const Ending endings[] = {
      {"one pixel", 319},          {"three pixels", 317},        {"twelve pixels", 308},
      {"twenty pixels", 300},      {"one below SHORT_SPAN", 289}, {"exactly SHORT_SPAN", 288},
      {"one over SHORT_SPAN", 287},
  };
  std::vector<uint8_t> source(SCREEN_WIDTH);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 3 + 2);
  source = padded(source);
  for (const Ending& ending : endings) {
    for (const int y : {0, 150, 199}) {
      SCOPED_TRACE(std::string(ending.name) + " on line " + std::to_string(y));
      std::fill(block_.begin(), block_.end(), GUARD_VALUE);
      draw_image_rows(0, 0, background_.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
      // Short spans before it too, so that the line's end is reached by a run of fixed moves.
      const int16_t line = static_cast<int16_t>(y);
      span_insert(static_cast<int16_t>(ending.first - 40), line, 7, source.data() + ending.first - 40);
      span_insert(ending.first, line, static_cast<int16_t>(SCREEN_WIDTH - ending.first), source.data() + ending.first);
      present_frame();
      std::vector<uint8_t> expected = background();
      uint8_t* expected_line = expected.data() + y * SCREEN_WIDTH;
      std::memcpy(expected_line + ending.first - 40, source.data() + ending.first - 40, 7);
      std::memcpy(expected_line + ending.first, source.data() + ending.first, SCREEN_WIDTH - ending.first);
      EXPECT_EQ(frame(), expected);
      expect_guards_intact();
    }
  }
}

}  // namespace
