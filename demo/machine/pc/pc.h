// The emulated PC behind the display and input services, as one global record: the video mode, the
// mode-13h frame, the VGA DAC's write side, the mouse driver's position and the BIOS keyboard buffer.
// It carries only what the services, its adapter for the hosts (pc_adapter.cpp) and the tests of the PC's
// behaviour use; each part says who.
#pragma once

#include <cstdint>

#include "common/palette.h"
#include "common/screen.h"
#include "demo/platform/machine.h"

// BIOS keyboard buffer: 16-bit codes (scan code high, character low). The BIOS keeps them in a ring
// of 16 slots, one always empty; nothing here takes a keystroke out, so a plain list of 15 does.
constexpr int KEY_BUFFER_CAPACITY = 15;

// The video adapter: mode, display memory and the DAC.
struct VideoState {
  uint8_t mode;                 // MODE_TEXT_03H or MODE_GRAPHICS_13H: the hosts show the frame in 13h only
  uint8_t frame[SCREEN_BYTES];   // mode-13h frame at A000h, 320 bytes per line: the display frame, the hosts
  uint8_t dac[PALETTE_ENTRIES][3];  // red, green, blue per entry, 0 to 63: the colours of the picture shown
  uint8_t dac_write_index;      // entry that the next data write goes to: load_palette's port writes
  uint8_t dac_write_phase;      // 0 red, 1 green, 2 blue
};

// The mouse as the driver sees it: the position the hosts set, not yet clamped.
struct MouseState {
  int32_t raw_x;  // horizontal, driver units (two per mode-13h pixel)
  int32_t raw_y;  // vertical, driver units (one per line)
};

// The keystrokes waiting, oldest first: the hosts push them, key_pending looks at the oldest.
struct KeyBuffer {
  uint16_t codes[KEY_BUFFER_CAPACITY];
  uint8_t count;
};

// The whole emulated machine.
struct EmulatedPc {
  VideoState video;
  MouseState mouse;
  KeyBuffer keys;
};

// All zero until pc_power_on: nothing starts the machine on its own.
extern EmulatedPc pc;

// Puts the machine in its power-on state: text mode, default colours, empty buffers, mouse centred.
// Whoever starts the machine calls it before the services: host_open in the program (machine_power_on),
// and the tests, the bench and the fuzz targets that rely on the powered-on state.
void pc_power_on();

// Fills `rgb` with the DAC's default colour for `entry` (16 EGA colours, 16 greys, 9 hue rings, 8 black).
// Every mode set loads them, as the BIOS does; kept because it makes the demo's order checkable: a
// palette loaded before the switch to graphics would be lost (the demo's screenshot tests see that).
void vga_default_colour(int entry, uint8_t rgb[3]);

// int 10h, ah=00h with MODE_TEXT_03H or MODE_GRAPHICS_13H: sets the mode, clears the frame and loads
// the default colours.
void int10_set_mode(uint8_t mode);

// out dx, al: a write of `value` to `port`; the DAC's write-index and data ports act, others do nothing.
void port_out(uint16_t port, uint8_t value);

// int 33h, ax=0003h: horizontal 0 to MOUSE_MAX_X and vertical 0 to MOUSE_MAX_Y, clamped. The button state
// that the driver also reports is left out: nothing reads it.
void int33_get_position(uint16_t* horizontal, uint16_t* vertical);

// int 16h, ah=01h: true and the oldest waiting code in `code` when a keystroke waits; never removes it.
bool int16_check_key(uint16_t* code);
// The keyboard interrupt's side, for the hosts (machine_push_key): stores `code`; false (and forgotten, as the BIOS beeps
// and forgets it) when KEY_BUFFER_CAPACITY keystrokes already wait.
bool bios_key_push(uint16_t code);
