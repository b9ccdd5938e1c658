// The presentation that stores each byte once (the DOS build's), built here with every store counted:
// each destination byte must receive exactly one store, in order, and no byte outside the frame any.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/common/store_tally.h"

namespace {

StoreTally tally;

}  // namespace

#define SPAN_COPY_STORE_WORD(to, from) tally_store(&tally, (to), (from), 4)
#define SPAN_COPY_STORE_BYTE(to, from) tally_store(&tally, (to), (from), 1)
#include "demo/present.cpp"

#include "demo/draw.h"
#include "demo/platform/services.h"
#include "tests/demo/compositor_test_support.h"

namespace {

constexpr size_t GUARD_BYTES = 64;  // watched on each side of the destination

// Fails unless bytes [first, first + count) of the watched block got one store each, the rest none.
void expect_each_byte_once(size_t first, size_t count, const char* what) {
  size_t wrong = 0;
  for (size_t i = 0; i < tally.size; ++i) {
    const int want = i >= first && i < first + count ? 1 : 0;
    if (tally.counts[i] != want && wrong++ < 4) {
      ADD_FAILURE() << what << ": byte " << i << " of the block stored " << tally.counts[i] << " times, not " << want;
    }
  }
  EXPECT_EQ(wrong, 0u) << what << ": bytes stored other than once";
  EXPECT_EQ(tally.strays, 0u) << what << ": stores outside the watched block";
  EXPECT_EQ(tally.backward, 0u) << what << ": stores that went back over earlier ones";
}

TEST(StoreCount, SpanCopyStoresEveryByteOnceForEveryLengthAndOffset) {
  std::vector<uint8_t> source(SCREEN_WIDTH + 4);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + 1);
  std::vector<uint8_t> block(GUARD_BYTES + SCREEN_WIDTH + GUARD_BYTES);
  for (int length = 1; length <= SCREEN_WIDTH; ++length) {
    for (int offset = 0; offset + length <= SCREEN_WIDTH; ++offset) {
      const uint8_t* from = source.data() + (offset + length) % 4;
      uint8_t* to = block.data() + GUARD_BYTES + offset;
      watch_stores(&tally, block.data(), block.size());
      ASSERT_EQ(copy_span_once(to, from, length), to + length) << "length " << length << " at " << offset;
      ASSERT_EQ(0, std::memcmp(to, from, static_cast<size_t>(length))) << "length " << length << " at " << offset;
      SCOPED_TRACE("length " + std::to_string(length) + " at offset " + std::to_string(offset));
      expect_each_byte_once(GUARD_BYTES + static_cast<size_t>(offset), static_cast<size_t>(length), "span copy");
      if (HasFailure()) return;
    }
  }
}

// A frame of many short spans and lines clipped at both edges: the 64,000 bytes get one store each, line
// after line, each from left to right, and the frame shows what the spans describe.
TEST(StoreCount, PresentFrameStoresEveryByteOfTheFrameOnceInOrder) {
  ASSERT_NO_FATAL_FAILURE(ready_span_buffer());
  const std::vector<uint8_t> background = padded(make_test_background(5));
  const std::vector<uint8_t> sprite = padded(encode_test_sprite(make_test_picture(41, 37, 3)));
  const std::vector<uint8_t> small = padded(encode_test_sprite(make_test_picture(7, 9, 8)));
  draw_image_rows(0, 0, background.data(), SCREEN_WIDTH, SCREEN_HEIGHT);
  for (int k = 0; k < 25; ++k) {
    draw_sprite(static_cast<int16_t>(-20 + 73 * (k % 5)), static_cast<int16_t>(-15 + 49 * (k / 5)), sprite.data());
  }
  for (int k = 0; k < 60; ++k) draw_sprite(static_cast<int16_t>(k * 11 - 8), static_cast<int16_t>(k * 3), small.data());

  std::vector<uint8_t> block(GUARD_BYTES + SCREEN_BYTES + GUARD_BYTES);
  uint8_t* const saved_frame = display_frame;
  display_frame = block.data() + GUARD_BYTES;
  watch_stores(&tally, block.data(), block.size());
  present_frame();
  const std::vector<uint8_t> shown(display_frame, display_frame + SCREEN_BYTES);
  display_frame = saved_frame;

  expect_each_byte_once(GUARD_BYTES, SCREEN_BYTES, "present_frame");
  EXPECT_EQ(shown, render_from_spans());
}

}  // namespace
