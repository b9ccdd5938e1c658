// skipsprite show: a sprite, or a sheet's ten frames side by side, as an RGBA PNG under a palette.
#include "skipsprite/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/output_file.h"
#include "common/sprite_format.h"
#include "common/sprite_sheet.h"
#include "converter/pcx_reader.h"
#include "skipsprite/command_line.h"
#include "skipsprite/file_bytes.h"
#include "skipsprite/palettes.h"
#include "skipsprite/png_files.h"
#include "skipsprite/sprite_pictures.h"

// The colours show uses: the --palette file's, else grey levels; false after printing why not.
static bool read_show_palette(const char* name, Palette* palette) {
  if (name == nullptr) {
    grey_palette(palette);
    return true;
  }
  FileBytes file;
  if (!read_input(name, &file)) return false;
  bool ok = true;
  char reason[160] = "";
  int32_t bad_byte = 0;
  // The length is tested before the contents, so a file of exactly PALETTE_SIZE bytes is taken as
  // a 6-bit palette even if it starts like a picture.
  if (file.size == PALETTE_SIZE) {
    ok = widen_six_bit_palette(file.bytes, palette, &bad_byte);
    // The reason quotes file.bytes, so it is put together here, before the file is freed.
    if (!ok) std::snprintf(reason, sizeof reason, "byte %d is %u, above 63: not a 6-bit palette", bad_byte, file.bytes[bad_byte]);
  } else if (is_png(file.bytes, file.size)) {
    IndexedPng png;
    // The whole picture is decoded although only its palette is wanted, so the pixel limit applies
    // here too and the pixels are freed as soon as the palette is copied.
    ok = read_indexed_png(file.bytes, file.size, MAX_PICTURE_PIXELS, &png) == PNG_READ_OK;
    if (ok) {
      *palette = png.palette;
      free_indexed_image(&png.image);
    } else {
      std::snprintf(reason, sizeof reason, "a PNG without a readable palette");
    }
  } else {
    // Whatever is neither of the palette's size nor a PNG ends up here, so the message below has
    // to speak of palettes and pictures alike.
    ok = pcx_palette(file.bytes, file.size, palette);
    if (!ok)
      std::snprintf(reason, sizeof reason, "neither a %d-byte palette nor a picture with a 256-colour palette",
                    PALETTE_SIZE);
  }
  free_file_bytes(&file);
  if (!ok) refuse(name, reason);
  return ok;
}

// Writes the picture, scaled, as an RGBA PNG; TRANSPARENT_INDEX is fully transparent.
static int write_shown_picture(const char* name, const IndexedImage* picture, uint32_t scale, const Palette* palette) {
  // Both sides are widened before they are multiplied: in 32 bits a product of 5,000,000,000 would
  // wrap to 705,032,704, and the limits below would judge the wrong size.
  const uint64_t shown_width = static_cast<uint64_t>(picture->width) * scale;
  const uint64_t shown_height = static_cast<uint64_t>(picture->height) * scale;
  // This bounds the block allocated below to 4 * MAX_PICTURE_PIXELS bytes.
  if (shown_width * shown_height > MAX_PICTURE_PIXELS) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "%llu x %llu pixels is more than %llu to show",
                  static_cast<unsigned long long>(shown_width), static_cast<unsigned long long>(shown_height),
                  static_cast<unsigned long long>(MAX_PICTURE_PIXELS));
    return refuse(name, reason);
  }
  // A long thin picture can pass the limit on all its pixels and still have one side too long for
  // the PNG writer. When both sides are too long, only the width is reported.
  if (shown_width > PNG_WRITE_WIDTH_MAX || shown_height > PNG_WRITE_HEIGHT_MAX) {
    char reason[160];
    const bool wide = shown_width > PNG_WRITE_WIDTH_MAX;
    std::snprintf(reason, sizeof reason, "%llu x %llu pixels is %s than a PNG may be written (at most %u pixels %s)",
                  static_cast<unsigned long long>(shown_width), static_cast<unsigned long long>(shown_height),
                  wide ? "wider" : "taller", wide ? PNG_WRITE_WIDTH_MAX : PNG_WRITE_HEIGHT_MAX, wide ? "wide" : "tall");
    return refuse(name, reason);
  }
  uint8_t* rgba = static_cast<uint8_t*>(std::malloc(shown_width * shown_height * 4));
  if (rgba == nullptr) return refuse(name, "not enough memory for the picture");
  // The pixels are complete before the output is opened, so running out of memory is refused
  // without touching the output name.
  expand_to_rgba(picture, scale, palette, rgba);
  OutputFile output;
  int status = EXIT_DONE;
  int write_error = 0;
  char message[PNG_MESSAGE_CAPACITY];
  if (!output_open(&output, name)) {
    status = refuse_output(name, &output);
  } else if (!write_rgba_png(output.stream, static_cast<uint32_t>(shown_width), static_cast<uint32_t>(shown_height),
                             rgba, &write_error, message)) {
    // The output is given up before the cause is sorted out: a nonzero write_error is a system
    // error and is worded by refuse_output, while zero leaves only the PNG writer's own message to
    // print.
    output_abandon(&output);
    if (write_error != 0) {
      output.failure = OUTPUT_CANNOT_WRITE;  // the system's cause, as every other output gives it
      output.error = write_error;
      status = refuse_output(name, &output);
    } else {
      char reason[192];
      std::snprintf(reason, sizeof reason, "cannot write: %s", message);
      status = refuse(name, reason);
    }
  } else if (!output_commit(&output)) {
    // The commit can still fail after every byte was written, so EXIT_DONE stands only once it has
    // succeeded.
    status = refuse_output(name, &output);
  }
  std::free(rgba);
  return status;
}

