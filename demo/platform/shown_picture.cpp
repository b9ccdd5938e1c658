// The picture shown, taken from the emulated PC's frame and DAC.
#include "demo/platform/shown_picture.h"

#include <cstring>

#include "demo/platform/pc.h"

void take_shown_picture(ShownPicture* picture) {
  picture->pixels = pc.video.frame;
  if (std::memcmp(picture->dac, pc.video.dac, sizeof picture->dac) == 0) return;
  std::memcpy(picture->dac, pc.video.dac, sizeof picture->dac);
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    for (int c = 0; c < 3; ++c) picture->colours[i][c] = dac_to_8_bits(pc.video.dac[i][c]);
  }
}
