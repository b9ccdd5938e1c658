// The Allegro 4 peer: memory bitmaps and RLE sprites, with indices 0 and 255 exchanged in its copies
// since its mask colour is 0.
#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>

#include <cstring>

#include "bench/peers.h"

// The bitmaps the Allegro 4 pass draws between.
struct Allegro4Peer {
  bool started;
  BITMAP* frame;
  BITMAP* background;
  RLE_SPRITE* sprites[FRAME_COUNT];
};

// Static storage starts out null and false, so close_allegro4_peer can tell what was really made.
static Allegro4Peer allegro4;

// Index 0 becomes 255 and 255 becomes 0; the others stay.
static uint8_t swap_mask(uint8_t index) { return index == 0 ? 255 : index == 255 ? 0 : index; }

bool open_allegro4_peer(const uint8_t* background, const SpritePictures& pictures) {
  // SYSTEM_NONE brings the library up without a window or display driver, which is enough for
  // memory bitmaps.
  if (install_allegro(SYSTEM_NONE, &errno, nullptr) != 0) return false;
  allegro4.started = true;
  set_color_depth(8);
  allegro4.frame = create_bitmap_ex(8, SCREEN_WIDTH, SCREEN_HEIGHT);
  allegro4.background = create_bitmap_ex(8, SCREEN_WIDTH, SCREEN_HEIGHT);
  if (allegro4.frame == nullptr || allegro4.background == nullptr) return false;
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) allegro4.background->line[y][x] = swap_mask(background[y * SCREEN_WIDTH + x]);
  }
  for (int k = 0; k < FRAME_COUNT; ++k) {
    const int w = pictures.width[k];
    const int h = pictures.height[k];
    BITMAP* picture = create_bitmap_ex(8, w, h);
    if (picture == nullptr) return false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) picture->line[y][x] = swap_mask(pictures.pixels[k][y * w + x]);
    }
    // The RLE sprite is a separate encoded copy that leaves out pixels of 0. A transparent 255
    // became 0 above and is skipped, while an opaque 0 became 255 and is still drawn. The picture
    // is no longer needed, so it is destroyed before the null check and does not leak on failure.
    allegro4.sprites[k] = get_rle_sprite(picture);
    destroy_bitmap(picture);
    if (allegro4.sprites[k] == nullptr) return false;
  }
  return true;
}

void allegro4_pass(int frame_number, const int16_t* xs, const int16_t* ys, int count) {
  // blit copies every index, the mask colour included, so nothing of the previous pass's sprites
  // survives.
  blit(allegro4.background, allegro4.frame, 0, 0, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
  RLE_SPRITE* sprite = allegro4.sprites[frame_number];
  // Positions may be negative or past the far edges, as Allegro clips to the bitmap.
  for (int k = 0; k < count; ++k) draw_rle_sprite(allegro4.frame, sprite, xs[k], ys[k]);
}

void allegro4_frame(uint8_t frame[SCREEN_BYTES]) {
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    for (int x = 0; x < SCREEN_WIDTH; ++x) frame[y * SCREEN_WIDTH + x] = swap_mask(allegro4.frame->line[y][x]);
  }
}

void close_allegro4_peer() {
  for (RLE_SPRITE*& sprite : allegro4.sprites) {
    if (sprite != nullptr) destroy_rle_sprite(sprite);
    sprite = nullptr;
  }
  if (allegro4.background != nullptr) destroy_bitmap(allegro4.background);
  if (allegro4.frame != nullptr) destroy_bitmap(allegro4.frame);
  allegro4.background = allegro4.frame = nullptr;
  // Shutting down comes after the destroy calls, and the cleared pointers and flag make a second
  // close do nothing.
  if (allegro4.started) allegro_exit();
  allegro4.started = false;
}
