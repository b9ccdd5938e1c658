// The emulated PC as the hosts reach it (demo/platform/machine_adapter.h): its input is always the host's,
// and its display keeps no pace of its own.
#include "demo/platform/machine_adapter.h"

#include <cstring>

#include "demo/machine/pc/pc.h"

bool machine_power_on(char*, int) {
  pc_power_on();
  return true;
}

bool machine_in_graphics() { return pc.video.mode == MODE_GRAPHICS_13H; }

const uint8_t* machine_display(uint8_t dac[PALETTE_ENTRIES][3]) {
  std::memcpy(dac, pc.video.dac, sizeof pc.video.dac);
  return pc.video.frame;
}

bool machine_push_key(uint16_t code) { return bios_key_push(code); }

void machine_set_mouse(uint16_t x, uint16_t y) {
  pc.mouse.raw_x = x;
  pc.mouse.raw_y = y;
}

void machine_mouse(uint16_t* x, uint16_t* y) { int33_get_position(x, y); }
