// The headless host's scripted input: a number of passes, then Esc; mouse positions in turn.
#include "demo/platform/headless_host.h"

#include "demo/platform/pc.h"

HeadlessHost headless_host;

void headless_host_open() { headless_host = HeadlessHost{}; }

void headless_host_key_check(const HostSettings* settings) {
  if (++headless_host.key_checks == static_cast<uint64_t>(settings->passes) + 1) bios_key_push(KEY_ESC);
}

void headless_host_mouse_call(const HostSettings* settings) {
  const MousePosition& next = settings->mouse[headless_host.mouse_polls % settings->mouse_count];
  ++headless_host.mouse_polls;
  pc.mouse.raw_x = next.x;
  pc.mouse.raw_y = next.y;
}
