// The three moments at which the emulated PC hands control to the host that feeds and shows it.
// Without a host (none linked, or none opened) they do nothing and the PC acts as the bare machine.
#pragma once

// key_pending, before int 16h: the host may take in input and show the display.
void host_on_key_check();
// int 33h function 03h, before the driver reads the position: the host may move the mouse.
void host_on_mouse_call();
// set_text_mode, before the mode set clears the display: the host may keep a picture of it.
void host_on_text_mode();
