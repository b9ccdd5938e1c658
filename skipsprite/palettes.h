// Palettes: the 256 colours of a picture or of the demo's palette.bin, in 8 bits a channel, and the demo's
// 6-bit form of them. The PCX palette is the trailer at the file's end (see converter/pcx_format.h).
#pragma once

#include <cstdint>

#include "common/palette.h"
#include "converter/pcx_format.h"

// 256 colours, red, green and blue of 0 to 255 each.
struct Palette {
  uint8_t rgb[PALETTE_ENTRIES][3];
};

// The palette at the end of a PCX file's size bytes; false when the file is too short for one or the
// marker is not there.
bool pcx_palette(const uint8_t* file, int32_t size, Palette* palette);

// The colours of a 6-bit palette (PALETTE_SIZE bytes), widened by dac_to_8_bits as the
// demo's screenshot shows them. False, with the first byte above DAC_MAX in *bad_byte, when one is.
bool widen_six_bit_palette(const uint8_t* bytes, Palette* palette, int32_t* bad_byte);

// The palette in the demo's 6-bit form: each channel value >> 2, into PALETTE_SIZE bytes.
void narrow_to_six_bits(const Palette* palette, uint8_t* out);

// Grey level i for index i: how a sprite is shown without a palette.
void grey_palette(Palette* palette);

// Exchanges entries a and b.
void swap_palette_entries(Palette* palette, uint8_t a, uint8_t b);
