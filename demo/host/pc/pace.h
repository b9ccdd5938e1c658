// The pace at which the hosts let the emulated PC's passes end: a schedule of deadlines, one pass per
// 1/rate s, and unpaced, when the display may be shown again; worked out from times the caller reads off
// its own clock. No clock and no wait of its own.
#pragma once

#include <cstdint>

constexpr uint64_t NS_PER_SECOND = 1000000000;
constexpr uint64_t NS_PER_MS = 1000000;
constexpr uint32_t PACE_SLICE_MAX_MS = 1000;  // longest slice of a wait: the period of the slowest pace

// The schedule: the pass that ends at key check k (counting from the first check, 0) may end at the
// first check's time + k / rate seconds, to the nanosecond rounded up, so that no rounding adds up.
struct Pace {
  uint32_t rate;       // passes per second; 0 when unpaced
  bool started;        // the first key check has been timed
  uint64_t origin_ns;  // the check the schedule counts from
  uint64_t passes;     // passes since that check
};

// How a host waits from now until a deadline: slices of whole milliseconds in which it takes in input
// as it comes, then the last fraction of a millisecond as a plain sleep.
struct PaceWait {
  uint32_t slice_ms;  // the next slice that takes in input; 0 when under a millisecond is left
  uint64_t rest_ns;   // when slice_ms is 0: the nanoseconds left to sleep; 0 when the deadline has come
};

// Sets `pace` to `rate` passes per second, not yet started; rate 0 is unpaced (every deadline is now).
void pace_start(Pace* pace, uint32_t rate);

// At a key check at time `now_ns`: when the pass that has just run may end. The first check is due at
// once and starts the schedule; each later one a period after the one before, however late that one
// came, so that lateness does not shift the schedule. A check that comes more than a whole period after
// its deadline is due at once and the schedule starts again from it, rather than rushing through passes
// to catch up.
uint64_t pace_deadline(Pace* pace, uint64_t now_ns);

// The next step of a wait at `now_ns` for `deadline_ns`: it never reaches past the deadline, and is
// nothing (both fields 0) only once the deadline has come.
PaceWait pace_wait(uint64_t now_ns, uint64_t deadline_ns);

// Unpaced, a host shows the display at most once a refresh of it: when it showed it last.
struct PaceRefresh {
  bool shown;        // the display has been shown once at least
  uint64_t last_ns;  // when it was shown last
};

// Whether the display may be shown at `now_ns`: nothing shown yet, or a refresh of the display (1 /
// refresh_rate s, to the nanosecond rounded up) passed since pace_refresh_shown was last told.
bool pace_refresh_due(const PaceRefresh* refresh, uint64_t now_ns, uint32_t refresh_rate);
// Notes that the display was shown at `now_ns`.
void pace_refresh_shown(PaceRefresh* refresh, uint64_t now_ns);

// A reading of a counter that runs at `frequency` ticks per second, in nanoseconds; the product is
// split so that it does not overflow for readings of up to 580 years.
uint64_t pace_ticks_to_ns(uint64_t ticks, uint64_t frequency);
