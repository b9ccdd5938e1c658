// The kinds of host that SPANDEMO_HOST may name, the default first: a new host is its file and a line here.
#include <iterator>

#include "demo/host/native/headless_host.h"
#include "demo/host/host.h"
#include "demo/host/native/installed_data.h"
#include "demo/host/native/window_host.h"

const HostKind HOST_KINDS[] = {
    // A pass per refresh of the display; input from the window; SDL makes SIGINT and SIGTERM a closed window.
    {.name = "window", .open = window_host_open, .key_check = window_host_key_check,
     .mouse_call = window_host_mouse_call, .close = window_host_close, .default_rate = DISPLAY_REFRESH_RATE,
     .scripted_input = false, .cleans_up_on_signals = false, .installed_data = installed_data_elsewhere,
     .shows_picture = true},
    // Passes as fast as they go; input from the script; a signal removes the outputs' temporary files.
    {.name = "headless", .open = headless_host_open, .key_check = headless_host_key_check,
     .mouse_call = headless_host_mouse_call, .close = headless_host_close, .default_rate = RATE_UNPACED,
     .scripted_input = true, .cleans_up_on_signals = true, .installed_data = installed_data_elsewhere},
};
const int HOST_KIND_COUNT = static_cast<int>(std::size(HOST_KINDS));

const HostKind* host_default_kind(const HostVariables*) { return &HOST_KINDS[0]; }
