// skipconv: converts one 256-colour PCX picture into one zero-skipping sprite file.
// Exit status 0 after a conversion, 1 after "File error.", 2 after the usage text; a lost standard output
// makes a status of 0 into 1 (see common/standard_streams.h).
//
// Standard output holds the banner, the usage text or "File error."; standard error holds warnings
// ("skipconv: NAME: warning: ...", one line per finding, which change neither the sprite nor the status)
// and the one-line reason for a failure, names showing control bytes as '?'. Lines come in the order
// the program learns what they say:
//   1. the banner (written out at once, so it stays first when both streams go to one place);
//   2. what the header says: another format's signature; a header shorter than 128 bytes; a first byte
//      that is not PCX's; an encoding other than run-length; a pixel layout other than one 8-bit plane;
//   3. when the reader refuses the picture (no pixels, too large, no memory, a failed read): "File error."
//      and the reason, and nothing more;
//   4. what the decoded picture shows: pixel data that ends early, no pixel of the transparent index,
//      a size beyond what spandemo draws;
//   5. when a row needs too many runs or the output cannot be created or written: "File error." and the
//      reason.
// So a file that the header already shows to be no 256-colour PCX says so before it is refused, and every
// warning is out before the output is opened.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/output_file.h"
#include "common/shown_name.h"
#include "common/standard_streams.h"

#include "converter/pcx_reader.h"
#include "converter/refusal.h"
#include "common/sprite_format.h"

constexpr int EXIT_CONVERTED = 0;
constexpr int EXIT_FILE_ERROR = 1;
constexpr int EXIT_USAGE = 2;
constexpr uint32_t OUTPUT_BUFFER_SIZE = 4 * MAX_ENCODED_ROW_BYTES;  // encoded rows gathered per write

static const char BANNER[] = " [ Format Converter ] : PCX To Zero-Skippin'-Sprite";
static const char USAGE[] = "\n.Usage : SKIPCONV <pcx-filename> <output-filename>";
static const char FILE_ERROR[] = "File error.";

// What each foreign format is called in a warning, by ForeignFormat.
static const char* const FOREIGN_FORMAT_NAMES[] = {"", "PNG", "GIF", "JPEG", "BMP"};

// Encoded parts of the sprite on their way to the output.
static uint8_t output_buffer[OUTPUT_BUFFER_SIZE];

// Prints the one-line reason for a failure about the named file on standard error.
static void print_refusal(const Refusal* refusal, const char* name) {
  char reason[REFUSAL_TEXT_CAPACITY];
  describe_refusal(refusal, reason, sizeof reason);
  fprintf(stderr, "skipconv: %s: %s\n", name, reason);
}

// Where the programs that the advice names run: here, or on DOS, which has neither skipsprite nor
// ImageMagick, on Linux, which the advice then says first.
#ifdef SKIPCONV_ADVISES_LINUX
static const char ADVICE_PLACE[] = "on Linux, ";
#else
static const char ADVICE_PLACE[] = "";
#endif

// Writes what to run instead for a picture of another format, named name, into out (size bytes), after
// ADVICE_PLACE: skipsprite takes an indexed PNG as a sprite, and a PNG, GIF or JPEG into the demo's
// data; a BMP becomes a PNG first.
static void describe_foreign_next_step(ForeignFormat format, const char* name, char* out, size_t size) {
  out[0] = '\0';
  if (format == FOREIGN_NONE) return;
  const size_t place = static_cast<size_t>(snprintf(out, size, "%s", ADVICE_PLACE));
  if (place >= size) return;
  char* step = out + place;
  const size_t room = size - place;
  switch (format) {
    case FOREIGN_NONE:
      break;
    case FOREIGN_PNG:
      snprintf(step, room, "convert it with `skipsprite convert %s SPRITE.spr` (an indexed PNG) or `skipsprite data`",
               name);
      break;
    case FOREIGN_GIF:
    case FOREIGN_JPEG:
      snprintf(step, room, "make the demo's data from it with `skipsprite data`");
      break;
    case FOREIGN_BMP:
      snprintf(step, room, "save it as a PNG with `convert %s PNG32:picture.png` and give that to `skipsprite data`",
               name);
      break;
  }
}

// Prints a warning line for each thing the header shows to be other than a 256-colour PCX picture.
// Once the file is no PCX file at all (too short for a header, another format, not PCX's first byte),
// its other header bytes mean nothing and are not described.
static void warn_about_header(const PcxFindings* findings, const char* name) {
  if (!findings->header_read) return;
  const PcxHeader* header = &findings->header;
  if (findings->foreign != FOREIGN_NONE) {
    static char next_step[2 * SHOWN_NAME_CAPACITY];
    describe_foreign_next_step(findings->foreign, name, next_step, sizeof next_step);
    fprintf(stderr, "skipconv: %s: warning: the file starts like a %s picture, not a PCX: it was decoded as "
            "a 256-colour PCX anyway; %s\n", name, FOREIGN_FORMAT_NAMES[findings->foreign], next_step);
  }
  if (findings->header_bytes < PCX_HEADER_SIZE) {
    fprintf(stderr, "skipconv: %s: warning: the file holds %u of the PCX header's %u bytes: the missing bytes "
            "were read as 0\n", name, findings->header_bytes, PCX_HEADER_SIZE);
  }
  if (findings->foreign != FOREIGN_NONE || findings->header_bytes < PCX_HEADER_SIZE) return;
  if (header->manufacturer != PCX_MANUFACTURER) {
    fprintf(stderr, "skipconv: %s: warning: the first byte is %u, not %u as in every PCX file: it was decoded "
            "as a 256-colour PCX anyway\n", name, header->manufacturer, PCX_MANUFACTURER);
    return;
  }
  if (header->encoding != PCX_RUN_LENGTH_ENCODING) {
    fprintf(stderr, "skipconv: %s: warning: the header gives encoding %u, not %u (run-length): the data was "
            "decoded as run-length codes anyway\n", name, header->encoding, PCX_RUN_LENGTH_ENCODING);
  }
  if (!pcx_holds_indices(header)) {
    char layout[128];
    describe_pcx_layout(header, layout, sizeof layout);
    fprintf(stderr, "skipconv: %s: warning: %s, not one plane of 8 bits (256 colours): it was decoded as "
            "one 8-bit plane anyway\n", name, layout);
  }
}

