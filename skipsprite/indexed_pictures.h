// Pictures of colour indices from either kind of file the tools take: an indexed PNG (libpng) or an 8-bit
// PCX in one plane (the converter's reader), with the palette the file carries and its default
// transparent index. A PCX of any other layout is refused here, where the converter decodes it anyway.
#pragma once

#include <cstdint>

#include "converter/pcx_reader.h"
#include "converter/refusal.h"
#include "skipsprite/palettes.h"
#include "skipsprite/png_files.h"

// What reading a picture gave.
enum PictureResult : uint8_t {
  PICTURE_OK,
  PICTURE_UNKNOWN_KIND,  // neither the PNG signature nor the PCX manufacturer byte
  PICTURE_PNG_FAILED,    // png_result says why
  PICTURE_PCX_FAILED,    // pcx_refusal says why
  PICTURE_PCX_NOT_INDEXED,  // a PCX header that is cut short or gives another layout than one 8-bit
                            // plane (pcx_findings says which): its pixels are no colour indices
};

// A picture read from a file: its colour indices (see free_indexed_picture) and what the file says of them.
struct IndexedPicture {
  IndexedImage image;
  bool is_png;
  bool has_palette;             // a PNG always; a PCX when its file ends with the 256-colour palette
  Palette palette;              // entries the file lacks are black
  bool see_through[PALETTE_ENTRIES];  // a PNG's entries of alpha below SEE_THROUGH_ALPHA; none for a PCX
  int see_through_count;
  PngReadResult png_result;
  char png_message[PNG_MESSAGE_CAPACITY];
  Refusal pcx_refusal;
  PcxFindings pcx_findings;     // what the PCX reader noticed, for a PCX
};

// Reads the picture held in size bytes; image.pixels stays null unless the result is PICTURE_OK.
PictureResult read_indexed_picture(const uint8_t* bytes, int32_t size, IndexedPicture* picture);

// The indices whose pixels become transparent, marked in see_through[]: index `given` alone when it is 0 to
// 255, else the PNG's see-through entries, else TRANSPARENT_INDEX alone.
void choose_see_through(const IndexedPicture* picture, long given, bool see_through[PALETTE_ENTRIES]);

// Releases the pixel block (null is fine).
void free_indexed_picture(IndexedPicture* picture);
