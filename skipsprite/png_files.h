// PNG pictures through libpng: indexed pictures read with their palette by its full reader, from bytes in
// memory, and RGBA pictures written through its simplified interface.
#pragma once

#include <png.h>

#include <cstdint>
#include <cstdio>

#include "common/indexed_image.h"
#include "skipsprite/palettes.h"

constexpr int PNG_MESSAGE_CAPACITY = 128;  // bytes of libpng's reason for a failure, with its end

// PNG bytes in memory that libpng's full reader takes its input from, as it goes, and where an error
// handler may keep libpng's reason.
struct PngSource {
  const uint8_t* next;
  size_t left;
  char message[PNG_MESSAGE_CAPACITY];
};

// libpng's read function over a PngSource (png_set_read_fn); running out is an error, as a cut file is.
void read_png_source(png_structp png, png_bytep out, size_t count);

// Whether some bytes start with the PNG signature.
bool is_png(const uint8_t* bytes, int32_t size);

// What reading a PNG gave.
enum PngReadResult : uint8_t {
  PNG_READ_OK,
  PNG_NOT_INDEXED,  // a grey, RGB or RGBA picture, readable to its end: it has no palette of colour indices
  PNG_TOO_LARGE,    // wider or taller than 65,535 pixels, or more than max_pixels in all; message says which
  PNG_NO_MEMORY,
  PNG_BROKEN,       // libpng refused it; the reason is in message
};

// An indexed PNG: its colour indices (free them with free_indexed_image); the palette with its alpha;
// entries the file lacks are black and opaque.
struct IndexedPng {
  IndexedImage image;
  int entries;                     // palette entries in the file
  Palette palette;
  uint8_t alpha[PALETTE_ENTRIES];  // 0 fully transparent to 255 opaque
  char message[PNG_MESSAGE_CAPACITY];
};

// Reads an indexed PNG held in size bytes; image.pixels stays null on failure. Its size is checked from the header,
// before any pixel is decoded; a picture that is not indexed is decoded row by row (and forgotten) to tell
// a readable one from a broken one.
PngReadResult read_indexed_png(const uint8_t* bytes, int32_t size, uint32_t max_pixels, IndexedPng* png);

constexpr uint8_t SEE_THROUGH_ALPHA = 128;  // a palette entry of less alpha is see-through

// Marks in see_through[] the picture's palette entries whose alpha is below SEE_THROUGH_ALPHA; the number
// of them.
int see_through_entries(const IndexedPng* png, bool see_through[PALETTE_ENTRIES]);

// The widest and the tallest PNG that libpng writes: a longer side is refused as it starts.
extern const uint32_t PNG_WRITE_WIDTH_MAX;
extern const uint32_t PNG_WRITE_HEIGHT_MAX;

// Writes width x height RGBA pixels (4 bytes each, rows top first) as a PNG to stream. False when it could
// not: `write_error` is the system's error number when the stream refused a write, else 0 with libpng's
// reason in message. Bytes still in the stream's buffer are the caller's to flush and check.
bool write_rgba_png(std::FILE* stream, uint32_t width, uint32_t height, const uint8_t* rgba, int* write_error,
                    char message[PNG_MESSAGE_CAPACITY]);
