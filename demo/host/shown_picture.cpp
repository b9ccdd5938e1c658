// The picture shown, from any frame and DAC (see shown_picture.h): the colours widened once.
#include "demo/host/shown_picture.h"

#include <cstring>

#include "demo/platform/machine_adapter.h"

void set_shown_picture(ShownPicture* picture, const uint8_t* pixels, const uint8_t dac[PALETTE_ENTRIES][3]) {
  picture->pixels = pixels;
  if (std::memcmp(picture->dac, dac, sizeof picture->dac) == 0) return;
  std::memcpy(picture->dac, dac, sizeof picture->dac);
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    for (int c = 0; c < 3; ++c) picture->colours[i][c] = dac_to_8_bits(dac[i][c]);
  }
}

void take_shown_picture(ShownPicture* picture) {
  uint8_t dac[PALETTE_ENTRIES][3];
  const uint8_t* frame = machine_display(dac);
  set_shown_picture(picture, frame, dac);
}
