// skipsprite: the companion program for sprites and the demo's data, one command per job: info, show,
// sheet, palette, background, convert and data. Exit status 0 when done, 1 when refused (one line on
// standard error saying why, one a misfit frame for data, names showing control bytes as '?') or when the
// report on standard output is lost, 2 for bad usage. Every output is written whole through the shared
// output writer.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "common/count_text.h"
#include "common/output_file.h"
#include "common/screen.h"
#include "common/sheet_assembly.h"
#include "common/shown_name.h"
#include "common/sprite_format.h"
#include "common/sprite_sheet.h"
#include "common/standard_streams.h"
#include "common/version.h"
#include "converter/pcx_reader.h"
#include "converter/refusal.h"
#include "skipsprite/demo_data.h"
#include "skipsprite/file_bytes.h"
#include "skipsprite/frame_shrink.h"
#include "skipsprite/indexed_pictures.h"
#include "skipsprite/palettes.h"
#include "skipsprite/png_files.h"
#include "skipsprite/rgba_pictures.h"
#include "skipsprite/shared_palette.h"
#include "skipsprite/sprite_pictures.h"

constexpr int EXIT_DONE = 0;
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int MAX_SCALE = 64;                         // largest --scale

static const char USAGE[] =
    "usage: skipsprite COMMAND ARGUMENTS\n"
    "  info SPRITE                          size, rows, runs and pixels; whether the demo can draw it\n"
    "  info --sheet SHEET                   the demo's ten frame slots in a sprite sheet\n"
    "  show SPRITE OUT.png [--palette FILE] [--scale N]\n"
    "  show --sheet SHEET OUT.png [--palette FILE] [--scale N]\n"
    "                                       the sprite (or the sheet's ten frames side by side) as an RGBA\n"
    "                                       PNG; FILE is a palette.bin or a picture with a palette;\n"
    "                                       without one, index i is grey level i\n"
    "  sheet FRAME0 ... FRAME9 SHEET        the demo's sprite sheet: each frame padded to its slot\n"
    "  palette PICTURE palette.bin [--transparent N]\n"
    "                                       the picture's 256 colours as the demo's 6-bit palette\n"
    "  background PICTURE back.bin          a 320 x 200 picture as the demo's background\n"
    "  convert PICTURE OUT.spr [--transparent N]\n"
    "                                       an indexed PNG or 8-bit PCX to a sprite, index N transparent\n"
    "                                       (default: the PNG's see-through entries, else 255)\n"
    "  data [--fit] [--shrink] [--transparent '#RRGGBB'] BACKGROUND FRAME0 ... FRAME9 FOLDER\n"
    "                                       the demo's sprite.bin, back.bin and palette.bin in FOLDER from\n"
    "                                       eleven pictures (PNG, PCX, JPEG, GIF) on one palette; --fit\n"
    "                                       scales a background of another size to cover 320 x 200;\n"
    "                                       --shrink scales all ten frames by the largest whole percent\n"
    "                                       at which every one fits its slot\n"
    "  --version                            the program's version\n";

// Names and reasons as the messages show them: the reasons repeat the user's words and names too.
static char shown_file[SHOWN_NAME_CAPACITY];
static char shown_reason[SHOWN_NAME_CAPACITY];

// Prints a bad command line's reason and the usage text; returns the usage status.
static int usage_error(const char* reason) {
  show_name(reason, shown_reason, sizeof shown_reason);
  std::fprintf(stderr, "skipsprite: %s\n%s", shown_reason, USAGE);
  return EXIT_USAGE;
}

// Prints the one-line reason for refusing the named file; returns the refusal status.
static int refuse(const char* name, const char* reason) {
  show_name(name, shown_file, sizeof shown_file);
  show_name(reason, shown_reason, sizeof shown_reason);
  std::fprintf(stderr, "skipsprite: %s: %s\n", shown_file, shown_reason);
  return EXIT_REFUSED;
}

// Reads the named input whole; false after printing why it cannot be.
static bool read_input(const char* name, FileBytes* file) {
  *file = read_file_bytes(name);
  if (file->failure == FILE_OK) return true;
  char reason[REFUSAL_TEXT_CAPACITY];
  describe_file_failure(file, reason, sizeof reason);
  refuse(name, reason);
  return false;
}

// Prints why an output failed.
static int refuse_output(const char* name, const OutputFile* output) {
  static char cause[OUTPUT_CAUSE_CAPACITY];
  describe_output_cause(output, cause, sizeof cause);
  Refusal refusal = {};
  refusal.kind = output->failure == OUTPUT_CANNOT_CREATE ? REFUSAL_CANNOT_CREATE : REFUSAL_CANNOT_WRITE;
  refusal.error = output->error;
  refusal.cause = cause;
  static char reason[REFUSAL_TEXT_CAPACITY];
  describe_refusal(&refusal, reason, sizeof reason);
  return refuse(name, reason);
}

// Writes size bytes into the output opened as name, and commits it; the status to end with.
static int finish_output(OutputFile* output, const char* name, const uint8_t* bytes, uint32_t size) {
  if (size != 0 && std::fwrite(bytes, 1, size, output->stream) != size) {
    output->failure = OUTPUT_CANNOT_WRITE;
    output->error = errno;
    output_abandon(output);
    return refuse_output(name, output);
  }
  if (!output_commit(output)) return refuse_output(name, output);
  return EXIT_DONE;
}

