// Heap use of the compositor: a whole frame pass takes nothing from the heap, and the span buffer's
// allocation reports a heap that cannot supply its lists. Every operator new and every C allocation
// call of this binary's own code (linked with --wrap=malloc and friends) goes through the counters below.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <vector>

#include "demo/draw.h"
#include "demo/platform/services.h"
#include "demo/present.h"
#include "demo/span_buffer.h"
#include "tests/demo/compositor_test_support.h"

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* block, size_t size);
void __real_free(void* block);
}

namespace {

// What the heap was asked for while `counting` was set.
struct HeapWatch {
  bool counting;
  long c_allocations;  // malloc, calloc and realloc calls
  long c_releases;     // free calls with a block
  long new_calls;      // operator new and new[], plain and nothrow
  long fail_at;        // index of the C allocation call to fail, or -1
};

HeapWatch heap_watch = {false, 0, 0, 0, -1};

// Starts counting from zero; the C allocation call numbered `fail_at` (from 0) then returns null.
void start_counting(long fail_at = -1) { heap_watch = HeapWatch{true, 0, 0, 0, fail_at}; }
void stop_counting() { heap_watch.counting = false; }

// Counts one C allocation call; true when it is the one to fail.
bool count_c_allocation() {
  if (!heap_watch.counting) return false;
  return heap_watch.c_allocations++ == heap_watch.fail_at;
}

void* counted_new(size_t size) {
  if (heap_watch.counting) ++heap_watch.new_calls;
  return __real_malloc(size == 0 ? 1 : size);
}

}  // namespace

extern "C" void* __wrap_malloc(size_t size) { return count_c_allocation() ? nullptr : __real_malloc(size); }
extern "C" void* __wrap_calloc(size_t count, size_t size) {
  return count_c_allocation() ? nullptr : __real_calloc(count, size);
}
extern "C" void* __wrap_realloc(void* block, size_t size) {
  return count_c_allocation() ? nullptr : __real_realloc(block, size);
}
extern "C" void __wrap_free(void* block) {
  if (heap_watch.counting && block != nullptr) ++heap_watch.c_releases;
  __real_free(block);
}

