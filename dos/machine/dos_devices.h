// The PC's own devices as the DOS services reach them: the frame in video memory, the DAC read back, the
// VGA's and the mouse driver's presence, the vertical retrace that a paced run keeps to, and the answers
// that the host's input puts in place of the mouse driver's and the keyboard's. Shared by the services
// and the adapter alone.
#pragma once

#include <cstdint>

#include "common/palette.h"
#include "common/screen.h"
#include "demo/platform/machine.h"  // the PC's modes, DAC ports and key codes, which the emulated one shares

constexpr uint32_t VGA_FRAME_LINEAR = 0xA0000;  // the mode-13h frame in video memory
constexpr uint16_t PORT_DAC_READ_INDEX = 0x3C7;  // entry to read next, through PORT_DAC_DATA
constexpr uint8_t VIDEO_INTERRUPT = 0x10;
constexpr uint8_t MOUSE_INTERRUPT = 0x33;
constexpr uint8_t KEYBOARD_INTERRUPT = 0x16;
constexpr uint16_t ZERO_FLAG = 0x0040;           // int 16h, ah=01h: set when no keystroke waits
constexpr uint8_t DISPLAY_COMBINATION_DONE = 0x1A;  // int 10h, ax=1A00h: al when the BIOS knows the call
constexpr uint8_t DISPLAY_VGA_MONO = 0x07;          //   bl, the active display: a VGA, monochrome monitor
constexpr uint8_t DISPLAY_VGA_COLOUR = 0x08;        //   a VGA, colour monitor
constexpr uint16_t PORT_INPUT_STATUS = 0x3DA;    // the VGA's input status in colour modes such as 13h
constexpr uint8_t VERTICAL_RETRACE = 0x08;       //   bit 3: set while the vertical retrace lasts
constexpr uint32_t RETRACES_PER_SECOND = 70;     // the 320 x 200 mode's refresh

// The devices' state as the services and the adapter keep it.
struct DosDevices {
  bool graphics;        // the mode set last was 13h
  bool mouse_driver;    // int 33h has a handler: the driver is asked, else the position stays 0, 0
  bool scripted_keys;   // key_pending answers from here, not with the keyboard's answer: the host's keys
  bool key_waiting;     //   a keystroke waits, and its code
  uint16_t key_code;
  bool scripted_mouse;  // poll_mouse takes raw_x and raw_y, not the driver's position
  uint16_t raw_x;       //   in the driver's units: 0 to 639 and 0 to 199
  uint16_t raw_y;
  uint32_t retrace_rate;  // frames presented per RETRACES_PER_SECOND retrace starts; 0: unpaced
  uint32_t retrace_due;   //   accumulated: each retrace start adds retrace_rate, and a frame goes at
                          //   RETRACES_PER_SECOND or more, which it takes away
};

extern DosDevices dos_devices;
