// The span list rebuild as the DOS build compiles it (its own form for the bare 386) against the portable
// form every other build uses: random old lists of 1 to 64 spans, many of them nearly full, and random
// insertions over them; both forms must agree on the refusal and on every entry they write. Prints the
// counts and ends with status 0, or the first disagreement and status 1 (status 2: too few full lists).
#include <cstdio>

#include "demo/span_buffer.h"

namespace {

constexpr int TRIALS = 20000;
constexpr int MIN_REFUSED = 300;      // insertions the capacity refuses, at the least
constexpr int MIN_NEAR_FULL = 300;    // prefixes that leave fewer than two free entries, at the least
constexpr int16_t UNWRITTEN = -7;     // marks the entries a rebuild did not write
uint8_t pixels[4096];
uint32_t seed = 12345;

uint32_t next_random() {
  seed = seed * 1103515245u + 12345u;
  return seed >> 8;
}

// An old list of `count` spans side by side over the line, its cut points distinct, then junk entries.
void make_list(Span* list, int count) {
  int cuts[MAX_SPANS];
  cuts[0] = 0;
  int made = 1;
  while (made < count) {
    const int cut = 1 + static_cast<int>(next_random() % (SCREEN_WIDTH - 1));
    bool taken = false;
    for (int i = 1; i < made; ++i) taken = taken || cuts[i] == cut;
    if (!taken) cuts[made++] = cut;
  }
  for (int i = 1; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (cuts[j] < cuts[i]) {
        const int swap = cuts[i];
        cuts[i] = cuts[j];
        cuts[j] = swap;
      }
    }
  }
  for (int i = 0; i < count; ++i) {
    const int end = i + 1 < count ? cuts[i + 1] : SCREEN_WIDTH;
    list[i] = Span{static_cast<int16_t>(end - cuts[i]), pixels + next_random() % 1000};
  }
  for (int i = count; i < MAX_SPANS; ++i) {
    list[i] = Span{static_cast<int16_t>(next_random()), pixels + next_random() % 4096};
  }
}

// How many old spans start left of `start`: the entries the rebuild copies before the new span.
int prefix_spans(const Span* list, int32_t start) {
  int spans = 0;
  for (int32_t covered = 0; covered < start; covered += list[spans++].length) {
  }
  return spans;
}

}  // namespace

int main(int, char**) {
  Span old[MAX_SPANS];
  Span fast[MAX_SPANS];
  Span portable[MAX_SPANS];
  int refused = 0;
  int near_full = 0;
  for (int trial = 0; trial < TRIALS; ++trial) {
    // One trial in three: a nearly full list and an insertion near its end, where room runs out.
    const bool crowded = next_random() % 3 == 0;
    const int count = crowded ? MAX_SPANS - 4 + static_cast<int>(next_random() % 5)
                              : 1 + static_cast<int>(next_random() % MAX_SPANS);
    make_list(old, count);
    const uint32_t from = crowded ? SCREEN_WIDTH - 30 + next_random() % 30 : next_random() % SCREEN_WIDTH;
    const int32_t start = static_cast<int32_t>(from);
    const uint32_t reach = 1 + next_random() % static_cast<uint32_t>(SCREEN_WIDTH - start);
    const int32_t end = next_random() % 8 == 0 ? SCREEN_WIDTH : start + static_cast<int32_t>(reach);
    const uint8_t* source = pixels + 2000 + next_random() % 100;
    for (int i = 0; i < MAX_SPANS; ++i) fast[i] = portable[i] = Span{UNWRITTEN, nullptr};
    if (prefix_spans(old, start) >= MAX_SPANS - 1) ++near_full;

    const bool fast_fits = span_rebuild_line(old, fast, start, end, source);
    const bool portable_fits = span_rebuild_line_checked(old, portable, start, end, source);
    bool same = fast_fits == portable_fits;
    for (int i = 0; same && portable_fits && i < MAX_SPANS; ++i) {
      same = fast[i].length == portable[i].length && fast[i].source == portable[i].source;
    }
    if (!same) {
      std::printf("trial %d: %d old spans, insertion over %ld to %ld: the forms differ (fits: %d and %d)\n", trial,
                  count, static_cast<long>(start), static_cast<long>(end), fast_fits, portable_fits);
      return 1;
    }
    if (!portable_fits) ++refused;
  }
  std::printf("lists rebuilt: %d, refused: %d, nearly full: %d\n", TRIALS, refused, near_full);
  return refused >= MIN_REFUSED && near_full >= MIN_NEAR_FULL ? 0 : 2;
}
