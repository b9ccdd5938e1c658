// Helpers shared by the compositor's tests: the span buffer made ready once, a line's spans read the way
// the presentation reads them, small sprites encoded independently, and plainly painted reference frames.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "demo/span_buffer.h"

// Takes the span buffer's lists once per test process; later calls do nothing.
void ready_span_buffer();

// Line y's spans from the first entry until their lengths reach SCREEN_WIDTH; records a test failure
// when a span is shorter than 1 pixel, the sum overshoots or more than MAX_SPANS entries would be read.
std::vector<Span> line_spans(int y);

// The raw entries of line y's list, for tests that plant stale entries behind a line's last span.
Span* line_entries(int y);

// Span equality for expectations: same length, same source address.
bool operator==(const Span& a, const Span& b);
// Prints a span as {length, source} in failure messages.
void PrintTo(const Span& span, std::ostream* out);

// A picture of `width` x `height` colour indices, 255 transparent, top row first.
struct TestPicture {
  int width;
  int height;
  std::vector<uint8_t> pixels;
};

// A picture with transparent corners and holes, so rows hold several runs; `seed` varies the colours.
TestPicture make_test_picture(int width, int height, int seed);

// Encodes a picture into the zero-skipping sprite format, written here independently of the converter.
std::vector<uint8_t> encode_test_sprite(const TestPicture& picture);

// A 320 x 200 block whose bytes vary with position, offset by `seed`.
std::vector<uint8_t> make_test_background(int seed);

constexpr uint8_t SOURCE_PADDING_VALUE = 0xCD;  // the padding bytes behind a test source, shown by no frame

// `block` followed by SPAN_SOURCE_PADDING bytes of SOURCE_PADDING_VALUE, as every source of a presented
// span must be kept; the block's own bytes stay the first block.size() bytes.
std::vector<uint8_t> padded(std::vector<uint8_t> block);

// The first `count` bytes of `block`, for comparing a padded source with a frame.
std::vector<uint8_t> first_bytes(const std::vector<uint8_t>& block, size_t count);

// Paints the picture's opaque pixels onto a 320 x 200 frame at (x, y), clipped at the screen's edges.
void paint_picture(std::vector<uint8_t>& frame, int x, int y, const TestPicture& picture);

// The 320 x 200 frame that the line lists describe, each pixel read through its span's source.
std::vector<uint8_t> render_from_spans();
