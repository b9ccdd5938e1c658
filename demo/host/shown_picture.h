// The picture the display shows: its 320 x 200 colour indices and the 256 colours they show in, widened
// to 8 bits once here for the window, the screenshot and the recording alike.
#pragma once

#include <cstdint>

#include "common/palette.h"
#include "common/screen.h"

// What the display shows at one moment.
struct ShownPicture {
  const uint8_t* pixels;                // SCREEN_BYTES colour indices, line after line from the top
  uint8_t colours[PALETTE_ENTRIES][3];  // red, green, blue per entry, 0 to 255
  uint8_t dac[PALETTE_ENTRIES][3];      // the 6-bit DAC that `colours` were widened from; all zero at first,
                                        // as are the colours widened from it
};

// Points `picture` at `pixels` and takes `dac`, widening it by dac_to_8_bits only when it differs from the
// DAC the colours were widened from last; every host's pictures come through here.
void set_shown_picture(ShownPicture* picture, const uint8_t* pixels, const uint8_t dac[PALETTE_ENTRIES][3]);

// Fills `picture` from the machine's display as it is now (machine_display): its mode-13h frame (pointed
// at, not copied, so valid until the frame next changes) and its DAC widened by dac_to_8_bits, again only
// when the DAC has changed since the picture was last taken (a palette is loaded once, pictures are taken
// every pass).
void take_shown_picture(ShownPicture* picture);
