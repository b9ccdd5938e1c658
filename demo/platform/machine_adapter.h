// What a machine gives the hosts, and the one way a host reaches it: power on, the display as it shows,
// a key pushed, the mouse put; on the real PC also where its input comes from and the pace its display
// keeps. The emulated PC (demo/machine/pc/pc_adapter.cpp) and the real one (dos/machine/dos_adapter.cpp)
// implement it; it lies with the contract because a machine includes nothing of the hosts.
#pragma once

#include <cstdint>

#include "common/palette.h"

// Puts the machine in its power-on state: text mode, no key waiting, the mouse where the driver puts it.
// False with a one-line reason in `message` when the machine cannot run the demo (the real PC without
// a VGA), nothing touched then.
bool machine_power_on(char* message, int capacity);

// True while the display is in the 320 x 200 mode (13h).
bool machine_in_graphics();

// The display as it shows now: returns its mode-13h frame, pointed at (valid until the frame next
// changes), and puts its DAC (red, green, blue per entry, 0 to 63) into `dac`.
const uint8_t* machine_display(uint8_t dac[PALETTE_ENTRIES][3]);

// Puts the 16-bit key `code` (scan code high, character low) in the keyboard buffer as a keystroke would;
// false when the buffer is full and the key is lost. The real PC sees it only with input from the host.
bool machine_push_key(uint16_t code);

// Puts the mouse at the driver position (x, y), x 0 to MOUSE_MAX_X and y 0 to MOUSE_MAX_Y; the real PC
// sees it only with input from the host.
void machine_set_mouse(uint16_t x, uint16_t y);

// The position that the mouse driver's next position call returns (on the real PC, with input from the host).
void machine_mouse(uint16_t* x, uint16_t* y);

// The real PC alone (dos/machine/), whose devices are its own:
// Takes the keys and the mouse from the host (machine_push_key, machine_set_mouse) when `from_host`,
// else from the BIOS keyboard and the mouse driver (the position stays 0, 0 without a driver).
void machine_take_input_from_host(bool from_host);
// Presents at `rate` frames a second (1 to 70, the refreshes of mode 13h), each just after a vertical
// retrace begins, in wait_for_display; rate 0 leaves the presentation unpaced.
void machine_pace_display(uint32_t rate);