// Writes size bytes as the whole output name; the status to end with.
static int write_output(const char* name, const uint8_t* bytes, uint32_t size) {
  OutputFile output;
  if (!output_open(&output, name)) return refuse_output(name, &output);
  return finish_output(&output, name, bytes, size);
}

// The name of a PNG beside the named picture: its ".pcx" (in any case) replaced, else ".png" added.
static void png_name_beside(const char* name, char* out, size_t size) {
  const size_t length = std::strlen(name);
  const size_t kept = length >= 4 && strcasecmp(name + length - 4, ".pcx") == 0 ? length - 4 : length;
  std::snprintf(out, size, "%.*s.png", static_cast<int>(kept), name);
}

// Why a PCX whose pixels are no colour indices is refused, and what to do instead, into reason.
static void describe_pcx_not_indexed(const char* name, const PcxFindings* findings, char* reason, size_t size) {
  if (findings->header_bytes < PCX_HEADER_SIZE) {
    std::snprintf(reason, size, "the file holds %u of the PCX header's %u bytes: it is cut short, or no PCX picture",
                  findings->header_bytes, PCX_HEADER_SIZE);
    return;
  }
  char layout[128];
  describe_pcx_layout(&findings->header, layout, sizeof layout);
  static char png_name[SHOWN_NAME_CAPACITY];
  png_name_beside(name, png_name, sizeof png_name);
  std::snprintf(reason, size,
                "a PCX of %s, not one plane of 8 bits (256 colours), so its pixels are no colour indices; save it "
                "as a PNG with `convert %s PNG32:%s` and make the demo's data with `skipsprite data`",
                layout, name, png_name);
}

// Reads the named picture; false after printing why it cannot be.
static bool read_picture(const char* name, IndexedPicture* picture) {
  FileBytes file;
  if (!read_input(name, &file)) return false;
  const PictureResult result = read_indexed_picture(file.bytes, file.size, picture);
  free_file_bytes(&file);
  static char reason[3 * SHOWN_NAME_CAPACITY];
  switch (result) {
    case PICTURE_OK: return true;
    case PICTURE_UNKNOWN_KIND: std::snprintf(reason, sizeof reason, "neither a PNG nor a PCX picture"); break;
    case PICTURE_PNG_FAILED:
      if (picture->png_result == PNG_NOT_INDEXED)
        std::snprintf(reason, sizeof reason,
                      "a grey, RGB or RGBA PNG, not an indexed one; make it indexed first, for example "
                      "`convert %s -colors 256 PNG8:indexed.png` or Pillow's `Image.open(...).quantize(256)`",
                      name);
      else if (picture->png_result == PNG_TOO_LARGE)
        std::snprintf(reason, sizeof reason, "%s", picture->png_message);
      else if (picture->png_result == PNG_NO_MEMORY)
        std::snprintf(reason, sizeof reason, "not enough memory for its pixels");
      else
        std::snprintf(reason, sizeof reason, "not a readable PNG: %s", picture->png_message);
      break;
    case PICTURE_PCX_FAILED: describe_refusal(&picture->pcx_refusal, reason, sizeof reason); break;
    case PICTURE_PCX_NOT_INDEXED: describe_pcx_not_indexed(name, &picture->pcx_findings, reason, sizeof reason); break;
  }
  refuse(name, reason);
  return false;
}

// Parses a whole decimal number from low to high; false when text is not one.
static bool parse_number(const char* text, long low, long high, long* value) {
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text, &end, 10);
  if (text[0] == '\0' || *end != '\0' || errno != 0 || parsed < low || parsed > high) return false;
  *value = parsed;
  return true;
}

// The words of a command line after the command: up to MAX_POSITIONAL names and the options it takes.
constexpr int MAX_POSITIONAL = FRAME_COUNT + 2;  // data's background, ten frames and folder
struct CommandLine {
  const char* names[MAX_POSITIONAL];
  int name_count;
  bool sheet;              // --sheet
  const char* palette;     // --palette FILE, or null
  long scale;              // --scale N, 1 when not given
  long transparent;        // --transparent N, -1 when not given
  bool fit;                // --fit
  bool shrink;             // --shrink
  SeeThroughColour see_through;  // --transparent '#RRGGBB'
};

