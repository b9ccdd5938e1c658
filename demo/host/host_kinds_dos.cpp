// The kind of host on DOS: the PC itself, its input from the devices or from the script.
#include "demo/machine/dos/dos_devices.h"
#include "demo/host/kinds/dos_host.h"
#include "demo/host/host.h"

const HostKind HOST_KINDS[] = {
    // Passes as fast as they go, or with SPANDEMO_RATE (at most 70) presented just after vertical
    // retraces, at that many of every 70; no signals to clean up on.
    {.name = "dos", .open = dos_host_open, .key_check = dos_host_key_check, .mouse_call = dos_host_mouse_call,
     .close = dos_host_close, .default_rate = RATE_UNPACED, .max_rate = RETRACES_PER_SECOND,
     .max_rate_reason = "on DOS the display refreshes 70 times a second", .scripted_input = true,
     .cleans_up_on_signals = false},
};
const int HOST_KIND_COUNT = static_cast<int>(sizeof HOST_KINDS / sizeof HOST_KINDS[0]);
