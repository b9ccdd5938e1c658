// The kinds of host on DOS: the PC itself, its input from the devices or from the script; with
// SPANDEMO_PASSES and no SPANDEMO_HOST, the script, as the web page chooses by its query.
#include "dos/host/dos_host.h"
#include "demo/host/host.h"

// Passes as fast as they go, or with SPANDEMO_RATE (at most 70) presented just after vertical retraces,
// at that many of every 70; no signals to clean up on.
const HostKind HOST_KINDS[] = {
    // Input from the keyboard and the mouse driver.
    {.name = "dos", .open = dos_host_open, .key_check = dos_host_key_check, .mouse_call = dos_host_mouse_call,
     .close = dos_host_close, .default_rate = RATE_UNPACED, .max_rate = DISPLAY_REFRESH_RATE,
     .max_rate_reason = "on DOS the display refreshes 70 times a second", .scripted_input = false,
     .cleans_up_on_signals = false},
    // Input from the script, then Esc.
    {.name = "dos-script", .open = dos_host_open, .key_check = dos_script_key_check,
     .mouse_call = dos_script_mouse_call, .close = dos_host_close, .default_rate = RATE_UNPACED,
     .max_rate = DISPLAY_REFRESH_RATE, .max_rate_reason = "on DOS the display refreshes 70 times a second",
     .scripted_input = true, .cleans_up_on_signals = false},
};
const int HOST_KIND_COUNT = static_cast<int>(sizeof HOST_KINDS / sizeof HOST_KINDS[0]);

const HostKind* host_default_kind(const HostVariables* variables) {
  return variables->passes != nullptr ? &HOST_KINDS[1] : &HOST_KINDS[0];
}
