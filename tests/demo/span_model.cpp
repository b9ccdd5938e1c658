// The span list model: interval arithmetic over a line's spans.
#include "tests/demo/span_model.h"

#include <algorithm>

// Cuts old spans against the new interval to rebuild a line, and walks a span array and such a
// line together, adding up pixels, to tell whether they agree.
std::vector<ModelSpan> model_insert(const std::vector<ModelSpan>& old, int32_t start, int32_t end,
                                    const uint8_t* source) {
  std::vector<ModelSpan> rebuilt;
  bool placed = false;
  for (const ModelSpan& span : old) {
    if (span.start < start) rebuilt.push_back({span.start, std::min(span.end, start), span.source});
    // Placed once, after any left piece and before any right piece: 100 to 120 into 0 to 320 gives
    // 0-100, 100-120, 120-320.
    if (!placed && span.end > start) {
      rebuilt.push_back({start, end, source});
      placed = true;
    }
    if (span.end > end) {
      const int32_t from = std::max(span.start, end);
      rebuilt.push_back({from, span.end, span.source + (from - span.start)});
    }
  }
  return rebuilt;
}

bool spans_match_model(const Span* spans, const std::vector<ModelSpan>& model) {
  int32_t covered = 0;
  size_t k = 0;
  while (covered < SCREEN_WIDTH) {
    // Tested before either list is indexed, so a line too short fails here.
    if (k == model.size() || k == static_cast<size_t>(MAX_SPANS)) return false;
    if (spans[k].length < 1 || covered != model[k].start || covered + spans[k].length != model[k].end ||
        spans[k].source != model[k].source) {
      return false;
    }
    covered += spans[k].length;
    k++;
  }
  return k == model.size();
}
