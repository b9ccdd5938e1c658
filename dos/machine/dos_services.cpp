// The display and input services on the PC itself: int 10h for the modes, ports 3C8h and 3C9h for
// the palette, the mouse driver, the BIOS keyboard, and port 3DAh for a paced run's vertical retrace.
// The host hooks run just before the calls they precede, as over the emulated PC; a scripted run's
// answers stand in for the driver's and the keyboard's (dos/machine/dos_adapter.cpp puts them there).
#include <cstring>

#include "dos/machine/dos_devices.h"
#include "demo/platform/host_hooks.h"
#include "demo/platform/services.h"
#include "dos/machine.h"

DosDevices dos_devices;
uint8_t* display_frame = nullptr;  // the frame in video memory, from the switch to graphics on
int16_t mouse_x = 0;
int16_t mouse_y = 0;

namespace {

void set_mode(uint8_t mode) {
  RealRegisters registers = {};
  registers.eax = mode;  // ah=00h: set the mode
  real_interrupt(VIDEO_INTERRUPT, &registers);
}

bool in_vertical_retrace() { return (port_in(PORT_INPUT_STATUS) & VERTICAL_RETRACE) != 0; }

}  // namespace

// The core presents straight into video memory, each byte stored once (the DOS build's presentation).
void set_graphics_mode() {
  set_mode(MODE_GRAPHICS_13H);
  display_frame = static_cast<uint8_t*>(linear_pointer(VGA_FRAME_LINEAR));
  dos_devices.graphics = true;
}

void set_text_mode() {
  host_on_text_mode();
  set_mode(MODE_TEXT_03H);
  dos_devices.graphics = false;
}

void load_palette(const uint8_t* palette) {
  port_out(PORT_DAC_WRITE_INDEX, 0);
  for (int i = 0; i < PALETTE_SIZE; ++i) port_out(PORT_DAC_DATA, palette[i]);
}

void poll_mouse() {
  uint16_t horizontal = 0;
  uint16_t vertical = 0;
  host_on_mouse_call();
  if (dos_devices.scripted_mouse) {
    horizontal = dos_devices.raw_x;
    vertical = dos_devices.raw_y;
  } else if (dos_devices.mouse_driver) {
    RealRegisters registers = {};
    registers.eax = 0x0003;  // position and buttons
    real_interrupt(MOUSE_INTERRUPT, &registers);
    horizontal = static_cast<uint16_t>(registers.ecx);
    vertical = static_cast<uint16_t>(registers.edx);
  }
  mouse_x = static_cast<int16_t>(static_cast<uint16_t>(horizontal >> 1));
  mouse_y = static_cast<int16_t>(vertical);
}

// Waits for retrace starts until the accumulated rate reaches a frame's due: at rate r, r frames of
// every 70 retraces, spread evenly. A start is bit 3 of port 3DAh going from clear to set, so that a
// wait begun inside a retrace waits for the next one; the frame then goes while the beam is off the
// picture, ahead of it.
void wait_for_display() {
  if (dos_devices.retrace_rate == 0) return;
  for (;;) {
    while (in_vertical_retrace()) {}
    while (!in_vertical_retrace()) {}
    dos_devices.retrace_due += dos_devices.retrace_rate;
    if (dos_devices.retrace_due >= RETRACES_PER_SECOND) break;
  }
  dos_devices.retrace_due -= RETRACES_PER_SECOND;
}

// The keyboard is asked even when the host gives the keys: the timer's interrupts run only while the
// program is in real mode, so this call keeps the DOS clock going through a scripted run as through a
// live one.
int16_t key_pending() {
  host_on_key_check();
  RealRegisters registers = {};
  registers.eax = 0x0100;  // ah=01h: look at the oldest keystroke, leave it waiting
  real_interrupt(KEYBOARD_INTERRUPT, &registers);
  bool waiting = (registers.flags & ZERO_FLAG) == 0;
  uint16_t code = static_cast<uint16_t>(registers.eax);
  if (dos_devices.scripted_keys) {
    waiting = dos_devices.key_waiting;
    code = dos_devices.key_code;
  }
  if (!waiting) return 0;
  return code == 0 ? -1 : static_cast<int16_t>(code);
}
