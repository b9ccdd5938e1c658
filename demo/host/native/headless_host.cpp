// The headless host's scripted input: a number of passes, then Esc; mouse positions in turn; and the
// pace, slept on the monotonic clock.
#include "demo/host/native/headless_host.h"

#include <time.h>

#include <cerrno>

#include "demo/host/script.h"
#include "demo/platform/machine_adapter.h"

HeadlessHost headless_host;

bool headless_host_open(char*, int) {
  headless_host = HeadlessHost{};
  return true;
}

void headless_host_close() {}

namespace {

// Now, on the monotonic clock, in nanoseconds.
uint64_t now_ns() {
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * NS_PER_SECOND + static_cast<uint64_t>(now.tv_nsec);
}

// Sleeps until `deadline_ns` on the monotonic clock; a signal that interrupts the sleep does not end it.
void sleep_until(uint64_t deadline_ns) {
  const timespec deadline = {static_cast<time_t>(deadline_ns / NS_PER_SECOND),
                             static_cast<long>(deadline_ns % NS_PER_SECOND)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
  }
}

}  // namespace

bool headless_host_key_check(const HostSettings* settings, const ShownPicture*) {
  if (settings->rate != RATE_UNPACED) {
    if (!headless_host.pace.started) pace_start(&headless_host.pace, settings->rate);
    sleep_until(pace_deadline(&headless_host.pace, now_ns()));
  }
  if (script_passes_done(&headless_host.key_checks, settings)) machine_push_key(KEY_ESC);
  return true;
}

void headless_host_mouse_call(const HostSettings* settings) { script_mouse_call(&headless_host.mouse_polls, settings); }