// Splits argv[2...] into names and the options allowed (a mask of the OPTION_ bits below); false after
// printing the usage error, with its status in *status.
constexpr int OPTION_SHEET = 1;
constexpr int OPTION_PALETTE = 2;
constexpr int OPTION_SCALE = 4;
constexpr int OPTION_TRANSPARENT = 8;
constexpr int OPTION_FIT = 16;
constexpr int OPTION_TRANSPARENT_COLOUR = 32;
constexpr int OPTION_SHRINK = 64;
static bool parse_command_line(int argc, char** argv, int allowed, CommandLine* line, int* status) {
  *line = CommandLine{{}, 0, false, nullptr, 1, -1, false, false, {false, {0, 0, 0}}};
  char reason[160];
  for (int i = 2; i < argc; ++i) {
    const char* word = argv[i];
    const bool has_value = i + 1 < argc;
    if ((allowed & OPTION_SHEET) && std::strcmp(word, "--sheet") == 0) {
      line->sheet = true;
    } else if ((allowed & OPTION_PALETTE) && std::strcmp(word, "--palette") == 0 && has_value) {
      line->palette = argv[++i];
    } else if ((allowed & OPTION_SCALE) && std::strcmp(word, "--scale") == 0 && has_value) {
      if (!parse_number(argv[++i], 1, MAX_SCALE, &line->scale)) {
        std::snprintf(reason, sizeof reason, "--scale takes a whole number from 1 to %d, not \"%s\"", MAX_SCALE, argv[i]);
        *status = usage_error(reason);
        return false;
      }
    } else if ((allowed & OPTION_TRANSPARENT) && std::strcmp(word, "--transparent") == 0 && has_value) {
      if (!parse_number(argv[++i], 0, 255, &line->transparent)) {
        std::snprintf(reason, sizeof reason, "--transparent takes a colour index from 0 to 255, not \"%s\"", argv[i]);
        *status = usage_error(reason);
        return false;
      }
    } else if ((allowed & OPTION_FIT) && std::strcmp(word, "--fit") == 0) {
      line->fit = true;
    } else if ((allowed & OPTION_SHRINK) && std::strcmp(word, "--shrink") == 0) {
      line->shrink = true;
    } else if ((allowed & OPTION_TRANSPARENT_COLOUR) && std::strcmp(word, "--transparent") == 0 && has_value) {
      if (!parse_colour_text(argv[++i], &line->see_through)) {
        std::snprintf(reason, sizeof reason, "--transparent takes a colour as #RRGGBB, not \"%s\"", argv[i]);
        *status = usage_error(reason);
        return false;
      }
    } else if (word[0] == '-' && word[1] == '-') {
      std::snprintf(reason, sizeof reason, "%s: unknown option, or its value is missing, for %s", word, argv[1]);
      *status = usage_error(reason);
      return false;
    } else if (line->name_count == MAX_POSITIONAL) {
      *status = usage_error("too many file names");
      return false;
    } else {
      line->names[line->name_count++] = word;
    }
  }
  return true;
}

// Why walking a sprite stopped, for the demo's limits.
static const char* walk_reason(SpriteWalkEnd ending) {
  switch (ending) {
    case WALK_COMPLETE: return "complete";
    case WALK_CUT_SHORT: return "its bytes end inside the sprite";
    case WALK_TOO_MANY_ROWS: return "more than 255 rows";
    case WALK_RUN_TOO_FAR: return "a run starts past column 255 or is longer than 255 pixels";
  }
  return "";
}

// info SPRITE: one fact a line.
static int info_sprite(const char* name) {
  FileBytes file;
  if (!read_input(name, &file)) return EXIT_REFUSED;
  // The sprite as the format holds it, and as the demo's limits take it.
  const SpriteWalk fields = walk_sprite_fields(file.bytes, file.size);
  const SpriteWalk walk = walk_sprite(file.bytes, file.size);
  std::printf("size: %d bytes\n", file.size);
  std::printf("rows: %d\n", fields.rows);
  std::printf("widest extent: %d pixels\n", fields.widest);
  std::printf("runs: %d\n", fields.runs);
  std::printf("opaque pixels: %d\n", fields.opaque_pixels);
  if (fields.ending != WALK_COMPLETE)
    std::printf("size rule: cut short: the file ends inside the field at byte %d\n", fields.end);
  else if (fields.end == file.size)
    std::printf("size rule: 2 + rows + 4 x runs + opaque pixels = %d bytes: complete\n", fields.end);
  else
    std::printf("size rule: 2 + rows + 4 x runs + opaque pixels = %d bytes: ends early at byte %d, %d trailing bytes\n",
                fields.end, fields.end, file.size - fields.end);
  if (walk.ending == WALK_COMPLETE)
    std::printf("demo: can draw it\n");
  else
    std::printf("demo: cannot draw it: %s (at byte %d)\n", walk_reason(walk.ending), walk.end);
  // The verdict a script checks by the status: the file is one whole sprite, no more and no less.
  char problem[128] = "";
  if (fields.ending != WALK_COMPLETE)
    std::snprintf(problem, sizeof problem, "not a complete sprite: the file ends inside it, at byte %d", fields.end);
  else if (fields.end != file.size)
    std::snprintf(problem, sizeof problem, "not a complete sprite: %d %s its end at byte %d",
                  file.size - fields.end, file.size - fields.end == 1 ? "byte follows" : "bytes follow", fields.end);
  free_file_bytes(&file);
  if (problem[0] == '\0') {
    std::printf("verdict: a complete sprite\n");
    return EXIT_DONE;
  }
  std::printf("verdict: %s\n", problem);
  return refuse(name, problem);
}

