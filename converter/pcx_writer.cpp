// Writing 256-colour PCX pictures: into a stream, or into a file of their own.
#include "converter/pcx_writer.h"

#include <cstdio>

#include "common/palette.h"
#include "common/sprite_format.h"

constexpr uint16_t PICTURE_DPI = 72;  // the resolution the header claims; readers take no notice of it

// Bytes a line of the file holds for a picture of this width: the width rounded up to even.
uint16_t pcx_bytes_per_line(uint16_t width) {
  return static_cast<uint16_t>(width + (width & 1));
}

// Fills the 128-byte header of an 8-bit, one-plane, run-length encoded picture of width × height.
void make_pcx_header(uint16_t width, uint16_t height, uint8_t header[PCX_HEADER_SIZE]) {
  for (uint32_t i = 0; i < PCX_HEADER_SIZE; ++i) header[i] = 0;
  header[PCX_MANUFACTURER_AT] = PCX_MANUFACTURER;
  header[PCX_VERSION_AT] = PCX_PALETTE_VERSION;
  header[PCX_ENCODING_AT] = PCX_RUN_LENGTH_ENCODING;
  header[PCX_BITS_AT] = PCX_INDEX_BITS;
  write_u16_le(header + PCX_XMIN_AT, 0);
  write_u16_le(header + PCX_YMIN_AT, 0);
  write_u16_le(header + PCX_XMAX_AT, static_cast<uint16_t>(width - 1));    // inclusive
  write_u16_le(header + PCX_YMAX_AT, static_cast<uint16_t>(height - 1));   // inclusive
  write_u16_le(header + PCX_HORIZONTAL_DPI_AT, PICTURE_DPI);
  write_u16_le(header + PCX_VERTICAL_DPI_AT, PICTURE_DPI);
  header[PCX_PLANES_AT] = PCX_INDEX_PLANES;
  write_u16_le(header + PCX_BYTES_PER_LINE_AT, pcx_bytes_per_line(width));
  write_u16_le(header + PCX_PALETTE_TYPE_AT, PCX_COLOUR_PALETTE);
}

// Encodes one line, padded with 0 up to bytes_per_line; returns its length or -1 for a bad size.
int32_t encode_pcx_line(const uint8_t* row, uint16_t width, uint16_t bytes_per_line, uint8_t out[PCX_LINE_CAPACITY]) {
  if (width > PCX_MAX_WIDTH || bytes_per_line < width || bytes_per_line > width + 1) return -1;
  int32_t written = 0;
  int32_t x = 0;
  while (x < bytes_per_line) {
    const uint8_t value = x < width ? row[x] : 0;
    int32_t count = 1;
    while (x + count < bytes_per_line && count < PCX_COUNT_MASK) {
      const uint8_t next = x + count < width ? row[x + count] : 0;
      if (next != value) break;
      ++count;
    }
    // A lone value below the run marker stands for itself; anything else needs a marker and the value.
    if (count == 1 && value < PCX_RUN_MARKER) {
      out[written++] = value;
    } else {
      out[written++] = static_cast<uint8_t>(PCX_RUN_MARKER | count);
      out[written++] = value;
    }
    x += count;
  }
  return written;
}

// Widens a palette of 6-bit intensities to the PCX trailer: its marker and the 8-bit intensities.
void make_pcx_palette(const uint8_t palette6[PALETTE_SIZE], uint8_t trailer[PCX_PALETTE_TRAILER_SIZE]) {
  trailer[0] = PCX_PALETTE_MARKER;
  for (int32_t i = 0; i < PALETTE_SIZE; ++i) trailer[1 + i] = dac_to_8_bits(palette6[i]);
}

// Writes the picture with its palette into the stream; false on a bad size or a short write.
bool write_pcx_stream(std::FILE* stream, const uint8_t* pixels, uint16_t width, uint16_t height,
                      const uint8_t palette6[PALETTE_SIZE]) {
  if (width == 0 || height == 0 || width > PCX_MAX_WIDTH || height > PCX_MAX_HEIGHT) return false;
  uint8_t header[PCX_HEADER_SIZE];
  make_pcx_header(width, height, header);
  bool ok = std::fwrite(header, 1, PCX_HEADER_SIZE, stream) == PCX_HEADER_SIZE;
  const uint16_t bytes_per_line = pcx_bytes_per_line(width);
  uint8_t line[PCX_LINE_CAPACITY];
  for (int32_t y = 0; ok && y < height; ++y) {
    const int32_t length = encode_pcx_line(pixels + y * width, width, bytes_per_line, line);
    ok = length > 0 && std::fwrite(line, 1, static_cast<size_t>(length), stream) == static_cast<size_t>(length);
  }
  uint8_t trailer[PCX_PALETTE_TRAILER_SIZE];
  make_pcx_palette(palette6, trailer);
  return ok && std::fwrite(trailer, 1, PCX_PALETTE_TRAILER_SIZE, stream) == static_cast<size_t>(PCX_PALETTE_TRAILER_SIZE);
}

// Writes the picture with its palette to path; false on a bad size or a failed write.
bool write_pcx(const char* path, const uint8_t* pixels, uint16_t width, uint16_t height, const uint8_t palette6[PALETTE_SIZE]) {
  if (width == 0 || height == 0 || width > PCX_MAX_WIDTH || height > PCX_MAX_HEIGHT) return false;
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool ok = write_pcx_stream(file, pixels, width, height, palette6);
  return (std::fclose(file) == 0) && ok;
}
