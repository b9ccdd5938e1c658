// The null host: the three host hooks doing nothing, so the emulated PC acts as the bare machine.
// Tests, the bench and the fuzz targets link it (demo_host_null) where the program links the hosts.
#include "demo/platform/host_hooks.h"

// The keyboard buffer holds only what was pushed into it.
void host_on_key_check() {}
// The mouse stays where it was put.
void host_on_mouse_call() {}
// No picture is kept.
void host_on_text_mode() {}