// info --sheet SHEET: the ten slots and which frames are not complete sprites within them.
static int info_sheet(const char* name) {
  FileBytes file;
  if (!read_input(name, &file)) return EXIT_REFUSED;
  if (file.size > SPRITE_SHEET_SIZE)
    std::printf("sheet: %d bytes; the demo reads the first %d\n", file.size, SPRITE_SHEET_SIZE);
  else
    std::printf("sheet: %d bytes; the demo reads %d\n", file.size, SPRITE_SHEET_SIZE);
  int bad[FRAME_COUNT];
  int bad_count = 0;
  for (int k = 0; k < FRAME_COUNT; ++k) {
    int32_t offset = 0;
    int32_t slot = 0;
    frame_slot(k, &offset, &slot);
    std::printf("frame %d: offset %d, slot %d bytes, ", k, offset, slot);
    if (file.size - offset < slot) {
      std::printf("missing: the file ends at byte %d\n", file.size);
      bad[bad_count++] = k;
      continue;
    }
    const SpriteWalk walk = walk_sprite(file.bytes + offset, slot);
    if (walk.ending != WALK_COMPLETE) {
      std::printf("not a complete sprite: %s\n", walk_reason(walk.ending));
      bad[bad_count++] = k;
      continue;
    }
    std::printf("frame %d bytes, padding %d\n", walk.end, slot - walk.end);
  }
  free_file_bytes(&file);
  if (bad_count == 0) {
    std::printf("incomplete frames: none\n");
    return EXIT_DONE;
  }
  // The list is the verdict; a script learns it from the status, and standard error says it once more.
  char frames[4 * FRAME_COUNT] = "";
  for (int i = 0; i < bad_count; ++i)
    std::snprintf(frames + std::strlen(frames), sizeof frames - std::strlen(frames), " %d", bad[i]);
  std::printf("incomplete frames:%s\n", frames);
  char reason[160];
  std::snprintf(reason, sizeof reason, "not a complete sheet: %s within %s:%s",
                bad_count == 1 ? "1 frame is not a complete sprite" : "frames are not complete sprites",
                bad_count == 1 ? "its slot" : "their slots", frames);
  return refuse(name, reason);
}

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
  if (file.size == PALETTE_SIZE) {
    ok = widen_six_bit_palette(file.bytes, palette, &bad_byte);
    if (!ok) std::snprintf(reason, sizeof reason, "byte %d is %u, above 63: not a 6-bit palette", bad_byte, file.bytes[bad_byte]);
  } else if (is_png(file.bytes, file.size)) {
    IndexedPng png;
    ok = read_indexed_png(file.bytes, file.size, MAX_PICTURE_PIXELS, &png) == PNG_READ_OK;
    if (ok) {
      *palette = png.palette;
      std::free(png.pixels);
    } else {
      std::snprintf(reason, sizeof reason, "a PNG without a readable palette");
    }
  } else {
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
static int write_shown_picture(const char* name, const SpritePicture* picture, uint32_t scale, const Palette* palette) {
  const uint64_t shown_width = static_cast<uint64_t>(picture->width) * scale;
  const uint64_t shown_height = static_cast<uint64_t>(picture->height) * scale;
  if (shown_width * shown_height > MAX_PICTURE_PIXELS) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "%llu x %llu pixels is more than %llu to show",
                  static_cast<unsigned long long>(shown_width), static_cast<unsigned long long>(shown_height),
                  static_cast<unsigned long long>(MAX_PICTURE_PIXELS));
    return refuse(name, reason);
  }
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
  expand_to_rgba(picture, scale, palette, rgba);
  OutputFile output;
  int status = EXIT_DONE;
  int write_error = 0;
  char message[PNG_MESSAGE_CAPACITY];
  if (!output_open(&output, name)) {
    status = refuse_output(name, &output);
  } else if (!write_rgba_png(output.stream, static_cast<uint32_t>(shown_width), static_cast<uint32_t>(shown_height),
                             rgba, &write_error, message)) {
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
    status = refuse_output(name, &output);
  }
  std::free(rgba);
  return status;
}

// show [--sheet] INPUT OUT.png [--palette FILE] [--scale N].
static int show(int argc, char** argv) {
  CommandLine line;
  int status = EXIT_USAGE;
  if (!parse_command_line(argc, argv, OPTION_SHEET | OPTION_PALETTE | OPTION_SCALE, &line, &status)) return status;
  if (line.name_count != 2) return usage_error("show takes an input and an output PNG");
  const char* input = line.names[0];
  const char* output = line.names[1];
  Palette palette;
  if (!read_show_palette(line.palette, &palette)) return EXIT_REFUSED;
  FileBytes file;
  if (!read_input(input, &file)) return EXIT_REFUSED;
  SpritePicture picture = {0, 0, nullptr};
  char reason[192] = "";
  if (line.sheet) {
    SheetProblem problem;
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
    if (fields.ending != WALK_COMPLETE)
      std::snprintf(reason, sizeof reason, "not a complete sprite: the file ends inside the field at byte %d",
                    fields.end);
    else if (static_cast<uint64_t>(fields.widest) * static_cast<uint64_t>(fields.rows) > MAX_PICTURE_PIXELS)
      std::snprintf(reason, sizeof reason, "%d x %d pixels is more than %llu to show", fields.widest, fields.rows,
                    static_cast<unsigned long long>(MAX_PICTURE_PIXELS));
    else
      picture = sprite_picture(file.bytes, &fields);
  }
  free_file_bytes(&file);
  if (reason[0] != '\0') return refuse(input, reason);
  if (picture.pixels == nullptr) return refuse(input, "not enough memory for its pixels");
  status = write_shown_picture(output, &picture, static_cast<uint32_t>(line.scale), &palette);
  std::free(picture.pixels);
  return status;
}

