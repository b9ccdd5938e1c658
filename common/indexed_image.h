// A picture of colour indices: the one record that the PCX and PNG readers give and that sprites are
// drawn into.
#pragma once

#include <cstdint>

// Row r starts at pixels + r * width, top row first. pixels is null for "no image"; a returned block
// belongs to the caller (see free_indexed_image). The readers' pictures are at most 65,535 pixels each
// way; a sprite drawn with its full 16-bit fields may be wider.
struct IndexedImage {
  uint32_t width;   // pixels a row
  uint32_t height;  // rows
  uint8_t* pixels;
};

// Releases an image's pixel block (null is fine) and leaves the image empty.
void free_indexed_image(IndexedImage* image);
