// The PC's numbers that both machines under the demo share, the emulated PC (demo/machine/pc/) and the
// real one under DOS (dos/machine/), and that the hosts use: modes, DAC ports, the mouse driver's
// range and the keys the hosts push.
#pragma once

#include <cstdint>

// Video modes of the BIOS mode set (int 10h, ah=00h): the two the services set.
constexpr uint8_t MODE_TEXT_03H = 0x03;      // 80 x 25 colour text: set_text_mode
constexpr uint8_t MODE_GRAPHICS_13H = 0x13;  // 320 x 200, 256 colours: set_graphics_mode

// VGA DAC ports that load_palette writes.
constexpr uint16_t PORT_DAC_WRITE_INDEX = 0x3C8;  // entry to write next
constexpr uint16_t PORT_DAC_DATA = 0x3C9;         // red, green, blue of that entry in turn

// Mouse driver position range in modes 03h and 13h (int 33h, ax=0003h).
constexpr uint16_t MOUSE_MAX_X = 639;
constexpr uint16_t MOUSE_MAX_Y = 199;
constexpr int32_t MOUSE_START_X = 320;  // where the driver puts the pointer at power-on: the centre,
constexpr int32_t MOUSE_START_Y = 100;  // where the window host's mouse stays until the pointer moves

// The 16-bit code (scan code high, character low) of Esc in the BIOS keyboard buffer.
constexpr uint16_t KEY_ESC = 0x011B;  // what the headless host and a closed window push