// Whether the regular file at path holds one sprite and is no sheet: its bytes walk as exactly one
// complete sprite and its size is not a sheet's. Such a file named as the sheet to write is most likely a
// frame too many (a glob over the frames that also took their neighbour), so it is never replaced.
static bool is_lone_sprite(const char* path, int32_t* size) {
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == SPRITE_SHEET_SIZE ||
      status.st_size > MAX_INPUT_BYTES)
    return false;
  FileBytes file = read_file_bytes(path);
  if (file.failure != FILE_OK) return false;
  const SpriteWalk walk = walk_sprite_fields(file.bytes, file.size);
  const bool lone = walk.ending == WALK_COMPLETE && walk.end == file.size;
  *size = file.size;
  free_file_bytes(&file);
  return lone;
}

// Writes the sheet as the output name, unless that replaces a lone sprite; the status to end with. A name
// written in place (a descriptor, a device) replaces no file and is not looked at.
static int write_sheet(const char* name, const uint8_t* sheet_bytes) {
  OutputFile output;
  if (!output_open(&output, name)) return refuse_output(name, &output);
  int32_t sprite_size = 0;
  if (output.replaces && is_lone_sprite(output.target, &sprite_size)) {
    output_abandon(&output);
    char reason[256];
    std::snprintf(reason, sizeof reason,
                  "is a sprite of %d bytes, not a sheet, and is not replaced by one; remove it first, or name "
                  "another file for the sheet", sprite_size);
    return refuse(name, reason);
  }
  return finish_output(&output, name, sheet_bytes, SPRITE_SHEET_SIZE);
}

constexpr int FRAME_REASON_CAPACITY = 192;  // bytes of why a frame does not go into the sheet

// Why a frame does not go into the sheet, as one line, into reason.
static void describe_frame_problem(const FrameProblem* problem, char reason[FRAME_REASON_CAPACITY]) {
  if (problem->fault == FRAME_NOT_A_SPRITE)
    std::snprintf(reason, FRAME_REASON_CAPACITY, "not a sprite the demo can draw: %s (at byte %d)",
                  walk_reason(problem->walk.ending), problem->walk.end);
  else if (problem->fault == FRAME_TRAILING_BYTES)
    std::snprintf(reason, FRAME_REASON_CAPACITY, "%d %s after the sprite's end at byte %d",
                  problem->size - problem->walk.end, problem->size - problem->walk.end == 1 ? "byte" : "bytes",
                  problem->walk.end);
  else
    std::snprintf(reason, FRAME_REASON_CAPACITY, "%d bytes, %d %s too many for frame %d's %d-byte slot",
                  problem->size, problem->excess, problem->excess == 1 ? "byte" : "bytes", problem->frame,
                  problem->slot);
}

// sheet FRAME0 ... FRAME9 SHEET.
static int sheet(int argc, char** argv) {
  CommandLine line;
  int status = EXIT_USAGE;
  if (!parse_command_line(argc, argv, 0, &line, &status)) return status;
  if (line.name_count != FRAME_COUNT + 1) return usage_error("sheet takes ten frame files and the sheet to write");
  FileBytes files[FRAME_COUNT];
  const uint8_t* frames[FRAME_COUNT];
  int32_t sizes[FRAME_COUNT];
  int read = 0;
  for (; read < FRAME_COUNT; ++read) {
    if (!read_input(line.names[read], &files[read])) break;
    frames[read] = files[read].bytes;
    sizes[read] = files[read].size;
  }
  static uint8_t sheet_bytes[SPRITE_SHEET_SIZE];
  status = EXIT_REFUSED;
  if (read == FRAME_COUNT) {
    // Every frame that does not fit is named, one line each, so that one run shows all there is to mend.
    FrameProblem problems[FRAME_COUNT];
    const int misfits = assemble_sheet(frames, sizes, sheet_bytes, problems);
    for (int i = 0; i < misfits; ++i) {
      char reason[FRAME_REASON_CAPACITY];
      describe_frame_problem(&problems[i], reason);
      refuse(line.names[problems[i].frame], reason);
    }
    if (misfits == 0) status = write_sheet(line.names[FRAME_COUNT], sheet_bytes);
  }
  for (int k = 0; k < read; ++k) free_file_bytes(&files[k]);
  return status;
}

// palette PICTURE palette.bin [--transparent N].
static int palette(int argc, char** argv) {
  CommandLine line;
  int status = EXIT_USAGE;
  if (!parse_command_line(argc, argv, OPTION_TRANSPARENT, &line, &status)) return status;
  if (line.name_count != 2) return usage_error("palette takes a picture and the palette file to write");
  IndexedPicture picture;
  if (!read_picture(line.names[0], &picture)) return EXIT_REFUSED;
  if (!picture.has_palette) {
    free_indexed_picture(&picture);
    char reason[96];
    std::snprintf(reason, sizeof reason, "has no 256-colour palette at its end (the %d bytes from the marker %u)",
                  PCX_PALETTE_TRAILER_SIZE, PCX_PALETTE_MARKER);
    return refuse(line.names[0], reason);
  }
  // The same exchange as convert's, so that the sprite's colours stay right under this palette; the other
  // see-through entries keep their colours, which the sprite no longer uses.
  bool see_through[PALETTE_ENTRIES];
  choose_see_through(&picture, line.transparent, see_through);
  swap_palette_entries(&picture.palette, exchanged_index(see_through), TRANSPARENT_INDEX);
  uint8_t six_bits[PALETTE_SIZE];
  narrow_to_six_bits(&picture.palette, six_bits);
  free_indexed_picture(&picture);
  return write_output(line.names[1], six_bits, PALETTE_SIZE);
}