// Prints a warning line for each thing the decoded picture shows that the user may not mean: data that
// ends early, nothing transparent, a size beyond the demo's.
static void warn_about_picture(const PcxFindings* findings, const IndexedImage* image, const char* name) {
  if (findings->first_short_row < image->height) {
    fprintf(stderr, "skipconv: %s: warning: the pixel data ends in row %u (of rows 0 to %u): the rest of the "
            "picture, from there on, is transparent\n", name, findings->first_short_row, image->height - 1u);
  }
  const size_t pixel_count = static_cast<size_t>(image->width) * image->height;
  if (memchr(image->pixels, TRANSPARENT_INDEX, pixel_count) == nullptr) {
    fprintf(stderr, "skipconv: %s: warning: no pixel has colour index %u, so nothing is transparent; the "
            "see-through colour must be palette entry %u\n", name, TRANSPARENT_INDEX, TRANSPARENT_INDEX);
  }
  if (image->width > SPRITE_WALK_LIMIT || image->height > SPRITE_WALK_LIMIT) {
    fprintf(stderr, "skipconv: %s: warning: %u x %u pixels: fine as a sprite, but spandemo draws at most "
            "%d x %d\n", name, image->width, image->height, SPRITE_WALK_LIMIT, SPRITE_WALK_LIMIT);
  }
}

// Prints "File error." and the reason, and gives the status to end with.
static int file_error(const Refusal* refusal, const char* name) {
  puts(FILE_ERROR);
  standard_output_flush();
  print_refusal(refusal, name);
  return EXIT_FILE_ERROR;
}

// Writes the whole sprite of image to the output name, replacing an existing file only once all of it is
// written; fills *refusal and returns false on failure, the old file (if any) left as it was.
static bool write_sprite_file(const IndexedImage* image, const char* name, Refusal* refusal) {
  OutputFile output;
  static char cause[OUTPUT_CAUSE_CAPACITY];  // the output writer's words, which the refusal points at
  if (!output_open(&output, name)) {
    refusal->kind = REFUSAL_CANNOT_CREATE;
    refusal->error = output.error;
    describe_output_cause(&output, cause, sizeof cause);
    refusal->cause = cause;
    return false;
  }
  SpriteEncoder encoder = start_sprite_encoder(image->pixels, image->width, image->height);
  int error = 0;
  for (;;) {
    const size_t part = encode_sprite_part(&encoder, output_buffer, OUTPUT_BUFFER_SIZE);
    if (part == 0) break;
    if (fwrite(output_buffer, 1, part, output.stream) != part) {
      error = errno != 0 ? errno : EIO;
      break;
    }
  }
  // A row with too many runs cannot come after check_row_runs; never leave a partial sprite silently.
  if (error == 0 && !sprite_complete(&encoder)) error = EINVAL;
  refusal->kind = REFUSAL_CANNOT_WRITE;
  if (error != 0) {
    refusal->error = error;
    output_abandon(&output);
    return false;
  }
  if (!output_commit(&output)) {
    refusal->error = output.error;
    describe_output_cause(&output, cause, sizeof cause);
    refusal->cause = cause;
    return false;
  }
  refusal->kind = REFUSAL_NONE;
  return true;
}

// Banner, arguments, read the whole picture, check every row, and only then create and write the output;
// the status to end with.
static int convert(int argc, char** argv) {
  puts(BANNER);
  // The banner goes out at once: before any line on standard error, so that both streams sent to one
  // place keep their order, and before the output opens, so that it never lands inside a sprite sent
  // to stdout.
  standard_output_flush();
  if (argc != 3) {
    puts(USAGE);
    return EXIT_USAGE;
  }
  // The names as given go to the system; messages show them on one line.
  const char* picture_name = argv[1];
  const char* output_name = argv[2];
  static char shown_picture[SHOWN_NAME_CAPACITY];
  static char shown_output[SHOWN_NAME_CAPACITY];
  show_name(picture_name, shown_picture, sizeof shown_picture);
  show_name(output_name, shown_output, sizeof shown_output);

  Refusal refusal = {};
  PcxFindings findings = {};
  IndexedImage image = read_pcx(picture_name, &refusal, &findings);
  warn_about_header(&findings, shown_picture);
  if (image.pixels == nullptr) return file_error(&refusal, shown_picture);
  warn_about_picture(&findings, &image, shown_picture);

  if (!check_row_runs(image.pixels, image.width, image.height, &refusal)) {
    free_indexed_image(&image);
    return file_error(&refusal, shown_picture);
  }

  refusal = Refusal{};
  bool written = write_sprite_file(&image, output_name, &refusal);
  free_indexed_image(&image);
  if (!written) return file_error(&refusal, shown_output);
  return EXIT_CONVERTED;
}

int main(int argc, char** argv) {
  if (!open_standard_streams("skipconv")) return EXIT_FILE_ERROR;
  // Writes fail as writes (not as SIGPIPE or SIGXFSZ), and a signal leaves no temporary file behind.
  output_handle_signals();
  return standard_output_finish("skipconv", convert(argc, argv));
}
