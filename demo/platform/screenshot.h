// Pictures of the mode-13h frame: an 8-bit indexed PNG whose palette is the DAC's, widened to 8 bits.
#pragma once

#include <cstdint>

#include "demo/platform/pc.h"

// Writes `frame` (320 x 200 colour indices) to the file `path` as a PNG with the 256 colours of `dac`
// widened by dac_to_8_bits. True when written; false with a one-line reason in `message` (the file
// may then be missing or incomplete).
bool write_screenshot(const char* path, const uint8_t frame[FRAME_BYTES], const uint8_t dac[DAC_ENTRIES][3],
                      char* message, int capacity);
