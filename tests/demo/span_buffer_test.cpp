// Tests of span insertion: clipping, covering, the line invariant and the capacity rule.
#include "demo/span_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "tests/demo/compositor_test_support.h"
#include "tests/demo/span_model.h"

namespace {

// Where a span's bytes come from in the tables: a background row or one of three sprite blocks.
enum Block { B, S, S2, S3 };

// A span as a table writes it: {length, block + offset}.
struct SpanAt {
  int16_t length;
  Block block;
  int offset;
};

// One insertion of a table row, its source at the start of `block`.
struct Insertion {
  int16_t x;
  int16_t length;
  Block block;
};

struct InsertCase {
  const char* name;
  std::vector<Insertion> insertions;
  std::vector<SpanAt> expected;  // the line's list afterwards
};

constexpr size_t SPRITE_BLOCK_BYTES = 65536;  // room for any 16-bit span length

class SpanInsert : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(ready_span_buffer());
    for (size_t i = 0; i < blocks_.size(); ++i) blocks_[i].assign(SPRITE_BLOCK_BYTES, static_cast<uint8_t>(i));
    for (int y = 0; y < SCREEN_HEIGHT; ++y) span_insert(0, static_cast<int16_t>(y), SCREEN_WIDTH, row(y));
  }

  // Start of background row y.
  const uint8_t* row(int y) const { return background_.data() + static_cast<size_t>(y) * SCREEN_WIDTH; }

  // Address of a table's block + offset for line y.
  const uint8_t* address(Block block, int offset, int y) const {
    if (block == B) return row(y) + offset;
    return blocks_[block - S].data() + offset;
  }

  std::vector<Span> spans_of(const std::vector<SpanAt>& table, int y) const {
    std::vector<Span> spans;
    for (const SpanAt& at : table) spans.push_back(Span{at.length, address(at.block, at.offset, y)});
    return spans;
  }

  // Runs each case on line y from the background alone; checks y's list and that no other line moved.
  void run_cases(const std::vector<InsertCase>& cases, int y) {
    for (const InsertCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " on line " + std::to_string(y));
      span_insert(0, static_cast<int16_t>(y), SCREEN_WIDTH, row(y));
      const uint64_t dropped = span_buffer.dropped_inserts;
      for (const Insertion& in : c.insertions) {
        span_insert(in.x, static_cast<int16_t>(y), in.length, address(in.block, 0, y));
      }
      EXPECT_EQ(line_spans(y), spans_of(c.expected, y));
      EXPECT_EQ(span_buffer.dropped_inserts, dropped);
      expect_background_except(y);
    }
  }

  // Every line but `skip` still holds its one background span.
  void expect_background_except(int skip) {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
      if (y == skip) continue;
      ASSERT_EQ(line_spans(y), (std::vector<Span>{{SCREEN_WIDTH, row(y)}})) << "line " << y;
    }
  }

  std::vector<uint8_t> background_ = make_test_background(0);
  std::array<std::vector<uint8_t>, 3> blocks_;
};