void* operator new(size_t size) {
  void* block = counted_new(size);
  if (block == nullptr) std::abort();
  return block;
}
void* operator new[](size_t size) {
  void* block = counted_new(size);
  if (block == nullptr) std::abort();
  return block;
}
void* operator new(size_t size, const std::nothrow_t&) noexcept { return counted_new(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return counted_new(size); }
void operator delete(void* block) noexcept { __real_free(block); }
void operator delete[](void* block) noexcept { __real_free(block); }
void operator delete(void* block, size_t) noexcept { __real_free(block); }
void operator delete[](void* block, size_t) noexcept { __real_free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { __real_free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { __real_free(block); }

namespace {

// The same picture with every opaque colour changed and every transparent pixel kept.
TestPicture recoloured(const TestPicture& picture) {
  TestPicture changed = picture;
  for (uint8_t& pixel : changed.pixels) {
    if (pixel != 255) pixel = static_cast<uint8_t>((pixel + 100) % 255);
  }
  return changed;
}

// One pass as the frame loop makes it: the background, then a 5 x 5 grid around (mouse_x, mouse_y).
void compose_pass(const uint8_t* background, const uint8_t* sprite, int16_t mouse_x, int16_t mouse_y) {
  draw_image_rows(0, 0, background, SCREEN_WIDTH, SCREEN_HEIGHT);
  for (int gy = 0; gy < 5; ++gy) {
    for (int gx = 0; gx < 5; ++gx) {
      draw_sprite(static_cast<int16_t>(mouse_x + 50 * gx - 125), static_cast<int16_t>(mouse_y + 50 * gy - 125), sprite);
    }
  }
}

// The frame that pass paints: the background, then each grid cell's opaque pixels.
std::vector<uint8_t> painted_pass(const std::vector<uint8_t>& background, const TestPicture& picture, int mouse_x,
                                  int mouse_y) {
  std::vector<uint8_t> frame = background;
  for (int gy = 0; gy < 5; ++gy) {
    for (int gx = 0; gx < 5; ++gx) paint_picture(frame, mouse_x + 50 * gx - 125, mouse_y + 50 * gy - 125, picture);
  }
  return frame;
}

TEST(FramePass, AllocatesNothingAndCopiesNoPixelsWhileComposing) {
  ASSERT_NO_FATAL_FAILURE(ready_span_buffer());
  std::vector<uint8_t> background = make_test_background(21);
  const TestPicture picture = make_test_picture(48, 48, 8);
  std::vector<uint8_t> sprite = encode_test_sprite(picture);
  std::vector<uint8_t> frame(FRAME_BYTES);
  uint8_t* const saved_frame = display_frame;
  display_frame = frame.data();

  struct Mouse {
    int16_t x, y;
  };
  const Mouse mice[] = {{160, 100}, {0, 0}, {319, 199}, {160, 100}};
  start_counting();
  for (const Mouse& mouse : mice) {
    compose_pass(background.data(), sprite.data(), mouse.x, mouse.y);
    present_frame();
  }
  stop_counting();
  EXPECT_EQ(heap_watch.new_calls, 0);
  EXPECT_EQ(heap_watch.c_allocations, 0);
  EXPECT_EQ(heap_watch.c_releases, 0);
  EXPECT_EQ(frame, painted_pass(background, picture, 160, 100));

  // Compose, then change every source pixel (the sprite's counts stay): the frame shows the new
  // pixels, so the spans point at their sources and nothing was copied before presenting.
  compose_pass(background.data(), sprite.data(), 150, 90);
  const TestPicture changed = recoloured(picture);
  const std::vector<uint8_t> changed_sprite = encode_test_sprite(changed);
  ASSERT_EQ(changed_sprite.size(), sprite.size());
  std::memcpy(sprite.data(), changed_sprite.data(), sprite.size());
  for (uint8_t& pixel : background) pixel = static_cast<uint8_t>(pixel + 1);
  present_frame();
  EXPECT_EQ(frame, painted_pass(background, changed, 150, 90));
  display_frame = saved_frame;
}

TEST(AllocSpanBuffer, TakesTwoHundredAndOneSeparateLists) {
  const SpanBuffer saved = span_buffer;
  start_counting();
  const bool taken = alloc_span_buffer();
  stop_counting();
  ASSERT_TRUE(taken);
  EXPECT_EQ(heap_watch.c_allocations, SCREEN_HEIGHT + 1);
  EXPECT_EQ(heap_watch.new_calls, 0);
  EXPECT_EQ(span_buffer.dropped_inserts, 0u);
  std::set<SpanList*> lists(std::begin(span_buffer.lines), std::end(span_buffer.lines));
  lists.insert(span_buffer.scratch);
  EXPECT_EQ(lists.size(), static_cast<size_t>(SCREEN_HEIGHT + 1));
  EXPECT_EQ(lists.count(nullptr), 0u);
  for (SpanList* list : lists) std::free(list);
  span_buffer = saved;
}

TEST(AllocSpanBuffer, HeapFailureIsReportedAndNothingKept) {
  const SpanBuffer saved = span_buffer;
  // The first list, some line list, the last line list, the scratch list.
  for (const long failing : {0L, 1L, 117L, 199L, 200L}) {
    SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
    start_counting(failing);
    const bool taken = alloc_span_buffer();
    stop_counting();
    EXPECT_FALSE(taken);
    EXPECT_EQ(heap_watch.c_allocations, failing + 1);  // nothing asked for after the failure
    EXPECT_EQ(heap_watch.c_releases, failing);         // every list taken is given back
    for (SpanList* line : span_buffer.lines) ASSERT_EQ(line, nullptr);
    EXPECT_EQ(span_buffer.scratch, nullptr);
  }
  span_buffer = saved;
}

}  // namespace
