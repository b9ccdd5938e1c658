// Pictures of the mode-13h frame: an 8-bit indexed PNG whose palette is the DAC's, widened to 8 bits.
#pragma once

#include <cstdint>
#include <cstdio>

#include "demo/platform/pc.h"

// Writes `frame` (320 x 200 colour indices) into `stream` as a PNG with the 256 colours of `dac` widened
// by dac_to_8_bits; the stream stays open, its last bytes perhaps still in its buffer. True when libpng
// encoded the picture and the stream took every byte handed to it; false with the cause in `reason`
// (the system's error text, or libpng's message).
bool write_screenshot(std::FILE* stream, const uint8_t frame[SCREEN_BYTES], const uint8_t dac[PALETTE_ENTRIES][3],
                      char* reason, int capacity);