const std::vector<InsertCase> EDGE_CASES = {
    {"split in three", {{100, 20, S}}, {{100, B, 0}, {20, S, 0}, {200, B, 120}}},
    {"later cuts earlier", {{100, 20, S}, {110, 30, S2}}, {{100, B, 0}, {10, S, 0}, {30, S2, 0}, {180, B, 140}}},
    {"both sprite spans dropped",
     {{100, 20, S}, {130, 10, S2}, {90, 60, S3}},
     {{90, B, 0}, {60, S3, 0}, {170, B, 150}}},
    {"same place replaces", {{100, 20, S}, {100, 20, S2}}, {{100, B, 0}, {20, S2, 0}, {200, B, 120}}},
    {"adjacent on the right",
     {{100, 20, S}, {120, 5, S2}},
     {{100, B, 0}, {20, S, 0}, {5, S2, 0}, {195, B, 125}}},
    {"adjacent on the left",
     {{100, 20, S}, {95, 5, S2}},
     {{95, B, 0}, {5, S2, 0}, {20, S, 0}, {200, B, 120}}},
    {"left clip", {{-10, 25, S}}, {{15, S, 10}, {305, B, 15}}},
    {"left clip to one pixel", {{-24, 25, S}}, {{1, S, 24}, {319, B, 1}}},
    {"ends at pixel 0", {{-25, 25, S}}, {{320, B, 0}}},
    {"wholly left", {{-30, 25, S}}, {{320, B, 0}}},
    {"ends at pixel 320", {{300, 20, S}}, {{300, B, 0}, {20, S, 0}}},
    {"right clip", {{310, 20, S}}, {{310, B, 0}, {10, S, 0}}},
    {"right clip to one pixel", {{319, 20, S}}, {{319, B, 0}, {1, S, 0}}},
    {"starts at pixel 320", {{320, 20, S}}, {{320, B, 0}}},
    {"first pixel", {{0, 1, S}}, {{1, S, 0}, {319, B, 1}}},
    {"full width", {{0, 320, S}}, {{320, S, 0}}},
    {"wider than the screen", {{-10, 400, S}}, {{320, S, 10}}},
    {"length 0", {{100, 0, S}}, {{320, B, 0}}},
    {"negative length", {{100, -5, S}}, {{320, B, 0}}},
};

TEST_F(SpanInsert, EdgeCasesOnLinesZeroFiveAndLast) {
  run_cases(EDGE_CASES, 5);
  run_cases(EDGE_CASES, 199);
  run_cases(EDGE_CASES, 0);
}

TEST_F(SpanInsert, SumsPositionsWithoutWrapping) {
  const std::vector<InsertCase> cases = {
      {"end beyond 32767 from x 100", {{100, 32767, S}}, {{100, B, 0}, {220, S, 0}}},
      {"end beyond 32767 from x 300", {{300, 32767, S}}, {{300, B, 0}, {20, S, 0}}},
      {"long span from far left", {{-32700, 32767, S}}, {{67, S, 32700}, {253, B, 67}}},
      {"longest span from leftmost x", {{-32768, 32767, S}}, {{320, B, 0}}},
      {"rightmost x", {{32767, 32767, S}}, {{320, B, 0}}},
      {"most negative length", {{100, -32768, S}}, {{320, B, 0}}},
      {"negative length from far left", {{-32768, -32768, S}}, {{320, B, 0}}},
  };
  run_cases(cases, 5);
}

TEST_F(SpanInsert, LinesOffTheScreenChangeNothing) {
  for (const int16_t y : {int16_t{200}, int16_t{-1}, int16_t{201}, int16_t{-32768}, int16_t{32767}}) {
    SCOPED_TRACE("y " + std::to_string(y));
    span_insert(0, y, SCREEN_WIDTH, blocks_[0].data());
    span_insert(100, y, 20, blocks_[0].data());
    expect_background_except(-1);
  }
}

// Inserts one-pixel spans with a gap between them on a line holding one span until it holds `spans`
// (an odd count): from pixel 1 rightwards, or from the right, at pixel 318 leftwards.
void fill_line(int y, int spans, const uint8_t* source, bool from_right = false) {
  for (int k = 0; 1 + 2 * (k + 1) <= spans; ++k) {
    const int x = from_right ? 318 - 2 * k : 1 + 2 * k;
    span_insert(static_cast<int16_t>(x), static_cast<int16_t>(y), 1, source + k);
  }
}

TEST_F(SpanInsert, FillsLineToExactlyMaxSpans) {
  fill_line(5, MAX_SPANS - 1, blocks_[0].data());
  ASSERT_EQ(line_spans(5).size(), static_cast<size_t>(MAX_SPANS - 1));
  const uint64_t dropped = span_buffer.dropped_inserts;
  // Splitting the last background span once more adds one span: the line is then full.
  span_insert(319, 5, 1, blocks_[1].data());
  const std::vector<Span> spans = line_spans(5);
  ASSERT_EQ(spans.size(), static_cast<size_t>(MAX_SPANS));
  EXPECT_EQ(spans.back(), (Span{1, blocks_[1].data()}));
  EXPECT_EQ(spans[MAX_SPANS - 2], (Span{257, row(5) + 62}));
  EXPECT_EQ(span_buffer.dropped_inserts, dropped);
}