// show [--sheet] INPUT OUT.png [--palette FILE] [--scale N].
int run_show(const CommandLine* line) {
  if (line->name_count != 2) return usage_error("show takes an input and an output PNG");
  const char* input = line->names[0];
  const char* output = line->names[1];
  Palette palette;
  // The palette comes before the input, so that a bad one returns while there is nothing to free.
  if (!read_show_palette(line->palette, &palette)) return EXIT_REFUSED;
  FileBytes file;
  if (!read_input(input, &file)) return EXIT_REFUSED;
  // Both branches below report through these two: a reason that is not empty means the input is
  // refused, and null pixels with an empty reason mean that memory ran out.
  IndexedImage picture = {0, 0, nullptr};
  char reason[192] = "";
  if (line->sheet) {
    SheetProblem problem;
    // sheet_picture does not look at how its walks end, so it may only be given a sheet that
    // passed this check. In the message, a file of 100 bytes with a 30-byte slot at offset 80 has
    // 20 bytes left, fewer than 30, so the file's end is blamed and not the walk's ending.
    if (check_sheet(file.bytes, file.size, &problem))
      picture = sheet_picture(file.bytes);
    else
      std::snprintf(reason, sizeof reason,
                    "frame %d is not a sprite the demo can draw within its %d-byte slot at offset %d: %s",
                    problem.frame, problem.size, problem.offset,
                    file.size - problem.offset < problem.size ? "the file ends inside the slot"
                                                              : walk_reason(problem.walk.ending));
  } else {
    const SpriteWalk fields = walk_sprite_fields(file.bytes, file.size);
    // The walk's ending is tested first, since widest and rows describe the sprite only when the
    // walk is complete. Their product is taken in 64 bits because two full 16-bit fields, 65,535 x
    // 65,535, overflow a 32-bit int.
    if (fields.ending != WALK_COMPLETE)
      std::snprintf(reason, sizeof reason, "not a complete sprite: the file ends inside the field at byte %d",
                    fields.end);
    else if (static_cast<uint64_t>(fields.widest) * static_cast<uint64_t>(fields.rows) > MAX_PICTURE_PIXELS)
      std::snprintf(reason, sizeof reason, "%d x %d pixels is more than %llu to show", fields.widest, fields.rows,
                    static_cast<unsigned long long>(MAX_PICTURE_PIXELS));
    else
      picture = sprite_picture(file.bytes, &fields);
  }
  // The picture has its own copy of the pixels, so the file's bytes are no longer needed.
  free_file_bytes(&file);
  // The reason must be tested before the pixels: a refused input leaves them null as well, and
  // would otherwise be reported as a lack of memory.
  if (reason[0] != '\0') return refuse(input, reason);
  if (picture.pixels == nullptr) return refuse(input, "not enough memory for its pixels");
  const int status = write_shown_picture(output, &picture, static_cast<uint32_t>(line->scale), &palette);
  std::free(picture.pixels);
  return status;
}
