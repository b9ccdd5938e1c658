// Helpers shared by the compositor's tests.
#include "tests/demo/compositor_test_support.h"

#include <gtest/gtest.h>

// Turns pictures into sprite bytes, background blocks and directly painted frames, and turns the
// span buffer's lists back into pixels, so a test can compare two independent routes to the same
// frame. The lists live in the global span_buffer, so its lists must be taken once before a line
// is read. One route encodes a picture for drawing and reads the result back from the spans; the
// other paints the same picture straight onto a copy of the background. A malformed line is
// recorded as a test failure and ends the reading of that line.
void ready_span_buffer() {
  static bool ready = false;
  if (ready) return;
  // A failed assertion returns from this function only and leaves ready false, so callers need
  // ASSERT_NO_FATAL_FAILURE to stop too, and a later call tries again.
  ASSERT_TRUE(alloc_span_buffer());
  ready = true;
}

std::vector<Span> line_spans(int y) {
  std::vector<Span> spans;
  const Span* entries = span_buffer.lines[y]->spans;
  int32_t covered = 0;
  while (covered < SCREEN_WIDTH) {
    // Checked before the read, so a line whose lengths never reach the width cannot lead past the
    // last of its MAX_SPANS entries.
    if (spans.size() == static_cast<size_t>(MAX_SPANS)) {
      ADD_FAILURE() << "line " << y << " holds more than " << MAX_SPANS << " spans";
      break;
    }
    const Span span = entries[spans.size()];
    spans.push_back(span);
    // A length of zero or less makes no progress across the line; the bad span stays in the result
    // so that comparisons show it.
    if (span.length < 1) {
      ADD_FAILURE() << "line " << y << " holds a span of length " << span.length;
      break;
    }
    covered += span.length;
  }
  if (covered > SCREEN_WIDTH) ADD_FAILURE() << "line " << y << " spans end at pixel " << covered;
  return spans;
}

Span* line_entries(int y) { return span_buffer.lines[y]->spans; }

bool operator==(const Span& a, const Span& b) { return a.length == b.length && a.source == b.source; }

// The cast to void pointer prints the address; a uint8_t pointer would be streamed as text, up to
// the next zero byte.
void PrintTo(const Span& span, std::ostream* out) {
  *out << "{" << span.length << ", " << static_cast<const void*>(span.source) << "}";
}

TestPicture make_test_picture(int width, int height, int seed) {
  TestPicture picture{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height)};
  const int cx = width / 2;
  const int cy = height / 2;
  // For 48 x 48 this is 576 + 288 = 864: the corner pixel at distance 24, 24 gives 1152 and is
  // transparent, while the middle of the left edge gives 576 and is not cut off.
  const int radius2 = (width / 2) * (width / 2) + (height / 2) * (height / 2) / 2;
  for (int row = 0; row < height; ++row) {
    for (int col = 0; col < width; ++col) {
      const int dx = col - cx;
      const int dy = row - cy;
      const bool corner = dx * dx + dy * dy > radius2;
      // Since 7 and 11 share no factor, a row has a hole at every eleventh column, which splits it
      // into several runs.
      const bool hole = (col * 7 + row * 5 + seed) % 11 == 0;
      const int colour = (col * 3 + row * 17 + seed * 29) % 255;  // 0 to 254, never transparent
      picture.pixels[static_cast<size_t>(row) * width + col] =
          corner || hole ? 255 : static_cast<uint8_t>(colour);
    }
  }
  return picture;
}

// Appends the 16-bit value in little-endian order.
static void put_u16le(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

std::vector<uint8_t> encode_test_sprite(const TestPicture& picture) {
  std::vector<uint8_t> out;
  put_u16le(out, picture.height);
  for (int row = 0; row < picture.height; ++row) {
    const uint8_t* pixels = picture.pixels.data() + static_cast<size_t>(row) * picture.width;
    // The row's run count comes before its runs in the format, so the runs are gathered here until
    // the count is known. It is stored in one byte, which limits a row to 255 runs.
    std::vector<uint8_t> runs;
    int run_count = 0;
    int run_end = 0;  // column after the previous run
    int col = 0;
    while (col < picture.width) {
      while (col < picture.width && pixels[col] == 255) ++col;
      // Transparent pixels at the end of a row need no run.
      if (col == picture.width) break;
      const int first = col;
      while (col < picture.width && pixels[col] != 255) ++col;
      // The skip counts from the end of the previous run, not from the row's start: pixels 255 1 2
      // 255 3 give skip 1, length 2, then skip 1, length 1.
      put_u16le(runs, first - run_end);
      put_u16le(runs, col - first);
      runs.insert(runs.end(), pixels + first, pixels + col);
      run_end = col;
      ++run_count;
    }
    out.push_back(static_cast<uint8_t>(run_count));
    out.insert(out.end(), runs.begin(), runs.end());
  }
  return out;
}

std::vector<uint8_t> make_test_background(int seed) {
  std::vector<uint8_t> background(SCREEN_BYTES);
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      background[static_cast<size_t>(y) * SCREEN_WIDTH + x] = static_cast<uint8_t>(x * 5 + y * 11 + seed);
    }
  }
  return background;
}

std::vector<uint8_t> padded(std::vector<uint8_t> block) {
  // Growing the block may move its bytes, so pointers for spans must be taken from the returned
  // vector.
  block.insert(block.end(), SPAN_SOURCE_PADDING, SOURCE_PADDING_VALUE);
  return block;
}

std::vector<uint8_t> first_bytes(const std::vector<uint8_t>& block, size_t count) {
  return {block.begin(), block.begin() + static_cast<std::ptrdiff_t>(count)};
}

void paint_picture(std::vector<uint8_t>& frame, int x, int y, const TestPicture& picture) {
  for (int row = 0; row < picture.height; ++row) {
    const int line = y + row;
    if (line < 0 || line >= SCREEN_HEIGHT) continue;
    for (int col = 0; col < picture.width; ++col) {
      const int column = x + col;
      if (column < 0 || column >= SCREEN_WIDTH) continue;
      const uint8_t colour = picture.pixels[static_cast<size_t>(row) * picture.width + col];
      // Later pictures overwrite earlier ones, so calls must follow the order in which the sprites
      // are drawn.
      if (colour != 255) frame[static_cast<size_t>(line) * SCREEN_WIDTH + column] = colour;
    }
  }
}

std::vector<uint8_t> render_from_spans() {
  std::vector<uint8_t> frame(SCREEN_BYTES);
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    int32_t covered = 0;
    for (const Span& span : line_spans(y)) {
      // The second condition keeps an overshooting span, already reported by line_spans, from
      // writing into the next line.
      for (int n = 0; n < span.length && covered + n < SCREEN_WIDTH; ++n) {
        frame[static_cast<size_t>(y) * SCREEN_WIDTH + covered + n] = span.source[n];
      }
      covered += span.length;
    }
  }
  return frame;
}
