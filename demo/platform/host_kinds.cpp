// The kinds of host that SPANDEMO_HOST may name, the default first: a new host is its file and a line here.
#include <iterator>

#include "demo/platform/headless_host.h"
#include "demo/platform/host.h"
#include "demo/platform/window_host.h"

const HostKind HOST_KINDS[] = {
    // name, open, key_check, mouse_call, close, default_rate, scripted_input, cleans_up_on_signals
    {"window", window_host_open, window_host_key_check, window_host_mouse_call, window_host_close,
     DISPLAY_REFRESH_RATE, false, false},
    {"headless", headless_host_open, headless_host_key_check, headless_host_mouse_call, headless_host_close,
     RATE_UNPACED, true, true},
};
const int HOST_KIND_COUNT = static_cast<int>(std::size(HOST_KINDS));
