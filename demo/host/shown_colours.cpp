// The picture shown, from any frame and DAC (see shown_picture.h): the colours widened once.
#include <cstring>

#include "demo/host/shown_picture.h"

void set_shown_picture(ShownPicture* picture, const uint8_t* pixels, const uint8_t dac[PALETTE_ENTRIES][3]) {
  picture->pixels = pixels;
  if (std::memcmp(picture->dac, dac, sizeof picture->dac) == 0) return;
  std::memcpy(picture->dac, dac, sizeof picture->dac);
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    for (int c = 0; c < 3; ++c) picture->colours[i][c] = dac_to_8_bits(dac[i][c]);
  }
}
