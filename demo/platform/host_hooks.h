// The three moments at which the display and input services hand control to the host that feeds and
// shows the emulated PC. Each program links one definition of them: the hosts (demo_platform_hosts) or
// the null host (demo_platform_null), which does nothing, so that the PC acts as the bare machine.
#pragma once

// key_pending, before int 16h: the host may take in input and show the display.
void host_on_key_check();
// poll_mouse, before the mouse driver's position call: the host may move the mouse.
void host_on_mouse_call();
// set_text_mode, before the mode set clears the display: the host may keep a picture of it.
void host_on_text_mode();