// background PICTURE back.bin.
static int background(int argc, char** argv) {
  CommandLine line;
  int status = EXIT_USAGE;
  if (!parse_command_line(argc, argv, 0, &line, &status)) return status;
  if (line.name_count != 2) return usage_error("background takes a picture and the background file to write");
  IndexedPicture picture;
  if (!read_picture(line.names[0], &picture)) return EXIT_REFUSED;
  // back.bin holds one colour index per screen pixel.
  if (picture.width != SCREEN_WIDTH || picture.height != SCREEN_HEIGHT) {
    char reason[128];
    std::snprintf(reason, sizeof reason, "%u x %u pixels; the background must be %d x %d", picture.width,
                  picture.height, SCREEN_WIDTH, SCREEN_HEIGHT);
    free_indexed_picture(&picture);
    return refuse(line.names[0], reason);
  }
  status = write_output(line.names[1], picture.pixels, SCREEN_BYTES);
  free_indexed_picture(&picture);
  return status;
}

// convert PICTURE OUT.spr [--transparent N].
static int convert(int argc, char** argv) {
  CommandLine line;
  int status = EXIT_USAGE;
  if (!parse_command_line(argc, argv, OPTION_TRANSPARENT, &line, &status)) return status;
  if (line.name_count != 2) return usage_error("convert takes a picture and the sprite file to write");
  IndexedPicture picture;
  if (!read_picture(line.names[0], &picture)) return EXIT_REFUSED;
  bool see_through[PALETTE_ENTRIES];
  choose_see_through(&picture, line.transparent, see_through);
  const uint32_t count = static_cast<uint32_t>(picture.width) * picture.height;
  make_indices_transparent(picture.pixels, count, see_through);
  Refusal refusal = {};
  if (!check_row_runs(picture.pixels, picture.width, picture.height, &refusal)) {
    free_indexed_picture(&picture);
    char reason[REFUSAL_TEXT_CAPACITY];
    describe_refusal(&refusal, reason, sizeof reason);
    return refuse(line.names[0], reason);
  }
  uint8_t* sprite = static_cast<uint8_t*>(std::malloc(sprite_capacity(picture.width, picture.height)));
  if (sprite == nullptr) {
    free_indexed_picture(&picture);
    return refuse(line.names[0], "not enough memory for the sprite");
  }
  const uint64_t size = encode_sprite(picture.pixels, picture.width, picture.height, sprite);
  free_indexed_picture(&picture);
  status = write_output(line.names[1], sprite, static_cast<uint32_t>(size));  // pictures of MAX_PICTURE_PIXELS fit
  std::free(sprite);
  return status;
}

// Prints why a frame cannot go into the sheet, against the frame's name; a frame over its slot is told
// of --shrink unless it was given.
static void refuse_misfit(const char* name, const FrameMisfit* misfit, bool shrink_given) {
  char reason[256];
  if (misfit->too_large) {
    std::snprintf(reason, sizeof reason, "frame %d is %u x %u pixels; a frame may be at most %d x %d", misfit->frame,
                  misfit->width, misfit->height, SPRITE_WALK_LIMIT, SPRITE_WALK_LIMIT);
  } else {
    char size[COUNT_TEXT_CAPACITY], slot[COUNT_TEXT_CAPACITY], excess[COUNT_TEXT_CAPACITY];
    format_count(static_cast<uint64_t>(misfit->size), size);
    format_count(static_cast<uint64_t>(misfit->slot), slot);
    format_count(static_cast<uint64_t>(misfit->excess), excess);
    std::snprintf(reason, sizeof reason, "frame %d, %u x %u pixels, takes %s bytes as a sprite, %s %s over its %s-byte slot%s",
                  misfit->frame, misfit->width, misfit->height, size, excess, misfit->excess == 1 ? "byte" : "bytes",
                  slot, shrink_given ? "" : "; --shrink scales all ten frames down until they fit");
  }
  refuse(name, reason);
}

// Prints why the data could not be written; returns the refusal status.
static int refuse_data_write(const DataWriteFailure* failure) {
  if (failure->folder) {
    static char reason[OUTPUT_CAUSE_CAPACITY + 32];
    if (failure->error == ENOTDIR) {
      std::snprintf(reason, sizeof reason, "not a folder");
    } else if (failure->parent_refused) {
      // The folder that was to hold it is named, as for a file it refuses.
      char cause[OUTPUT_CAUSE_CAPACITY];
      describe_refused_folder(failure->parent, failure->error, cause, sizeof cause);
      std::snprintf(reason, sizeof reason, "cannot make the folder: %s", cause);
    } else {
      std::snprintf(reason, sizeof reason, "cannot make the folder: %s", std::strerror(failure->error));
    }
    return refuse(failure->name, reason);
  }
  return refuse_output(failure->name, &failure->output);
}

