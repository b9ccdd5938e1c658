// The pace's schedule, the steps of a wait and the unpaced refresh, in whole nanoseconds, from the times
// the hosts read.
#include "demo/host/pc/pace.h"

namespace {

// k / rate seconds in nanoseconds, rounded up: split into whole seconds so that k × 10^9 cannot overflow.
uint64_t passes_to_ns(uint64_t passes, uint32_t rate) {
  const uint64_t seconds = passes / rate;
  const uint64_t remainder = passes % rate;
  return seconds * NS_PER_SECOND + (remainder * NS_PER_SECOND + rate - 1) / rate;
}

}  // namespace

void pace_start(Pace* pace, uint32_t rate) { *pace = Pace{rate, false, 0, 0}; }

uint64_t pace_deadline(Pace* pace, uint64_t now_ns) {
  if (pace->rate == 0) return now_ns;
  if (pace->started) {
    ++pace->passes;
    const uint64_t deadline = pace->origin_ns + passes_to_ns(pace->passes, pace->rate);
    const uint64_t period = passes_to_ns(1, pace->rate);
    if (now_ns <= deadline || now_ns - deadline <= period) return deadline;
  }
  // The first check, or one so late that the passes it missed are given up: the schedule starts here.
  pace->started = true;
  pace->origin_ns = now_ns;
  pace->passes = 0;
  return now_ns;
}

PaceWait pace_wait(uint64_t now_ns, uint64_t deadline_ns) {
  if (now_ns >= deadline_ns) return PaceWait{0, 0};
  const uint64_t left = deadline_ns - now_ns;
  if (left < NS_PER_MS) return PaceWait{0, left};
  const uint64_t ms = left / NS_PER_MS;
  return PaceWait{ms > PACE_SLICE_MAX_MS ? PACE_SLICE_MAX_MS : static_cast<uint32_t>(ms), 0};
}

bool pace_refresh_due(const PaceRefresh* refresh, uint64_t now_ns, uint32_t refresh_rate) {
  return !refresh->shown || now_ns - refresh->last_ns >= passes_to_ns(1, refresh_rate);
}

void pace_refresh_shown(PaceRefresh* refresh, uint64_t now_ns) { *refresh = PaceRefresh{true, now_ns}; }

uint64_t pace_ticks_to_ns(uint64_t ticks, uint64_t frequency) {
  return ticks / frequency * NS_PER_SECOND + ticks % frequency * NS_PER_SECOND / frequency;
}
