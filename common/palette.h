// The 256-colour palette as the VGA DAC takes it: 256 entries of red, green and blue, each a 6-bit
// intensity, and how such an intensity shows in 8 bits.
#pragma once

#include <cstdint>

constexpr int PALETTE_ENTRIES = 256;                 // colours in the palette and in the DAC
constexpr int32_t PALETTE_SIZE = PALETTE_ENTRIES * 3;  // "palette.bin": red, green, blue per entry
constexpr uint8_t DAC_MAX = 0x3F;  // full intensity; the DAC keeps these low six bits of each byte

// An 8-bit intensity as the DAC's nearest lower 6-bit one: the top six bits.
constexpr uint8_t dac_from_8_bits(uint8_t intensity) { return static_cast<uint8_t>(intensity >> 2); }

// A DAC intensity as a monitor shows it in 8 bits: the low six bits widened, 0 giving 0 and 63 giving 255.
constexpr uint8_t dac_to_8_bits(uint8_t intensity) {
  const uint8_t v = intensity & DAC_MAX;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}