// The demo's data made in memory from the background (of the screen's size) and the frames (a frame too
// large for the demo holds its size and no pixels), then checked and written; the status to end with. The
// pictures' blocks stay with the caller.
static int make_data(const CommandLine* line, const RgbaPicture* background, const RgbaPicture frames[FRAME_COUNT]) {
  const char* const* frame_names = line->names + 1;
  const char* folder = line->names[FRAME_COUNT + 1];
  // A frame too large for the demo stands in as one see-through pixel, so that every other frame is
  // still measured against its slot and all misfits are told in one run.
  static uint8_t clear_pixel[4] = {0, 0, 0, 0};
  RgbaPicture given[FRAME_COUNT];
  bool too_large[FRAME_COUNT];
  int misfit_count = 0;
  for (int k = 0; k < FRAME_COUNT; ++k) {
    too_large[k] = !frame_size_drawn(frames[k].width, frames[k].height);
    given[k] = too_large[k] ? RgbaPicture{1, 1, clear_pixel} : frames[k];
    misfit_count += too_large[k] ? 1 : 0;
  }
  SharedPalette palette;
  IndexedImage back = {0, 0, nullptr};
  IndexedImage indexed[FRAME_COUNT] = {};
  char reason[RGBA_REASON_CAPACITY];
  int status = EXIT_DONE;
  static DemoData demo_data;
  // --shrink scales every frame by one percent, the largest at which all fit their slots.
  RgbaPicture scaled[FRAME_COUNT] = {};
  FrameShrink shrink = {SHRINK_FULL_PERCENT, 0, 0, 0, 0, 0, false};
  if (line->shrink && !shrink_frames(given, &line->see_through, scaled, &shrink, reason, sizeof reason)) {
    status = refuse(frame_names[shrink.frame], reason);
  } else if (!make_shared_palette(background, given, &line->see_through, &palette, &back, indexed, reason, sizeof reason)) {
    std::fprintf(stderr, "skipsprite: cannot make the pictures' palette: %s\n", reason);
    status = EXIT_REFUSED;
  } else {
    FrameMisfit misfits[FRAME_COUNT];
    const int slot_misfits = lay_frames(indexed, demo_data.sheet, misfits);
    if (slot_misfits < 0) {
      status = refuse(folder, "not enough memory for the frames' sprites");
    } else if (misfit_count + slot_misfits > 0) {
      // Every frame that does not fit, in frame order; nothing is written.
      int next = 0;
      for (int k = 0; k < FRAME_COUNT; ++k) {
        if (too_large[k]) {
          const FrameMisfit misfit = {k, frames[k].width, frames[k].height, true, 0, 0, 0};
          refuse_misfit(frame_names[k], &misfit, line->shrink);
        } else if (next < slot_misfits && misfits[next].frame == k) {
          refuse_misfit(frame_names[k], &misfits[next++], line->shrink);
        }
      }
      status = EXIT_REFUSED;
    } else {
      std::memcpy(demo_data.back, back.pixels, SCREEN_BYTES);
      std::memcpy(demo_data.palette, palette.dac, PALETTE_SIZE);
      DataWriteFailure failure;
      if (!check_demo_data(&demo_data, reason, sizeof reason)) {
        status = refuse(folder, reason);
      } else {
        if (shrink.percent < SHRINK_FULL_PERCENT)
          std::fprintf(stderr, "skipsprite: frames scaled to %d%% to fit their slots\n", shrink.percent);
        if (palette.reduced) {
          char found[COUNT_TEXT_CAPACITY];
          format_count(static_cast<uint64_t>(palette.colours_found), found);
          std::fprintf(stderr, "skipsprite: the pictures hold %s colours; reduced to %d\n", found, SHARED_COLOURS);
        }
        if (!write_demo_data(folder, &demo_data, &failure)) status = refuse_data_write(&failure);
      }
    }
  }
  free_indexed_image(&back);
  for (int k = 0; k < FRAME_COUNT; ++k) {
    free_indexed_image(&indexed[k]);
    free_rgba_picture(&scaled[k]);
  }
  return status;
}

// Whether a background of width x height may be made the demo's: the screen's size, or any with --fit;
// false after printing why not.
static bool background_size_taken(const CommandLine* line, uint32_t width, uint32_t height) {
  if ((width == static_cast<uint32_t>(SCREEN_WIDTH) && height == static_cast<uint32_t>(SCREEN_HEIGHT)) || line->fit)
    return true;
  char reason[160];
  std::snprintf(reason, sizeof reason, "%u x %u pixels; the background must be %d x %d (--fit scales it to cover that)",
                width, height, SCREEN_WIDTH, SCREEN_HEIGHT);
  refuse(line->names[0], reason);
  return false;
}

// Reads the background as the demo's: decoded, fitted to cover the screen when it is of another size and
// the full-size pixels given back at once; false after printing why it cannot be.
static bool read_background(const CommandLine* line, RgbaPicture* background) {
  char reason[RGBA_REASON_CAPACITY];
  if (!read_rgba_picture(line->names[0], background, reason, sizeof reason)) {
    refuse(line->names[0], reason);
    return false;
  }
  // The file may have changed since its header was read.
  if (!background_size_taken(line, background->width, background->height)) {
    free_rgba_picture(background);
    return false;
  }
  if (background->width == static_cast<uint32_t>(SCREEN_WIDTH) && background->height == static_cast<uint32_t>(SCREEN_HEIGHT))
    return true;
  RgbaPicture fitted;
  const bool fits = fit_rgba_picture(background, SCREEN_WIDTH, SCREEN_HEIGHT, &fitted);
  free_rgba_picture(background);
  if (!fits) {
    refuse(line->names[0], "not enough memory to fit it to the screen");
    return false;
  }
  *background = fitted;
  return true;
}

