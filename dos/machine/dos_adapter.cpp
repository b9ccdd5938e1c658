// The real PC as the hosts reach it (demo/platform/machine_adapter.h): the VGA checked at power-on, the
// display read back from video memory and the DAC, and the host's input put where the services find it.
#include "demo/platform/machine_adapter.h"

#include <cstdio>

#include "dos/machine/dos_devices.h"
#include "dos/machine.h"

namespace {

// True when the BIOS's display combination call (int 10h, ax=1A00h) names a VGA as the active display.
bool vga_present() {
  RealRegisters registers = {};
  registers.eax = 0x1A00;  // ah=1Ah, al=00h: read the display combination code
  real_interrupt(VIDEO_INTERRUPT, &registers);
  const uint8_t active = static_cast<uint8_t>(registers.ebx);
  return static_cast<uint8_t>(registers.eax) == DISPLAY_COMBINATION_DONE &&
         (active == DISPLAY_VGA_MONO || active == DISPLAY_VGA_COLOUR);
}

// True when the interrupt vector `vector` points somewhere: a driver has hooked it.
bool has_handler(uint8_t vector) {
  const uint32_t entry = *static_cast<const volatile uint32_t*>(linear_pointer(vector * 4u));
  return entry != 0;
}

}  // namespace

// The machine is checked first, as the start-up checks the CPU: without a VGA nothing is read, created or
// switched.
bool machine_power_on(char* message, int capacity) {
  if (!vga_present()) {
    std::snprintf(message, capacity, "needs a VGA");
    return false;
  }
  dos_devices.scripted_keys = false;
  dos_devices.scripted_mouse = false;
  dos_devices.key_waiting = false;
  dos_devices.mouse_driver = has_handler(MOUSE_INTERRUPT);
  return true;
}

bool machine_in_graphics() { return dos_devices.graphics; }

// Video memory as the last key check left it and the DAC read back through ports 3C7h and 3C9h.
const uint8_t* machine_display(uint8_t dac[PALETTE_ENTRIES][3]) {
  port_out(PORT_DAC_READ_INDEX, 0);
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    for (int c = 0; c < 3; ++c) dac[i][c] = port_in(PORT_DAC_DATA);
  }
  return static_cast<const uint8_t*>(linear_pointer(VGA_FRAME_LINEAR));
}

// One keystroke waits, as many as are pushed: a scripted run pushes only the Esc that ends it.
bool machine_push_key(uint16_t code) {
  dos_devices.key_waiting = true;
  dos_devices.key_code = code;
  return true;
}

void machine_set_mouse(uint16_t x, uint16_t y) {
  dos_devices.raw_x = x;
  dos_devices.raw_y = y;
}

void machine_mouse(uint16_t* x, uint16_t* y) {
  *x = dos_devices.raw_x;
  *y = dos_devices.raw_y;
}

void machine_take_input_from_host(bool from_host) {
  dos_devices.scripted_keys = from_host;
  dos_devices.scripted_mouse = from_host;
}

void machine_pace_display(uint32_t rate) {
  dos_devices.retrace_rate = rate;
  dos_devices.retrace_due = RETRACES_PER_SECOND - rate;
}
