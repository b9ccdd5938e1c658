// The span list model that tests and the span buffer's fuzz target check insertions against: a line as
// pixel intervals, rebuilt by plain interval arithmetic, independent of the buffer's own code.
#pragma once

#include <cstdint>
#include <vector>

#include "demo/span_buffer.h"

// A span of the model, as pixels start to end - 1 of its line.
struct ModelSpan {
  int32_t start;
  int32_t end;
  const uint8_t* source;  // the byte of pixel `start`
};

// The model's line after a span over pixels start to end - 1 (0 <= start < end <= SCREEN_WIDTH): the
// pieces of every old span outside those pixels, in order, with the new span where its pixels lie.
std::vector<ModelSpan> model_insert(const std::vector<ModelSpan>& old, int32_t start, int32_t end,
                                    const uint8_t* source);

// Whether `spans`, read the way the presentation reads them (from entry 0 until the lengths reach
// SCREEN_WIDTH, at most MAX_SPANS entries), are exactly the model's line.
bool spans_match_model(const Span* spans, const std::vector<ModelSpan>& model);
