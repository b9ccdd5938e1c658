// The scripted passes and mouse positions.
#include "demo/platform/script.h"

#include "demo/platform/pc.h"

bool script_passes_done(uint64_t* key_checks, const HostSettings* settings) {
  // Counting from 0 with passes at 3, only the fourth check returns true.
  return ++*key_checks == static_cast<uint64_t>(settings->passes) + 1;
}

void script_mouse_call(uint64_t* mouse_polls, const HostSettings* settings) {
  // Positions start over after the last; mouse_count must not be 0.
  const MousePosition& next = settings->mouse[*mouse_polls % settings->mouse_count];
  ++*mouse_polls;
  pc.mouse.raw_x = next.x;
  pc.mouse.raw_y = next.y;
}
