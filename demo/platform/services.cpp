// Placeholder services over a plain frame block, until the emulated PC is in place.
#include "demo/platform/services.h"

static uint8_t frame_block[FRAME_BYTES];
uint8_t* display_frame = frame_block;
int16_t mouse_x = 0;
int16_t mouse_y = 0;

void set_graphics_mode() {}
void set_text_mode() {}
void load_palette(const uint8_t*) {}
void poll_mouse() {}
int16_t key_pending() { return 0x011B; }
