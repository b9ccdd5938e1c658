// Heap use of the compositor: a whole frame pass takes nothing from the heap, and the span buffer's
// allocation and the asset loader report a heap that cannot supply their blocks. Every operator new and
// every C allocation call of this binary's own code (linked with --wrap=malloc and friends) goes through
// the counters below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <set>
#include <vector>

#include "demo/assets.h"
#include "demo/frame_loop.h"
#include "demo/machine/pc/pc.h"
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

// Puts the emulated mouse at screen pixel (x, y), in the driver's units, for the pass's poll.
void place_mouse(int x, int y) {
  pc.mouse.raw_x = 2 * x;
  pc.mouse.raw_y = y;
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
  pc_power_on();
  // The pass's data as the loader keeps it: blocks padded for the presentation, frame 0 at the sheet's start.
  std::vector<uint8_t> background = padded(make_test_background(21));
  const TestPicture picture = make_test_picture(48, 48, 8);
  const std::vector<uint8_t> sprite = encode_test_sprite(picture);
  std::vector<uint8_t> sheet(SPRITE_SHEET_SIZE + SPAN_SOURCE_PADDING, 0);
  ASSERT_LE(sprite.size(), sheet.size());
  std::copy(sprite.begin(), sprite.end(), sheet.begin());
  const DemoAssets saved_assets = demo_assets;
  demo_assets.background = background.data();
  demo_assets.sprite_sheet = sheet.data();
  std::vector<uint8_t> frame(SCREEN_BYTES);
  uint8_t* const saved_frame = display_frame;
  display_frame = frame.data();

  struct Mouse {
    int x, y;
  };
  const Mouse mice[] = {{160, 100}, {0, 0}, {319, 199}, {160, 100}};
  uint16_t next[std::size(mice)];
  start_counting();
  for (size_t k = 0; k < std::size(mice); ++k) {
    place_mouse(mice[k].x, mice[k].y);
    next[k] = run_pass(0);
  }
  stop_counting();
  EXPECT_EQ(heap_watch.new_calls, 0);
  EXPECT_EQ(heap_watch.c_allocations, 0);
  EXPECT_EQ(heap_watch.c_releases, 0);
  for (const uint16_t n : next) EXPECT_EQ(n, 1);
  EXPECT_EQ(frame, painted_pass(first_bytes(background, SCREEN_BYTES), picture, 160, 100));

  // A pass, then every source pixel changed (the sprite's counts stay) and the lists presented again:
  // the frame shows the new pixels, so the spans point at their sources and no pixel was copied before.
  place_mouse(150, 90);
  run_pass(0);
  const TestPicture changed = recoloured(picture);
  const std::vector<uint8_t> changed_sprite = encode_test_sprite(changed);
  ASSERT_EQ(changed_sprite.size(), sprite.size());
  std::copy(changed_sprite.begin(), changed_sprite.end(), sheet.begin());
  for (int32_t i = 0; i < SCREEN_BYTES; ++i) background[i] = static_cast<uint8_t>(background[i] + 1);
  present_frame();
  EXPECT_EQ(frame, painted_pass(first_bytes(background, SCREEN_BYTES), changed, 150, 90));
  display_frame = saved_frame;
  demo_assets = saved_assets;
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

TEST(LoadAssets, HeapThatCannotSupplyABlockIsReportedWithTheFileAndItsSize) {
  // Files of the right sizes; a sheet of zeros holds ten empty sprites.
  const std::vector<uint8_t> sheet(SPRITE_SHEET_SIZE, 0);
  const std::vector<uint8_t> background(BACKGROUND_SIZE, 7);
  const std::vector<uint8_t> palette(PALETTE_SIZE, 9);
  const AssetBytes files = {sheet.data(), sheet.size(), background.data(), background.size(),
                            palette.data(), palette.size()};
  const struct {
    long failing;  // the loader's blocks are taken in file order
    const char* file;
    const char* reason;
  } cases[] = {
      {0, "sprite.bin", "not enough memory for its 13387 bytes"},
      {1, "back.bin", "not enough memory for its 64000 bytes"},
      {2, "palette.bin", "not enough memory for its 768 bytes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    AssetError error = {};
    start_counting(c.failing);
    const bool loaded = load_assets_from_memory(&files, &error);
    stop_counting();
    EXPECT_FALSE(loaded);
    EXPECT_STREQ(error.file, c.file);
    EXPECT_STREQ(error.reason, c.reason);
    free_assets();
  }
}

}  // namespace
