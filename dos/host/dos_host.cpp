// The DOS hosts over the real PC's adapter: the live one leaves the input to the devices, the scripted
// one plays the settings' script into them; both pace the presentation by the retrace.
#include "dos/host/dos_host.h"

#include "demo/platform/machine_adapter.h"
#include "demo/host/script.h"

DosHost dos_host;

// The input from the host for the kind with scripted input.
bool dos_host_open(char*, int) {
  dos_host = DosHost{};
  machine_take_input_from_host(host.settings.kind->scripted_input);
  machine_pace_display(host.settings.rate);
  return true;
}

void dos_host_close() { machine_pace_display(RATE_UNPACED); }

bool dos_host_key_check(const HostSettings*, const ShownPicture*) { return true; }

bool dos_script_key_check(const HostSettings* settings, const ShownPicture*) {
  if (script_passes_done(&dos_host.key_checks, settings)) machine_push_key(KEY_ESC);
  return true;
}

void dos_host_mouse_call(const HostSettings*) {}

void dos_script_mouse_call(const HostSettings* settings) { script_mouse_call(&dos_host.mouse_polls, settings); }
