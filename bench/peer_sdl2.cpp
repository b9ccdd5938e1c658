// The SDL2 peer: 8-bit surfaces over plain memory, sprites colour-keyed at 255 and RLE-accelerated.
#define SDL_MAIN_HANDLED
#include <SDL2/SDL.h>

#include <cstring>

#include "bench/peers.h"

// The surfaces the SDL2 pass blits between.
struct Sdl2Peer {
  // The frame surface wraps this array without owning it, so freeing the surface leaves the bytes
  // alone.
  alignas(64) uint8_t frame_pixels[SCREEN_BYTES];
  SDL_Palette* palette;
  SDL_Surface* frame;
  SDL_Surface* background;
  SDL_Surface* sprites[FRAME_COUNT];
};

static Sdl2Peer sdl2;

bool open_sdl2_peer(const uint8_t* background, const SpritePictures& pictures) {
  sdl2.palette = SDL_AllocPalette(256);
  if (sdl2.palette == nullptr) return false;
  SDL_Color grey[256];
  // Entry i is the grey (i, i, i), so no two indices share a colour.
  for (int i = 0; i < 256; ++i) grey[i] = SDL_Color{static_cast<Uint8>(i), static_cast<Uint8>(i), static_cast<Uint8>(i), 255};
  SDL_SetPaletteColors(sdl2.palette, grey, 0, 256);
  sdl2.frame = SDL_CreateRGBSurfaceWithFormatFrom(sdl2.frame_pixels, SCREEN_WIDTH, SCREEN_HEIGHT, 8, SCREEN_WIDTH,
                                                  SDL_PIXELFORMAT_INDEX8);
  // The surface borrows the caller's background, which must outlive it. The cast only satisfies
  // SDL's parameter type, as the passes just read from this surface.
  sdl2.background = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(background), SCREEN_WIDTH, SCREEN_HEIGHT, 8,
                                                       SCREEN_WIDTH, SDL_PIXELFORMAT_INDEX8);
  if (sdl2.frame == nullptr || sdl2.background == nullptr) return false;
  SDL_SetSurfacePalette(sdl2.frame, sdl2.palette);
  SDL_SetSurfacePalette(sdl2.background, sdl2.palette);
  for (int k = 0; k < FRAME_COUNT; ++k) {
    const int w = pictures.width[k];
    const int h = pictures.height[k];
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
    if (sprite == nullptr) return false;
    SDL_SetSurfacePalette(sprite, sdl2.palette);
    for (int row = 0; row < h; ++row) {
      // Rows are copied one at a time because SDL may pad them: a width of 25 gets a pitch of 28,
      // while the source rows are packed.
      std::memcpy(static_cast<uint8_t*>(sprite->pixels) + row * sprite->pitch, pictures.pixels[k] + row * w,
                  static_cast<size_t>(w));
    }
    SDL_SetColorKey(sprite, SDL_TRUE, 255);
    // RLE is asked for once the pixels are in place, since an encoded surface must be locked
    // before its pixels are touched again.
    SDL_SetSurfaceRLE(sprite, 1);
    sdl2.sprites[k] = sprite;
  }
  return true;
}

void sdl2_pass(int frame_number, const int16_t* xs, const int16_t* ys, int count) {
  // The background has no colour key, so this overwrites the whole frame, index 255 included.
  SDL_BlitSurface(sdl2.background, nullptr, sdl2.frame, nullptr);
  SDL_Surface* sprite = sdl2.sprites[frame_number];
  for (int k = 0; k < count; ++k) {
    // SDL writes the clipped rectangle back into place, so each sprite needs a fresh one.
    SDL_Rect place{xs[k], ys[k], sprite->w, sprite->h};  // clipped by SDL
    SDL_BlitSurface(sprite, nullptr, sdl2.frame, &place);
  }
}

const uint8_t* sdl2_frame() { return sdl2.frame_pixels; }

void close_sdl2_peer() {
  for (SDL_Surface*& sprite : sdl2.sprites) {
    // SDL_FreeSurface ignores null, so this also works when opening stopped halfway.
    SDL_FreeSurface(sprite);
    sprite = nullptr;
  }
  SDL_FreeSurface(sdl2.background);
  SDL_FreeSurface(sdl2.frame);
  SDL_FreePalette(sdl2.palette);
  sdl2.background = sdl2.frame = nullptr;
  sdl2.palette = nullptr;
  SDL_Quit();
}
