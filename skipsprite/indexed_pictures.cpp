// Pictures of colour indices from PNG or PCX files (see indexed_pictures.h).
#include "skipsprite/indexed_pictures.h"

#include <cstdlib>
#include <cstring>

#include "converter/pcx_reader.h"

PictureResult read_indexed_picture(const uint8_t* bytes, int32_t size, IndexedPicture* picture) {
  // Clearing first means a return on failure leaves image.pixels null and the palette and
  // see-through count at zero.
  std::memset(picture, 0, sizeof *picture);
  if (is_png(bytes, size)) {
    picture->is_png = true;
    IndexedPng png;
    picture->png_result = read_indexed_png(bytes, size, MAX_PICTURE_PIXELS, &png);
    if (picture->png_result != PNG_READ_OK) {
      // The reader's record is local to this block, so its message has to be copied out before
      // returning.
      std::memcpy(picture->png_message, png.message, PNG_MESSAGE_CAPACITY);
      return PICTURE_PNG_FAILED;
    }
    picture->image = png.image;
    picture->has_palette = true;
    picture->palette = png.palette;
    picture->see_through_count = see_through_entries(&png, picture->see_through);
    return PICTURE_OK;
  }
  // The size test comes first so that an empty file is never indexed.
  if (size < 1 || bytes[0] != PCX_MANUFACTURER) return PICTURE_UNKNOWN_KIND;
  IndexedImage image = read_pcx_memory(bytes, static_cast<size_t>(size), &picture->pcx_refusal, &picture->pcx_findings);
  // Another layout decodes to bytes that are no colour indices: refused before any other reason.
  const PcxFindings* findings = &picture->pcx_findings;
  if (findings->header_read &&
      (findings->header_bytes < PCX_HEADER_SIZE || !pcx_holds_indices(&findings->header))) {
    // The reader may have decoded pixels despite the layout, and picture->image does not hold them
    // yet, so they are released here.
    free_indexed_image(&image);
    return PICTURE_PCX_NOT_INDEXED;
  }
  if (image.pixels == nullptr) return PICTURE_PCX_FAILED;
  picture->image = image;
  // A missing palette is no failure: the indices are still returned, with has_palette false.
  picture->has_palette = pcx_palette(bytes, size, &picture->palette);
  return PICTURE_OK;
}

void choose_see_through(const IndexedPicture* picture, long given, bool see_through[PALETTE_ENTRIES]) {
  // Index 0 counts as given: with 0, a PNG's own entries are passed over and only entry 0 is
  // marked.
  if (given < 0 && picture->see_through_count > 0) {
    std::memcpy(see_through, picture->see_through, PALETTE_ENTRIES * sizeof see_through[0]);
    return;
  }
  std::memset(see_through, 0, PALETTE_ENTRIES * sizeof see_through[0]);
  see_through[given >= 0 && given < PALETTE_ENTRIES ? given : TRANSPARENT_INDEX] = true;
}

void free_indexed_picture(IndexedPicture* picture) { free_indexed_image(&picture->image); }
