// Writing 256-colour PCX pictures for the converter.
#include "tools/pcx_writer.h"

#include <cstdio>

#include "common/palette.h"
#include "common/sprite_format.h"

// Bytes a line of the file holds for a picture of this width: the width rounded up to even.
uint16_t pcx_bytes_per_line(uint16_t width) {
  return static_cast<uint16_t>(width + (width & 1));
}

// Fills the 128-byte header of an 8-bit, one-plane, run-length encoded picture of width × height.
void make_pcx_header(uint16_t width, uint16_t height, uint8_t header[PCX_HEADER_SIZE]) {
  for (int32_t i = 0; i < PCX_HEADER_SIZE; ++i) header[i] = 0;
  header[0] = 10;  // manufacturer
  header[1] = 5;   // version: 256-colour palette at the end
  header[2] = 1;   // run-length encoding
  header[3] = 8;   // bits per pixel and plane
  write_u16_le(header + 4, 0);                                    // xmin
  write_u16_le(header + 6, 0);                                    // ymin
  write_u16_le(header + 8, static_cast<uint16_t>(width - 1));     // xmax, inclusive
  write_u16_le(header + 10, static_cast<uint16_t>(height - 1));   // ymax, inclusive
  write_u16_le(header + 12, 72);                                  // horizontal resolution
  write_u16_le(header + 14, 72);                                  // vertical resolution
  header[65] = 1;                                              // colour planes
  write_u16_le(header + 66, pcx_bytes_per_line(width));
  write_u16_le(header + 68, 1);                                   // palette type: colour
}

// Encodes one line, padded with 0 up to bytes_per_line; returns its length or -1 for a bad size.
int32_t encode_pcx_line(const uint8_t* row, uint16_t width, uint16_t bytes_per_line, uint8_t out[PCX_LINE_CAPACITY]) {
  if (width > PCX_MAX_WIDTH || bytes_per_line < width || bytes_per_line > width + 1) return -1;
  int32_t written = 0;
  int32_t x = 0;
  while (x < bytes_per_line) {
    const uint8_t value = x < width ? row[x] : 0;
    int32_t count = 1;
    while (x + count < bytes_per_line && count < PCX_MAX_RUN) {
      const uint8_t next = x + count < width ? row[x + count] : 0;
      if (next != value) break;
      ++count;
    }
    // A lone value below 0xC0 stands for itself; anything else needs a marker and the value.
    if (count == 1 && value < 0xC0) {
      out[written++] = value;
    } else {
      out[written++] = static_cast<uint8_t>(0xC0 | count);
      out[written++] = value;
    }
    x += count;
  }
  return written;
}

// Widens a palette of 6-bit intensities to the PCX trailer of 0x0C and 768 8-bit intensities.
void make_pcx_palette(const uint8_t palette6[768], uint8_t trailer[PCX_PALETTE_SIZE]) {
  trailer[0] = 0x0C;
  for (int32_t i = 0; i < PALETTE_SIZE; ++i) trailer[1 + i] = dac_to_8_bits(palette6[i]);
}

// Writes the picture with its palette to path; false on a bad size or a failed write.
bool write_pcx(const char* path, const uint8_t* pixels, uint16_t width, uint16_t height, const uint8_t palette6[768]) {
  if (width == 0 || height == 0 || width > PCX_MAX_WIDTH || height > PCX_MAX_HEIGHT) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = true;
  uint8_t header[PCX_HEADER_SIZE];
  make_pcx_header(width, height, header);
  ok = ok && std::fwrite(header, 1, PCX_HEADER_SIZE, file) == static_cast<size_t>(PCX_HEADER_SIZE);
  const uint16_t bytes_per_line = pcx_bytes_per_line(width);
  uint8_t line[PCX_LINE_CAPACITY];
  for (int32_t y = 0; ok && y < height; ++y) {
    const int32_t length = encode_pcx_line(pixels + y * width, width, bytes_per_line, line);
    ok = length > 0 && std::fwrite(line, 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
  }
  uint8_t trailer[PCX_PALETTE_SIZE];
  make_pcx_palette(palette6, trailer);
  ok = ok && std::fwrite(trailer, 1, PCX_PALETTE_SIZE, file) == static_cast<size_t>(PCX_PALETTE_SIZE);
  ok = (std::fclose(file) == 0) && ok;
  return ok;
}