TEST_F(SpanInsert, DropsInsertionBeyondMaxSpansWhole) {
  struct DropCase {
    const char* name;
    int filled;       // spans on line 5 before the insertion
    bool from_right;  // the one-pixel spans lie at the line's right end, the long span first
    int16_t x;
    int16_t length;
  };
  // Each would leave line 5 with MAX_SPANS + 1 spans; the excess shows while copying the spans
  // before the new one, at the new one, at the cut piece after it, or among the spans after it.
  const DropCase cases[] = {
      {"split in three, middle", MAX_SPANS - 1, false, 200, 5},
      {"split in three, next to the last pixel", MAX_SPANS - 1, false, 318, 1},
      {"split in three, next to the filled run", MAX_SPANS - 1, false, 63, 1},
      {"split in three on a full line", MAX_SPANS, false, 100, 10},
      {"cut of the long span on a full line", MAX_SPANS, false, 300, 19},
      {"split in three before the filled run", MAX_SPANS - 1, true, 100, 5},
      {"split in three before the filled run, full line", MAX_SPANS, true, 50, 5},
      {"cut of the long span before the filled run, full line", MAX_SPANS, true, 200, 58},
  };
  for (const DropCase& c : cases) {
    SCOPED_TRACE(c.name);
    span_insert(0, 5, SCREEN_WIDTH, row(5));
    fill_line(5, MAX_SPANS - 1, blocks_[0].data(), c.from_right);
    if (c.filled == MAX_SPANS) span_insert(c.from_right ? 0 : 319, 5, 1, blocks_[1].data());
    const std::vector<Span> before = line_spans(5);
    ASSERT_EQ(before.size(), static_cast<size_t>(c.filled));
    const uint64_t dropped = span_buffer.dropped_inserts;

    span_insert(c.x, 5, c.length, blocks_[2].data());
    EXPECT_EQ(line_spans(5), before);
    EXPECT_EQ(span_buffer.dropped_inserts, dropped + 1);
    expect_background_except(5);
  }
}

TEST_F(SpanInsert, FullLineStillAcceptsInsertionsThatDoNotGrowIt) {
  fill_line(5, MAX_SPANS - 1, blocks_[0].data());
  span_insert(319, 5, 1, blocks_[1].data());
  ASSERT_EQ(line_spans(5).size(), static_cast<size_t>(MAX_SPANS));
  const uint64_t dropped = span_buffer.dropped_inserts;

  // Replacing one span exactly keeps the count; covering many lowers it; full width resets it.
  span_insert(1, 5, 1, blocks_[2].data());
  EXPECT_EQ(line_spans(5).size(), static_cast<size_t>(MAX_SPANS));
  EXPECT_EQ(line_spans(5)[1], (Span{1, blocks_[2].data()}));
  span_insert(0, 5, 30, blocks_[2].data());
  EXPECT_EQ(line_spans(5).size(), static_cast<size_t>(MAX_SPANS - 29));
  span_insert(-5, 5, 330, blocks_[2].data());
  EXPECT_EQ(line_spans(5), (std::vector<Span>{{320, blocks_[2].data() + 5}}));
  EXPECT_EQ(span_buffer.dropped_inserts, dropped);
}

// The span buffer after random insertions holds exactly the lists of the span list model.
class SpanInsertProperty : public SpanInsert {
 protected:
  // Every line of the model back to its one background span.
  void reset_model() {
    for (int y = 0; y < SCREEN_HEIGHT; ++y) model_[y].assign(1, ModelSpan{0, SCREEN_WIDTH, row(y)});
  }

  // Empty when line y holds a valid list that is exactly the model's line, else what differs.
  std::string line_mismatch(int y) const {
    if (spans_match_model(line_entries(y), model_[y])) return "";
    return "line " + std::to_string(y) + " differs from the model's " + std::to_string(model_[y].size()) +
           " spans";
  }

  std::vector<ModelSpan> model_[SCREEN_HEIGHT];
};

