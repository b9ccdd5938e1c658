// Fuzz target: any bytes as a sequence of span insertions after the background. After every insertion
// the line's list must equal the span list model and its pixels a plainly painted 320 x 200 picture;
// at the end the presented frame must equal the whole painted picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "demo/platform/services.h"
#include "demo/present.h"
#include "demo/span_buffer.h"
#include "fuzz/fuzz_check.h"
#include "tests/demo/span_model.h"

namespace {

// One insertion in the input: x (2 bytes), y (1 byte, offset so that -28 to 227 are reachable),
// length (2 bytes), and where its source starts in the source pool (1 byte).
constexpr size_t RECORD_BYTES = 6;
constexpr int Y_OFFSET = 28;
// Room for the farthest byte a span may show (the largest source start, a left clip of 32768 and a line)
// and the padding that presentation may read behind it.
constexpr size_t POOL_SIZE = 256 + 32768 + SCREEN_WIDTH + SPAN_SOURCE_PADDING;

// Everything the target keeps between executions.
struct FuzzWorld {
  bool ready;
  std::vector<uint8_t> background;
  std::vector<uint8_t> pool;
  std::vector<ModelSpan> lines[SCREEN_HEIGHT];
  std::vector<uint8_t> painted;
};

FuzzWorld world;

// Takes the span buffer and fills the background and the source pool with bytes that vary with position.
void ready_world() {
  if (world.ready) return;
  FUZZ_CHECK(alloc_span_buffer());
  world.background.resize(SCREEN_BYTES + SPAN_SOURCE_PADDING);
  for (int32_t i = 0; i < SCREEN_BYTES; i++) world.background[i] = static_cast<uint8_t>(i * 7 + i / 320);
  world.pool.resize(POOL_SIZE);
  for (size_t i = 0; i < POOL_SIZE; i++) world.pool[i] = static_cast<uint8_t>((i * 2654435761u) >> 24);
  world.ready = true;
}

// Checks that line y's list, read the way the presentation reads it, is exactly the model's line.
void check_line(int y) { FUZZ_CHECK(spans_match_model(span_buffer.lines[y]->spans, world.lines[y])); }

// Checks line y's pixels, each read through its span, against the painted picture.
void check_line_pixels(int y) {
  uint8_t line[SCREEN_WIDTH];
  int32_t covered = 0;
  for (const Span* span = span_buffer.lines[y]->spans; covered < SCREEN_WIDTH; span++) {
    memcpy(line + covered, span->source, static_cast<size_t>(span->length));
    covered += span->length;
  }
  FUZZ_CHECK(memcmp(line, world.painted.data() + y * SCREEN_WIDTH, SCREEN_WIDTH) == 0);
}

// Paints the span's pixels that lie on the screen onto the picture, one by one.
void paint_span(int32_t x, int32_t y, int32_t length, const uint8_t* source) {
  for (int32_t i = 0; i < length; i++) {
    int32_t column = x + i;
    if (column >= 0 && column < SCREEN_WIDTH) world.painted[y * SCREEN_WIDTH + column] = source[i];
  }
}

// Inserts one span into the buffer and the models and checks line y against both.
void insert_and_check(int16_t x, int16_t y, int16_t length, const uint8_t* source) {
  const uint64_t dropped = span_dropped_inserts();
  int32_t start = std::max<int32_t>(x, 0);
  int32_t end = std::min<int32_t>(static_cast<int32_t>(x) + length, SCREEN_WIDTH);
  bool on_screen = y >= 0 && y < SCREEN_HEIGHT && length > 0 && start < end;
  span_insert(x, y, length, source);
  if (!on_screen) {
    FUZZ_CHECK(span_dropped_inserts() == dropped);
    if (y >= 0 && y < SCREEN_HEIGHT) check_line(y);
    return;
  }
  std::vector<ModelSpan> rebuilt = model_insert(world.lines[y], start, end, source + (start - x));
  FUZZ_CHECK(rebuilt.size() <= world.lines[y].size() + 2);
  if (rebuilt.size() > static_cast<size_t>(MAX_SPANS)) {
    // Refused whole: the line keeps its old list.
    FUZZ_CHECK(span_dropped_inserts() == dropped + 1);
  } else {
    FUZZ_CHECK(span_dropped_inserts() == dropped);
    world.lines[y] = rebuilt;
    paint_span(x, y, length, source);
  }
  FUZZ_CHECK(span_buffer.scratch != span_buffer.lines[y]);
  check_line(y);
  check_line_pixels(y);
}

}  // namespace

// One input: a sequence of insertions, each RECORD_BYTES long; a cut record at the end is ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ready_world();
  world.painted.assign(world.background.begin(), world.background.begin() + SCREEN_BYTES);
  for (int y = 0; y < SCREEN_HEIGHT; y++) {
    const uint8_t* row = world.background.data() + y * SCREEN_WIDTH;
    world.lines[y].assign(1, ModelSpan{0, SCREEN_WIDTH, row});
    span_insert(0, static_cast<int16_t>(y), SCREEN_WIDTH, row);
    check_line(y);
  }

  for (size_t at = 0; at + RECORD_BYTES <= size; at += RECORD_BYTES) {
    const uint8_t* record = data + at;
    int16_t x = static_cast<int16_t>(record[0] | record[1] << 8);
    int16_t y = static_cast<int16_t>(record[2] - Y_OFFSET);
    int16_t length = static_cast<int16_t>(record[3] | record[4] << 8);
    insert_and_check(x, y, length, world.pool.data() + record[5]);
  }

  // Every list is still its own, and the presentation shows exactly the painted picture.
  std::vector<const SpanList*> lists(span_buffer.lines, span_buffer.lines + SCREEN_HEIGHT);
  lists.push_back(span_buffer.scratch);
  std::sort(lists.begin(), lists.end());
  FUZZ_CHECK(std::adjacent_find(lists.begin(), lists.end()) == lists.end());
  present_frame();
  FUZZ_CHECK(memcmp(display_frame, world.painted.data(), SCREEN_BYTES) == 0);
  return 0;
}
