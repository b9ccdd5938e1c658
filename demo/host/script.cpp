// The scripted passes and mouse positions, whatever machine they feed.
#include "demo/host/script.h"

bool script_passes_done(uint64_t* key_checks, const HostSettings* settings) {
  return ++*key_checks == static_cast<uint64_t>(settings->passes) + 1;
}

MousePosition script_next_mouse(uint64_t* mouse_polls, const HostSettings* settings) {
  const MousePosition next = settings->mouse[*mouse_polls % settings->mouse_count];
  ++*mouse_polls;
  return next;
}
