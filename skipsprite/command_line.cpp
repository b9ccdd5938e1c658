// skipsprite's command line and messages (see command_line.h).
#include "skipsprite/command_line.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/shown_name.h"
#include "converter/pcx_reader.h"
#include "converter/refusal.h"
#include "skipsprite/demo_data.h"

// Names and reasons as the messages show them: the reasons repeat the user's words and names too.
static char shown_file[SHOWN_NAME_CAPACITY];
static char shown_reason[SHOWN_NAME_CAPACITY];

// Prints a bad command line's reason and the usage text; returns the usage status.
int usage_error(const char* reason) {
  show_name(reason, shown_reason, sizeof shown_reason);
  std::fprintf(stderr, "skipsprite: %s\n", shown_reason);
  print_usage(stderr);
  return EXIT_USAGE;
}

// Prints the one-line reason for refusing the named file; returns the refusal status.
int refuse(const char* name, const char* reason) {
  show_name(name, shown_file, sizeof shown_file);
  show_name(reason, shown_reason, sizeof shown_reason);
  std::fprintf(stderr, "skipsprite: %s: %s\n", shown_file, shown_reason);
  return EXIT_REFUSED;
}

// Reads the named input whole; false after printing why it cannot be.
bool read_input(const char* name, FileBytes* file) {
  *file = read_file_bytes(name);
  if (file->failure == FILE_OK) return true;
  char reason[REFUSAL_TEXT_CAPACITY];
  describe_file_failure(file, reason, sizeof reason);
  refuse(name, reason);
  return false;
}

// Prints why an output failed.
int refuse_output(const char* name, const OutputFile* output) {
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
int finish_output(OutputFile* output, const char* name, const uint8_t* bytes, uint32_t size) {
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
int write_output(const char* name, const uint8_t* bytes, uint32_t size) {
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
bool read_picture(const char* name, IndexedPicture* picture) {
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

// Splits argv[2...] into names and the options allowed (see command_line.h).
bool parse_command_line(int argc, char** argv, int allowed, CommandLine* line, int* status) {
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
const char* walk_reason(SpriteWalkEnd ending) {
  switch (ending) {
    case WALK_COMPLETE: return "complete";
    case WALK_CUT_SHORT: return "its bytes end inside the sprite";
    case WALK_TOO_MANY_ROWS: return "more than 255 rows";
    case WALK_RUN_TOO_FAR: return "a run starts past column 255 or is longer than 255 pixels";
  }
  return "";
}
