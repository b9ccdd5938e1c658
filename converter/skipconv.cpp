// skipconv: converts one 256-colour PCX picture into one zero-skipping sprite file.
// Exit status 0 after a conversion, 1 after "File error.", 2 after the usage text.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/output_file.h"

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

// Encoded bytes waiting to go to the output, and whether a write has failed.
struct SpriteOutput {
  OutputFile file;
  uint32_t used;
  bool failed;
  int error;  // errno of the failed write
  uint8_t bytes[OUTPUT_BUFFER_SIZE];
};

static SpriteOutput sprite_output;

// Writes the gathered bytes to the file and empties the buffer; a short write marks the output failed.
static void flush_sprite_output(SpriteOutput* output) {
  if (output->used != 0 && !output->failed &&
      fwrite(output->bytes, 1, output->used, output->file.stream) != output->used) {
    output->failed = true;
    output->error = errno;
  }
  output->used = 0;
}

// Prints the one-line reason for a failure about the named file on standard error.
static void print_refusal(const Refusal* refusal, const char* name) {
  switch (refusal->kind) {
    case REFUSAL_CANNOT_OPEN:
      fprintf(stderr, "skipconv: %s: cannot open: %s\n", name, strerror(refusal->error));
      break;
    case REFUSAL_IS_FOLDER:
      fprintf(stderr, "skipconv: %s: is a folder\n", name);
      break;
    case REFUSAL_CANNOT_READ:
      fprintf(stderr, "skipconv: %s: cannot read: %s\n", name, strerror(refusal->error));
      break;
    case REFUSAL_NO_PIXELS:
      fprintf(stderr, "skipconv: %s: %u x %u pixels holds no picture\n", name, refusal->width,
              refusal->height);
      break;
    case REFUSAL_TOO_LARGE:
      fprintf(stderr, "skipconv: %s: %u x %u pixels is too large\n", name, refusal->width,
              refusal->height);
      break;
    case REFUSAL_NO_BUFFER:
      fprintf(stderr, "skipconv: %s: not enough memory for the %u-byte input buffer\n", name,
              PCX_INPUT_BUFFER_SIZE);
      break;
    case REFUSAL_NO_MEMORY:
      fprintf(stderr, "skipconv: %s: not enough memory for %u x %u pixels\n", name, refusal->width,
              refusal->height);
      break;
    case REFUSAL_TOO_MANY_RUNS:
      fprintf(stderr, "skipconv: %s: row %u needs %u runs, at most %d fit\n", name, refusal->row,
              refusal->runs, MAX_ROW_RUNS);
      break;
    case REFUSAL_CANNOT_CREATE:
      fprintf(stderr, "skipconv: %s: cannot create: %s\n", name, strerror(refusal->error));
      break;
    case REFUSAL_CANNOT_WRITE:
      fprintf(stderr, "skipconv: %s: cannot write: %s\n", name, strerror(refusal->error));
      break;
    case REFUSAL_NONE:
      break;
  }
}

// Prints "File error." and the reason, and gives the status to end with.
static int file_error(const Refusal* refusal, const char* name) {
  puts(FILE_ERROR);
  fflush(stdout);
  print_refusal(refusal, name);
  return EXIT_FILE_ERROR;
}

// Writes the whole sprite of image to the output name, replacing an existing file only once all of it is
// written; fills *refusal and returns false on failure, the old file (if any) left as it was.
static bool write_sprite_file(const IndexedImage* image, const char* name, Refusal* refusal) {
  SpriteOutput* output = &sprite_output;
  if (!output_open(&output->file, name)) {
    refusal->kind = REFUSAL_CANNOT_CREATE;
    refusal->error = output->file.error;
    return false;
  }
  output->used = 0;
  output->failed = false;
  output->error = 0;
  write_u16_le(output->bytes, image->height);
  output->used = SPRITE_HEADER_BYTES;
  for (uint32_t r = 0; r < image->height && !output->failed; r++) {
    if (OUTPUT_BUFFER_SIZE - output->used < MAX_ENCODED_ROW_BYTES) flush_sprite_output(output);
    const uint8_t* row = image->pixels + static_cast<size_t>(r) * image->width;
    int32_t written = encode_sprite_row(row, image->width, output->bytes + output->used);
    if (written == ROW_TOO_MANY_RUNS) {
      output->failed = true;  // cannot happen after find_overfull_row; never leave a partial sprite silently
      output->error = EINVAL;
      break;
    }
    output->used += static_cast<uint32_t>(written);
  }
  flush_sprite_output(output);
  refusal->kind = REFUSAL_CANNOT_WRITE;
  if (output->failed) {
    refusal->error = output->error != 0 ? output->error : EIO;
    output_abandon(&output->file);
    return false;
  }
  if (!output_commit(&output->file)) {
    refusal->error = output->file.error;
    return false;
  }
  refusal->kind = REFUSAL_NONE;
  return true;
}

// Banner, arguments, read the whole picture, check every row, and only then create and write the output.
int main(int argc, char** argv) {
  // Writes fail as writes (not as SIGPIPE or SIGXFSZ), and a signal leaves no temporary file behind.
  output_handle_signals();
  puts(BANNER);
  if (argc != 3) {
    puts(USAGE);
    return EXIT_USAGE;
  }
  const char* picture_name = argv[1];
  const char* output_name = argv[2];

  Refusal refusal = {};
  IndexedImage image = read_pcx(picture_name, &refusal);
  if (image.pixels == nullptr) return file_error(&refusal, picture_name);

  uint32_t runs = 0;
  uint32_t row = find_overfull_row(image.pixels, image.width, image.height, &runs);
  if (row < image.height) {
    refusal = Refusal{};
    refusal.kind = REFUSAL_TOO_MANY_RUNS;
    refusal.row = row;
    refusal.runs = runs;
    free_indexed_image(&image);
    return file_error(&refusal, picture_name);
  }

  refusal = Refusal{};
  // The banner is out before the output opens, so that it never lands inside a sprite sent to stdout.
  fflush(stdout);
  bool written = write_sprite_file(&image, output_name, &refusal);
  free_indexed_image(&image);
  if (!written) return file_error(&refusal, output_name);
  return EXIT_CONVERTED;
}
