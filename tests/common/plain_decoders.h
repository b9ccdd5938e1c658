// The converter's independent oracles, shared by its fuzz target and its unit tests: a PCX line decoder
// that takes one code at a time, and a sprite decoder that checks every rule of a written sprite. Both
// follow the format's rules as stated, without the reader's or the encoder's code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes height lines from the size bytes at data (the codes after the header): a plain code is one
// pixel, a marker (0xC0 and up) repeats the next byte (code & 63) times, the end of the data acts as a
// marker of 63 repeating 255; each line takes codes until bytes_per_line pixels are produced, pixels past
// width are dropped and a row the line does not fill ends in 255. Rows top first, width x height.
inline std::vector<uint8_t> plain_decode_pcx_lines(const uint8_t* data, size_t size, uint16_t width,
                                                   uint32_t height, uint16_t bytes_per_line) {
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height, 255);
  size_t at = 0;
  for (uint32_t r = 0; r < height; r++) {
    uint32_t produced = 0;
    while (produced < bytes_per_line) {
      int code = at < size ? data[at++] : -1;
      uint32_t count = 1;
      int value = code;
      if (code < 0 || code >= 0xC0) {
        count = static_cast<uint32_t>(code) & 0x3F;
        value = at < size ? data[at++] : 255;
      }
      for (uint32_t i = 0; i < count; i++, produced++) {
        if (produced < width) rows[static_cast<size_t>(r) * width + produced] = static_cast<uint8_t>(value);
      }
    }
  }
  return rows;
}

// Moves *at past n more bytes of sprite; false when the sprite does not hold them.
inline bool plain_take(const std::vector<uint8_t>& sprite, size_t* at, size_t n) {
  *at += n;
  return *at <= sprite.size();
}

// "row r: what", the reason a row breaks a rule.
inline std::string plain_row_fault(uint32_t r, const char* what) { return "row " + std::to_string(r) + ": " + what; }

// Places every run of sprite into a width-wide block of 255s, one row per row of the sprite. Returns ""
// and fills *indices, or says which rule of a written sprite breaks: at most 128 runs a row, no empty run,
// a gap before every run but a row's first, no run past the width, no stored 255, no missing or surplus byte.
inline std::string plain_decode_sprite(const std::vector<uint8_t>& sprite, uint16_t width,
                                       std::vector<uint8_t>* indices) {
  size_t at = 0;
  if (!plain_take(sprite, &at, 2)) return "no row count";
  uint32_t rows = sprite[0] | (sprite[1] << 8);
  indices->assign(static_cast<size_t>(rows) * width, 255);
  for (uint32_t r = 0; r < rows; r++) {
    if (!plain_take(sprite, &at, 1)) return plain_row_fault(r, "no run count");
    uint32_t runs = sprite[at - 1];
    if (runs > 128) return plain_row_fault(r, "more than 128 runs");
    uint32_t column = 0;
    for (uint32_t k = 0; k < runs; k++) {
      if (!plain_take(sprite, &at, 4)) return plain_row_fault(r, "run header cut short");
      uint32_t skip = sprite[at - 4] | (sprite[at - 3] << 8);
      uint32_t length = sprite[at - 2] | (sprite[at - 1] << 8);
      if (length == 0) return plain_row_fault(r, "empty run");
      if (k > 0 && skip == 0) return plain_row_fault(r, "run without a gap");
      column += skip;
      if (column + length > width) return plain_row_fault(r, "run past the width");
      if (!plain_take(sprite, &at, length)) return plain_row_fault(r, "pixels cut short");
      for (uint32_t i = 0; i < length; i++) {
        uint8_t pixel = sprite[at - length + i];
        if (pixel == 255) return plain_row_fault(r, "stored 255");
        (*indices)[static_cast<size_t>(r) * width + column + i] = pixel;
      }
      column += length;
    }
  }
  if (at != sprite.size()) return "bytes after the last row";
  return "";
}