TEST_F(SpanInsertProperty, RandomSequencesMatchTheModel) {
  std::vector<uint8_t> pool(SPRITE_BLOCK_BYTES * 2);
  const int band[] = {0, 1, 2, 197, 198, 199};  // lines most insertions go to
  uint64_t accepted = 0;
  uint64_t dropped_seen = 0;
  uint64_t grew_by_two = 0;
  bool reached_max = false;

  for (uint32_t sequence = 0; sequence < 3000; ++sequence) {
    SCOPED_TRACE("sequence " + std::to_string(sequence));
    std::mt19937 random(sequence * 7919u + 17u);
    auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };

    for (int y = 0; y < SCREEN_HEIGHT; ++y) span_insert(0, static_cast<int16_t>(y), SCREEN_WIDTH, row(y));
    reset_model();
    const bool dense = sequence % 3 == 0;  // short spans that drive lines to and past MAX_SPANS
    const int insertions = dense ? pick(100, 400) : pick(1, 120);

    for (int i = 0; i < insertions; ++i) {
      int x;
      int length;
      const int roll = pick(0, 99);
      if (roll < 5) {
        x = pick(-32768, 32767);
        length = pick(-32768, 32767);
      } else if (dense) {
        x = pick(-4, 323);
        length = pick(-1, 4);
      } else {
        x = pick(-400, 720);
        length = pick(-20, 400);
      }
      int y;
      const int y_roll = pick(0, 99);
      if (y_roll < 80) {
        y = dense ? band[pick(0, 1) * 5] : band[pick(0, 5)];
      } else if (y_roll < 90) {
        y = pick(0, 1) == 0 ? pick(-3, -1) : pick(200, 202);
      } else {
        y = pick(-32768, 32767);
      }
      // Any source whose `length` bytes lie in the pool.
      const uint8_t* source = pool.data() + pick(0, static_cast<int>(pool.size()) - 32768);

      const bool on_line = y >= 0 && y < SCREEN_HEIGHT;
      const int start = std::max(x, 0);
      const int end = std::min(x + length, int{SCREEN_WIDTH});
      const bool visible = on_line && length > 0 && start < end;
      const std::vector<Span> before = on_line ? line_spans(y) : std::vector<Span>{};
      std::vector<ModelSpan> rebuilt;
      if (visible) rebuilt = model_insert(model_[y], start, end, source + (start - x));
      const bool overflows = rebuilt.size() > static_cast<size_t>(MAX_SPANS);
      const uint64_t dropped = span_buffer.dropped_inserts;

      span_insert(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(length), source);

      // Described only when a check fails.
      auto where = [&] {
        return "insertion " + std::to_string(i) + ": x " + std::to_string(x) + " y " + std::to_string(y) +
               " length " + std::to_string(length);
      };
      if (overflows) {
        ASSERT_EQ(span_buffer.dropped_inserts, dropped + 1) << where();
        ASSERT_EQ(line_spans(y), before) << where();
        ++dropped_seen;
      } else {
        ASSERT_EQ(span_buffer.dropped_inserts, dropped) << where();
        if (visible) {
          model_[y] = rebuilt;
          const size_t after = line_spans(y).size();
          ASSERT_LE(after, before.size() + 2) << where();
          if (after == before.size() + 2) ++grew_by_two;
          if (after == static_cast<size_t>(MAX_SPANS)) reached_max = true;
          ++accepted;
        }
      }
      if (on_line) {
        ASSERT_EQ(line_mismatch(y), "") << where();
      }
      // One more line of the band in turn, so that a change to a line not inserted into shows soon.
      const int witness = band[i % 6];
      ASSERT_EQ(line_mismatch(witness), "") << where();
    }
    for (int y = 0; y < SCREEN_HEIGHT; ++y) ASSERT_EQ(line_mismatch(y), "");
  }
  // The sequences did exercise what they are meant to.
  EXPECT_GT(accepted, 100000u);
  EXPECT_GT(grew_by_two, 10000u);
  EXPECT_GT(dropped_seen, 100u);
  EXPECT_TRUE(reached_max);
}

}  // namespace
