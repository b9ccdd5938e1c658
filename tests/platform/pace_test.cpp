// The pace over a made-up clock: deadlines a period apart whatever the passes take, no drift over 1,000
// passes, a fresh start after a long stall, waits in slices that take in input and end on time, and the
// unpaced display shown once a refresh.
#include <gtest/gtest.h>

#include <cstdint>

#include "demo/host/pc/pace.h"

namespace {

constexpr uint64_t START_NS = 5 * NS_PER_SECOND + 123;  // the made-up clock at the first key check
constexpr uint32_t RATES[] = {1, 7, 70, 999, 1000};

// Exactly k / rate s in nanoseconds, rounded up, with the product kept in 128 bits.
uint64_t exact_ns(uint64_t k, uint32_t rate) {
  const unsigned __int128 product = static_cast<unsigned __int128>(k) * NS_PER_SECOND;
  return static_cast<uint64_t>((product + rate - 1) / rate);
}

// The made-up time a pass takes: anything from nothing to nearly a whole period late, in turn.
uint64_t pass_time(int k, uint64_t period_ns) { return (static_cast<uint64_t>(k) * 7919) % 1000 * period_ns / 1000; }

}  // namespace

TEST(PaceDeadline, PassesEndAPeriodApartAndDoNotDriftOverAThousandPasses) {
  for (uint32_t rate : RATES) {
    SCOPED_TRACE(testing::Message() << rate << " passes a second");
    const uint64_t period = exact_ns(1, rate);
    Pace pace;
    pace_start(&pace, rate);
    // Each pass takes its time after the end of the one before, then the host sleeps to the deadline,
    // or finds it already past when the pass came late.
    uint64_t now = START_NS;
    uint64_t previous = pace_deadline(&pace, now);
    EXPECT_EQ(previous, START_NS);  // the first check is due at once
    for (int k = 1; k <= 1000; ++k) {
      now += pass_time(k, period);
      const uint64_t deadline = pace_deadline(&pace, now);
      // No sooner than 1/rate s after the one before, to the nanosecond it is rounded to.
      ASSERT_GE((deadline - previous + 1) * rate, NS_PER_SECOND) << "pass " << k;
      ASSERT_LE(deadline - previous, period) << "pass " << k;
      if (now < deadline) now = deadline;
      previous = deadline;
    }
    // 1,000 passes end 1000/rate s after the first check: lateness and rounding have not added up.
    EXPECT_EQ(previous, START_NS + exact_ns(1000, rate));
  }
}

TEST(PaceDeadline, CheckMoreThanAPeriodLateStartsTheScheduleAgainFromIt) {
  const uint64_t period = exact_ns(1, 70);
  const struct {
    uint64_t late_ns;   // how long after its deadline the second check comes
    bool starts_again;  // it is due at once, the schedule counted from it
  } cases[] = {
      {0, false},
      {period - 1, false},
      {period, false},  // a whole period late still keeps the schedule
      {period + 1, true},
      {10 * NS_PER_SECOND, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "late by " << c.late_ns << " ns");
    Pace pace;
    pace_start(&pace, 70);
    pace_deadline(&pace, START_NS);
    const uint64_t due = START_NS + period;
    const uint64_t now = due + c.late_ns;
    const uint64_t deadline = pace_deadline(&pace, now);
    EXPECT_EQ(deadline, c.starts_again ? now : due);
    // The check after it is due a period after that deadline, so no pass is rushed through to catch up,
    // and the passes after it keep a period apart from it.
    const uint64_t origin = c.starts_again ? now : START_NS;
    EXPECT_EQ(pace_deadline(&pace, now), origin + exact_ns(c.starts_again ? 1 : 2, 70));
    EXPECT_EQ(pace_deadline(&pace, now), origin + exact_ns(c.starts_again ? 2 : 3, 70));
  }
}

TEST(PaceDeadline, UnpacedEveryCheckIsDueAtOnce) {
  Pace pace;
  pace_start(&pace, 0);
  for (uint64_t now : {START_NS, START_NS, START_NS + 1, START_NS + 5 * NS_PER_SECOND}) {
    EXPECT_EQ(pace_deadline(&pace, now), now);
  }
}