// data [--fit] [--shrink] [--transparent '#RRGGBB'] BACKGROUND FRAME0 ... FRAME9 FOLDER.
static int data(int argc, char** argv) {
  CommandLine line;
  int status = EXIT_USAGE;
  if (!parse_command_line(argc, argv, OPTION_FIT | OPTION_SHRINK | OPTION_TRANSPARENT_COLOUR, &line, &status))
    return status;
  if (line.name_count != FRAME_COUNT + 2)
    return usage_error("data takes a background, ten frames and the folder to write");
  // The eleven pictures' sizes from their headers, the background first, so that no picture is decoded
  // before all are known to be readable and a frame too large costs no decoding; the first that cannot
  // be read is refused.
  RgbaPicture frames[FRAME_COUNT];
  char reason[RGBA_REASON_CAPACITY];
  uint32_t width = 0;
  uint32_t height = 0;
  for (int i = 0; i < FRAME_COUNT + 1; ++i) {
    if (!read_rgba_picture_size(line.names[i], &width, &height, reason, sizeof reason))
      return refuse(line.names[i], reason);
    if (i == 0 && !background_size_taken(&line, width, height)) return EXIT_REFUSED;
    if (i > 0) frames[i - 1] = RgbaPicture{width, height, nullptr};
  }
  // The background alone at full size, then the frames the demo can draw, each at most 255 x 255. When a
  // frame is too large nothing will be written, and a blank screen stands in for the background: the
  // other frames' sizes as sprites, told in the same run, do not depend on it.
  bool frame_too_large = false;
  for (int k = 0; k < FRAME_COUNT; ++k) frame_too_large |= !frame_size_drawn(frames[k].width, frames[k].height);
  RgbaPicture background = {SCREEN_WIDTH, SCREEN_HEIGHT, nullptr};
  if (frame_too_large) {
    background.rgba = static_cast<uint8_t*>(std::calloc(SCREEN_BYTES, 4));
    if (background.rgba == nullptr) return refuse(line.names[0], "not enough memory for the screen's pixels");
  } else if (!read_background(&line, &background)) {
    return EXIT_REFUSED;
  }
  int read = 0;
  for (; read < FRAME_COUNT; ++read) {
    if (!frame_size_drawn(frames[read].width, frames[read].height)) continue;
    if (!read_rgba_picture(line.names[read + 1], &frames[read], reason, sizeof reason)) {
      refuse(line.names[read + 1], reason);
      break;
    }
    // A file changed since its header was read is held to its new size, without its pixels.
    if (!frame_size_drawn(frames[read].width, frames[read].height)) {
      const RgbaPicture header = {frames[read].width, frames[read].height, nullptr};
      free_rgba_picture(&frames[read]);
      frames[read] = header;
    }
  }
  status = read == FRAME_COUNT ? make_data(&line, &background, frames) : EXIT_REFUSED;
  free_rgba_picture(&background);
  for (int k = 0; k < FRAME_COUNT; ++k) free_rgba_picture(&frames[k]);
  return status;
}

// skipsprite COMMAND ...; see USAGE. The status to end with.
static int run_command(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
  }
  const char* command = argv[1];
  if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "-h") == 0 || std::strcmp(command, "help") == 0) {
    std::fputs(USAGE, stdout);
    return EXIT_DONE;
  }
  if (std::strcmp(command, "--version") == 0) {
    std::printf("skipsprite %s\n", PROJECT_VERSION);
    return EXIT_DONE;
  }
  if (std::strcmp(command, "info") == 0) {
    CommandLine line;
    int status = EXIT_USAGE;
    if (!parse_command_line(argc, argv, OPTION_SHEET, &line, &status)) return status;
    if (line.name_count != 1) return usage_error("info takes one sprite file, or --sheet and one sheet");
    return line.sheet ? info_sheet(line.names[0]) : info_sprite(line.names[0]);
  }
  if (std::strcmp(command, "show") == 0) return show(argc, argv);
  if (std::strcmp(command, "sheet") == 0) return sheet(argc, argv);
  if (std::strcmp(command, "palette") == 0) return palette(argc, argv);
  if (std::strcmp(command, "background") == 0) return background(argc, argv);
  if (std::strcmp(command, "convert") == 0) return convert(argc, argv);
  if (std::strcmp(command, "data") == 0) return data(argc, argv);
  char reason[128];
  std::snprintf(reason, sizeof reason, "%.64s: no such command", command);
  return usage_error(reason);
}

// Entry: the standard streams made safe, the command run, and its report on standard output checked.
int main(int argc, char** argv) {
  if (!open_standard_streams("skipsprite")) return EXIT_REFUSED;
  output_handle_signals();
  return standard_output_finish("skipsprite", run_command(argc, argv));
}
