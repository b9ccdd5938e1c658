// The kinds of host in the web page, chosen by the page from its query: the browser host with the
// page's own input, or with the headless host's script when the query gives passes.
#include <iterator>

#include "web/host/browser_host.h"
#include "demo/host/host.h"

const HostKind HOST_KINDS[] = {
    // A pass per refresh of the display; input from the page.
    {.name = "browser", .open = browser_host_open, .key_check = browser_host_key_check,
     .mouse_call = browser_host_mouse_call, .close = browser_host_close, .default_rate = DISPLAY_REFRESH_RATE,
     .scripted_input = false, .cleans_up_on_signals = false, .shows_picture = true},
    // Passes as fast as the page lets them; input from the script, then the page ends as if Esc were pressed.
    {.name = "browser-script", .open = browser_host_open, .key_check = browser_script_key_check,
     .mouse_call = browser_script_mouse_call, .close = browser_host_close, .default_rate = RATE_UNPACED,
     .scripted_input = true, .cleans_up_on_signals = false, .shows_picture = true},
};
const int HOST_KIND_COUNT = static_cast<int>(std::size(HOST_KINDS));

const HostKind* host_default_kind(const HostVariables*) { return &HOST_KINDS[0]; }
