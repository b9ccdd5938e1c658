// The PC's display and input services as the demo sees them: video modes, the palette,
// the display frame, the mouse position, the keyboard test, and a paced platform's wait for the
// display. Nothing else reaches a device.
#pragma once

#include <cstdint>

#include "common/palette.h"
#include "common/screen.h"

// The display frame: SCREEN_HEIGHT lines of SCREEN_WIDTH colour indices, top line first.
// Over the emulated PC it points at the PC's mode-13h frame; on DOS it is null until set_graphics_mode,
// then the mode-13h frame in video memory itself. Tests may point it at a block of their own.
extern uint8_t* display_frame;

// Mouse position in display-frame pixels as of the last poll_mouse; 0 before the first.
extern int16_t mouse_x;  // horizontal driver position halved, 0 to 32767
extern int16_t mouse_y;  // vertical driver position unchanged

// int 10h, ah=00h, al=13h: 320 x 200 in 256 colours; clears the frame, resets the palette.
void set_graphics_mode();
// int 10h, ah=00h, al=03h: 80 x 25 colour text; clears the screen.
void set_text_mode();
// Writes 0 to port 3C8h, then the 768 bytes of `palette` (red, green, blue per entry) to 3C9h.
void load_palette(const uint8_t* palette);
// int 33h, ax=0003h: sets mouse_x to the horizontal position halved, mouse_y to the vertical.
void poll_mouse();
// int 16h, ah=01h: 0 when no keystroke waits, else its code (-1 for code 0); never removes it.
int16_t key_pending();
// Just before present_frame: returns at once, unless the platform was asked for a pace that it keeps by
// the display itself (on DOS, SPANDEMO_RATE: the start of a vertical retrace, port 3DAh).
void wait_for_display();