TEST(PaceWait, SlicesOfWholeMillisecondsThenTheRestNeverPastTheDeadline) {
  const struct {
    uint64_t left_ns;  // from now to the deadline
    uint32_t slice_ms;
    uint64_t rest_ns;
  } cases[] = {
      {0, 0, 0},                      // due
      {1, 0, 1},                      // the last nanosecond is still slept
      {NS_PER_MS - 1, 0, NS_PER_MS - 1},
      {NS_PER_MS, 1, 0},
      {exact_ns(1, 70), 14, 0},       // a refresh: 14 ms taking in input, then the 0.29 ms left
      {NS_PER_SECOND, 1000, 0},
      {60 * NS_PER_SECOND, PACE_SLICE_MAX_MS, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left_ns << " ns left");
    const PaceWait wait = pace_wait(START_NS, START_NS + c.left_ns);
    EXPECT_EQ(wait.slice_ms, c.slice_ms);
    EXPECT_EQ(wait.rest_ns, c.rest_ns);
  }
  const PaceWait past = pace_wait(START_NS + 1, START_NS);  // a deadline already gone by
  EXPECT_EQ(past.slice_ms, 0u);
  EXPECT_EQ(past.rest_ns, 0u);
}

// A wait as the window host makes it, over the made-up clock: a slice sleeps until it ends or until an
// event arrives, whichever is first; the event is taken in at that moment and the wait goes on.
TEST(PaceWait, WaitTakesEachEventAsItArrivesAndEndsAtTheDeadline) {
  const uint64_t deadline = START_NS + exact_ns(1, 70);
  const uint64_t arrivals[] = {START_NS + 3, START_NS + 4 * NS_PER_MS + NS_PER_MS / 2, deadline - NS_PER_MS / 2};
  uint64_t taken[3] = {};
  int next = 0;
  uint64_t now = START_NS;
  int steps = 0;
  for (;; ++steps) {
    ASSERT_LT(steps, 100) << "the wait does not end";
    const PaceWait wait = pace_wait(now, deadline);
    uint64_t until = now;
    if (wait.slice_ms > 0) {
      until = now + wait.slice_ms * NS_PER_MS;
      if (next < 3 && arrivals[next] < until) {
        until = arrivals[next];
        taken[next++] = until;
      }
    } else if (wait.rest_ns > 0) {
      until = now + wait.rest_ns;  // a plain sleep: an event then waits for the next key check
    } else {
      break;
    }
    ASSERT_GT(until, now) << "a step of the wait took no time before the deadline";
    ASSERT_LE(until, deadline) << "a step of the wait reached past the deadline";
    now = until;
  }
  EXPECT_EQ(now, deadline);
  EXPECT_EQ(taken[0], arrivals[0]);
  EXPECT_EQ(taken[1], arrivals[1]);
  EXPECT_EQ(next, 2);  // the last arrived within the plain sleep, under a millisecond before the deadline
}

TEST(PaceRefresh, ShownAtMostOnceARefreshCountedFromTheLastShowing) {
  const uint64_t refresh = exact_ns(1, 70);
  PaceRefresh r{};
  EXPECT_TRUE(pace_refresh_due(&r, START_NS, 70));  // nothing shown yet
  pace_refresh_shown(&r, START_NS);
  EXPECT_FALSE(pace_refresh_due(&r, START_NS, 70));
  EXPECT_FALSE(pace_refresh_due(&r, START_NS + refresh - 1, 70));
  EXPECT_TRUE(pace_refresh_due(&r, START_NS + refresh, 70));
  // Counted from the showing, however late it came: a late one holds the next back a whole refresh.
  pace_refresh_shown(&r, START_NS + 3 * refresh);
  EXPECT_FALSE(pace_refresh_due(&r, START_NS + 4 * refresh - 1, 70));
  EXPECT_TRUE(pace_refresh_due(&r, START_NS + 4 * refresh, 70));
}

TEST(PaceClock, CounterTicksBecomeNanosecondsWithoutOverflow) {
  const struct {
    uint64_t ticks;
    uint64_t frequency;
    uint64_t ns;
  } cases[] = {
      {0, 1000000000, 0},
      {123456789012345, 1000000000, 123456789012345},  // SDL's counter on Linux: nanoseconds already
      {10000000, 10000000, NS_PER_SECOND},              // a 10 MHz counter
      {3, 10000000, 300},
      {1, 3, 333333333},                                // rounded down
      // A 3 GHz counter after 100 days: ticks × 10^9 would overflow 64 bits.
      {3000000000ull * 8640000, 3000000000, 8640000 * NS_PER_SECOND},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.ticks << " ticks at " << c.frequency);
    EXPECT_EQ(pace_ticks_to_ns(c.ticks, c.frequency), c.ns);
  }
}
