// The five display and input services, each written as the BIOS, port or mouse-driver calls it makes
// on the emulated PC; the one layer that calls the host hooks, each just before the call it precedes.
#include "demo/platform/services.h"

#include "demo/platform/host_hooks.h"
#include "demo/machine/pc/pc.h"

uint8_t* display_frame = pc.video.frame;
int16_t mouse_x = 0;
int16_t mouse_y = 0;

void set_graphics_mode() { int10_set_mode(MODE_GRAPHICS_13H); }

void set_text_mode() {
  host_on_text_mode();
  int10_set_mode(MODE_TEXT_03H);
}

void load_palette(const uint8_t* palette) {
  port_out(PORT_DAC_WRITE_INDEX, 0);
  for (int i = 0; i < PALETTE_SIZE; ++i) port_out(PORT_DAC_DATA, palette[i]);
}

void poll_mouse() {
  uint16_t horizontal = 0;
  uint16_t vertical = 0;
  host_on_mouse_call();
  int33_get_position(&horizontal, &vertical);
  mouse_x = static_cast<int16_t>(static_cast<uint16_t>(horizontal >> 1));
  mouse_y = static_cast<int16_t>(vertical);
}

// The hosts over the emulated PC keep their pace at the key check, where they show the display.
void wait_for_display() {}

int16_t key_pending() {
  host_on_key_check();
  uint16_t code = 0;
  if (!int16_check_key(&code)) return 0;
  return code == 0 ? -1 : static_cast<int16_t>(code);
}
