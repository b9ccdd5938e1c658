// The peer libraries' side of the frame-pass benchmark: SDL2 surfaces and Allegro 4 bitmaps holding the
// demo's background and animation frames, and the passes that compose a frame with each.
#pragma once

#include <cstdint>

#include "bench/sprite_pictures.h"
#include "common/screen.h"

// Builds the SDL2 surfaces: the frame, the background, and each frame's sprite with colour key 255 and RLE
// acceleration, all sharing one palette so that blits copy indices unchanged. False when SDL refuses.
bool open_sdl2_peer(const uint8_t* background, const SpritePictures& pictures);
// Blits the background, then sprite `frame_number` at each of the `count` positions.
void sdl2_pass(int frame_number, const int16_t* xs, const int16_t* ys, int count);
// The SDL2 frame's 64,000 bytes.
const uint8_t* sdl2_frame();
// Frees the surfaces and the palette.
void close_sdl2_peer();

// Builds the Allegro 4 memory bitmaps and RLE sprites. Allegro's mask colour is 0, so its copies of the
// data have indices 0 and 255 exchanged. False when Allegro cannot start.
bool open_allegro4_peer(const uint8_t* background, const SpritePictures& pictures);
// Blits the background, then draws RLE sprite `frame_number` at each of the `count` positions.
void allegro4_pass(int frame_number, const int16_t* xs, const int16_t* ys, int count);
// Copies Allegro's frame into `frame` with indices 0 and 255 exchanged back.
void allegro4_frame(uint8_t frame[SCREEN_BYTES]);
// Destroys the sprites and bitmaps and shuts Allegro down.
void close_allegro4_peer();
