// The bare machine's side of the host hooks: nothing feeds or shows the PC. These definitions are
// weak, so that linking the hosts (demo_platform_hosts) replaces them; programs without hosts keep them.
#include "demo/platform/host_hooks.h"

// No host: the keyboard buffer holds only what was pushed into it.
[[gnu::weak]] void host_on_key_check() {}
// No host: the mouse stays where it was put.
[[gnu::weak]] void host_on_mouse_call() {}
// No host: no picture is kept.
[[gnu::weak]] void host_on_text_mode() {}
