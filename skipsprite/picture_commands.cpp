// skipsprite palette, background and convert: one indexed picture made into one of the demo's files.
#include "skipsprite/commands.h"

#include <cstdlib>

#include "common/palette.h"
#include "common/screen.h"
#include "common/sprite_format.h"
#include "converter/refusal.h"
#include "skipsprite/command_line.h"
#include "skipsprite/indexed_pictures.h"
#include "skipsprite/palettes.h"
#include "skipsprite/sprite_pictures.h"

// palette PICTURE palette.bin [--transparent N].
int run_palette(const CommandLine* line) {
  if (line->name_count != 2) return usage_error("palette takes a picture and the palette file to write");
  IndexedPicture picture;
  if (!read_picture(line->names[0], &picture)) return EXIT_REFUSED;
  if (!picture.has_palette) {
    free_indexed_picture(&picture);
    char reason[96];
    std::snprintf(reason, sizeof reason, "has no 256-colour palette at its end (the %d bytes from the marker %u)",
                  PCX_PALETTE_TRAILER_SIZE, PCX_PALETTE_MARKER);
    return refuse(line->names[0], reason);
  }
  // The same exchange as convert's, so that the sprite's colours stay right under this palette; the other
  // see-through entries keep their colours, which the sprite no longer uses.
  bool see_through[PALETTE_ENTRIES];
  choose_see_through(&picture, line->transparent, see_through);
  swap_palette_entries(&picture.palette, exchanged_index(see_through), TRANSPARENT_INDEX);
  uint8_t six_bits[PALETTE_SIZE];
  narrow_to_six_bits(&picture.palette, six_bits);
  free_indexed_picture(&picture);
  return write_output(line->names[1], six_bits, PALETTE_SIZE);
}

// background PICTURE back.bin.
int run_background(const CommandLine* line) {
  if (line->name_count != 2) return usage_error("background takes a picture and the background file to write");
  IndexedPicture picture;
  if (!read_picture(line->names[0], &picture)) return EXIT_REFUSED;
  // back.bin holds one colour index per screen pixel.
  if (picture.image.width != SCREEN_WIDTH || picture.image.height != SCREEN_HEIGHT) {
    char reason[128];
    std::snprintf(reason, sizeof reason, "%u x %u pixels; the background must be %d x %d", picture.image.width,
                  picture.image.height, SCREEN_WIDTH, SCREEN_HEIGHT);
    free_indexed_picture(&picture);
    return refuse(line->names[0], reason);
  }
  const int status = write_output(line->names[1], picture.image.pixels, SCREEN_BYTES);
  free_indexed_picture(&picture);
  return status;
}

// convert PICTURE OUT.spr [--transparent N].
int run_convert(const CommandLine* line) {
  if (line->name_count != 2) return usage_error("convert takes a picture and the sprite file to write");
  IndexedPicture picture;
  if (!read_picture(line->names[0], &picture)) return EXIT_REFUSED;
  bool see_through[PALETTE_ENTRIES];
  choose_see_through(&picture, line->transparent, see_through);
  const uint32_t count = static_cast<uint32_t>(picture.image.width) * picture.image.height;
  make_indices_transparent(picture.image.pixels, count, see_through);
  Refusal refusal = {};
  if (!check_row_runs(picture.image.pixels, picture.image.width, picture.image.height, &refusal)) {
    free_indexed_picture(&picture);
    char reason[REFUSAL_TEXT_CAPACITY];
    describe_refusal(&refusal, reason, sizeof reason);
    return refuse(line->names[0], reason);
  }
  uint8_t* sprite = static_cast<uint8_t*>(std::malloc(sprite_capacity(picture.image.width, picture.image.height)));
  if (sprite == nullptr) {
    free_indexed_picture(&picture);
    return refuse(line->names[0], "not enough memory for the sprite");
  }
  const uint64_t size = encode_sprite(picture.image.pixels, picture.image.width, picture.image.height, sprite);
  free_indexed_picture(&picture);
  const int status = write_output(line->names[1], sprite, static_cast<uint32_t>(size));  // pictures of MAX_PICTURE_PIXELS fit
  std::free(sprite);
  return status;
}
