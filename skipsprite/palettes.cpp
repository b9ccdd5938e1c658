// Palettes in 8 and 6 bits a channel (see palettes.h).
#include "skipsprite/palettes.h"

// Moves colours between flat byte runs and a table of 256 RGB entries, converting between 8 and 6
// bits a channel where needed. Buffers belong to the caller, and only the PCX lookup checks a
// length.
bool pcx_palette(const uint8_t* file, int32_t size, Palette* palette) {
  if (size < PCX_PALETTE_TRAILER_SIZE) return false;
  const uint8_t* start = file + size - PCX_PALETTE_TRAILER_SIZE;
  if (start[0] != PCX_PALETTE_MARKER) return false;
  for (int i = 0; i < PALETTE_ENTRIES; ++i)
    for (int c = 0; c < 3; ++c) palette->rgb[i][c] = start[1 + 3 * i + c];
  return true;
}

bool widen_six_bit_palette(const uint8_t* bytes, Palette* palette, int32_t* bad_byte) {
  for (int32_t i = 0; i < PALETTE_SIZE; ++i) {
    const uint8_t v = bytes[i];
    if (v > DAC_MAX) {
      *bad_byte = i;
      // Entries before the bad byte are already overwritten, so the palette is part-filled on
      // failure.
      return false;
    }
    // Three bytes make an entry: byte 5 goes to entry 1, channel 2 (blue).
    palette->rgb[i / 3][i % 3] = dac_to_8_bits(v);
  }
  return true;
}

void narrow_to_six_bits(const Palette* palette, uint8_t* out) {
  for (int32_t i = 0; i < PALETTE_SIZE; ++i) out[i] = dac_from_8_bits(palette->rgb[i / 3][i % 3]);
}

void grey_palette(Palette* palette) {
  for (int i = 0; i < PALETTE_ENTRIES; ++i)
    for (int c = 0; c < 3; ++c) palette->rgb[i][c] = static_cast<uint8_t>(i);
}

// Equal indices leave the palette unchanged.
void swap_palette_entries(Palette* palette, uint8_t a, uint8_t b) {
  for (int c = 0; c < 3; ++c) {
    const uint8_t kept = palette->rgb[a][c];
    palette->rgb[a][c] = palette->rgb[b][c];
    palette->rgb[b][c] = kept;
  }
}
