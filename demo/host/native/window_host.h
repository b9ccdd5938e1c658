// The window host: the picture the emulated PC's display shows, in an SDL window; the window's pointer
// and keys fed into the PC's mouse driver and keyboard buffer, and the PC's passes held to the pace asked for.
#pragma once

#include <cstdint>

#include "demo/host/host.h"
#include "demo/host/pc/logical_area.h"
#include "demo/host/shown_picture.h"

constexpr const char* WINDOW_TITLE = "spandemo";
constexpr int WINDOW_WIDTH = 960;    // default window size, three times the logical size
constexpr int WINDOW_HEIGHT = 720;

// Opens the window and its surface with the cursor hidden; false with a one-line reason in `message`
// (naming SPANDEMO_HOST=headless) when that fails, nothing left open then.
bool window_host_open(char* message, int capacity);
// At a key check, paced at settings->rate passes per second: takes in the window's events, shows
// `picture` (black when null: the display shows none), then sleeps until the pass may end, taking in
// events as they come (keys into the keyboard buffer, the pointer into the mouse). Unpaced
// (RATE_UNPACED): only if a refresh of the display (1/DISPLAY_REFRESH_RATE s) has passed since the last
// picture, takes in the events and shows `picture`, and returns at once. True when it showed it.
bool window_host_key_check(const HostSettings* settings, const ShownPicture* picture);
// Before the mouse driver's position call: nothing, the key check has already put the pointer in place.
void window_host_mouse_call(const HostSettings* settings);
// Closes the window and SDL; does nothing when none is open.
void window_host_close();

// The PC's 16-bit code (scan code high, character low) for a key pressed with the SDL scancode
// `scancode` under the SDL modifier state `modifiers`, from the PC keyboard's table; 0 for a key that puts
// nothing in the buffer.
uint16_t pc_key_code(int scancode, int modifiers);
// Scales the 320 x 200 colour indices `indices` over `area` of the surface at `surface` (`pitch` bytes a
// row, `bytes_per_pixel` 1 to 4), each index through `colours` (pixel values in the surface's format),
// nearest neighbour: a surface pixel shows the index under its centre. Nothing outside `area` is written.
void scale_picture(const uint8_t* indices, const uint32_t* colours, WindowArea area, uint8_t* surface, int pitch,
                   int bytes_per_pixel);
