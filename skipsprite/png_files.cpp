// PNG pictures through libpng: read with its full reader, written through its simplified interface (see
// png_files.h).
#include "skipsprite/png_files.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "converter/refusal.h"

constexpr int32_t PNG_SIGNATURE_BYTES = 8;
constexpr uint32_t PNG_SIDE_LIMIT = 65535;

const uint32_t PNG_WRITE_WIDTH_MAX = PNG_USER_WIDTH_MAX;
const uint32_t PNG_WRITE_HEIGHT_MAX = PNG_USER_HEIGHT_MAX;

bool is_png(const uint8_t* bytes, int32_t size) {
  return size >= PNG_SIGNATURE_BYTES && png_sig_cmp(bytes, 0, PNG_SIGNATURE_BYTES) == 0;
}

void read_png_source(png_structp png, png_bytep out, size_t count) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->left) png_error(png, CUT_SHORT_TEXT);
  std::memcpy(out, source->next, count);
  source->next += count;
  source->left -= count;
}

// The widest and the tallest PNG that libpng's reader takes here: the format's own limit. libpng's defaults
// (1,000,000 each way) would refuse a picture within the pixel cap as "Invalid IHDR data"; the cap, from the
// header, is what refuses a larger one.
constexpr uint32_t PNG_READ_SIDE_MAX = PNG_UINT_31_MAX;

// libpng's error callback: keeps its reason in the PngSource and goes back to the reader's setjmp. Its
// warnings are not printed.
[[noreturn]] static void stop_reading(png_structp png, png_const_charp reason) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (source != nullptr) std::snprintf(source->message, PNG_MESSAGE_CAPACITY, "%s", reason);
  png_longjmp(png, 1);
}
static void ignore_warning(png_structp, png_const_charp) {}

// Takes the PLTE and tRNS entries as the file stores them into png (palette, alpha, entries): no transform
// is asked for, so the colours a painter chose are not converted through the file's gAMA, cHRM or iCCP chunk.
static bool take_stored_palette(png_structp reader, png_infop info, IndexedPng* png) {
  png_colorp entries = nullptr;
  int entry_count = 0;
  if (png_get_PLTE(reader, info, &entries, &entry_count) == 0 || entry_count > PALETTE_ENTRIES) return false;
  png_bytep alpha = nullptr;
  int alpha_count = 0;
  if (png_get_tRNS(reader, info, &alpha, &alpha_count, nullptr) == 0) alpha_count = 0;
  std::memset(png->palette.rgb, 0, sizeof png->palette.rgb);
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    if (i < entry_count) {
      png->palette.rgb[i][0] = entries[i].red;
      png->palette.rgb[i][1] = entries[i].green;
      png->palette.rgb[i][2] = entries[i].blue;
    }
    png->alpha[i] = i < entry_count && i < alpha_count ? alpha[i] : 255;
  }
  png->entries = entry_count;
  return true;
}

// Decodes every row of a picture that is not indexed into one row's room and forgets them, so that a file
// whose pixels cannot be read says so; 16-bit channels, alpha and colour are dropped first to keep the row
// small. The row's block is put in *row, the caller's to free even after an error. False when memory for
// the row cannot be had.
static bool decode_and_forget(png_structp reader, png_infop info, uint32_t height, uint8_t* volatile* row) {
  const int colour_type = png_get_color_type(reader, info);
  png_set_strip_16(reader);
  png_set_strip_alpha(reader);
  if ((colour_type & PNG_COLOR_MASK_COLOR) != 0) png_set_rgb_to_gray_fixed(reader, PNG_ERROR_ACTION_NONE, -1, -1);
  const int passes = png_set_interlace_handling(reader);
  png_read_update_info(reader, info);
  const size_t row_bytes = png_get_rowbytes(reader, info);
  *row = static_cast<uint8_t*>(std::malloc(row_bytes == 0 ? 1 : row_bytes));
  if (*row == nullptr) return false;
  for (int pass = 0; pass < passes; ++pass)
    for (uint32_t y = 0; y < height; ++y) png_read_row(reader, *row, nullptr);
  return true;
}

// libpng's full reader, with its limits on a side raised to the format's, over the bytes in source. The
// records stay null when it cannot be made.
static void start_reader(PngSource* source, png_structp* reader, png_infop* info) {
  *info = nullptr;
  *reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_reading, ignore_warning);
  if (*reader == nullptr) return;
  *info = png_create_info_struct(*reader);
  if (*info == nullptr) {
    png_destroy_read_struct(reader, nullptr, nullptr);
    *reader = nullptr;
    return;
  }
  png_set_read_fn(*reader, source, read_png_source);
  png_set_user_limits(*reader, PNG_READ_SIDE_MAX, PNG_READ_SIDE_MAX);
}

PngReadResult read_indexed_png(const uint8_t* bytes, int32_t size, uint32_t max_pixels, IndexedPng* png) {
  std::memset(png, 0, sizeof *png);
  PngSource source = {bytes, static_cast<size_t>(size), ""};
  png_structp reader = nullptr;
  png_infop info = nullptr;
  start_reader(&source, &reader, &info);
  if (reader == nullptr) return PNG_NO_MEMORY;
  // Set before the setjmp, read after a longjmp: volatile, so that their values survive it.
  uint8_t* volatile pixels = nullptr;
  uint8_t* volatile row = nullptr;
  PngReadResult result = PNG_BROKEN;
  if (setjmp(png_jmpbuf(reader))) {
    std::memcpy(png->message, source.message, PNG_MESSAGE_CAPACITY);
    png_destroy_read_struct(&reader, &info, nullptr);
    std::free(pixels);
    std::free(row);
    return PNG_BROKEN;
  }
  png_read_info(reader, info);
  const uint32_t width = png_get_image_width(reader, info);
  const uint32_t height = png_get_image_height(reader, info);
  const bool too_large = width > PNG_SIDE_LIMIT || height > PNG_SIDE_LIMIT ||
                         static_cast<uint64_t>(width) * height > max_pixels;
  if (too_large) {
    result = PNG_TOO_LARGE;
    if (static_cast<uint64_t>(width) * height > max_pixels)
      describe_too_large(width, height, png->message, PNG_MESSAGE_CAPACITY);
    else
      std::snprintf(png->message, PNG_MESSAGE_CAPACITY, "%u x %u pixels: a side may be at most 65,535 pixels",
                    width, height);
  } else if (png_get_color_type(reader, info) != PNG_COLOR_TYPE_PALETTE) {
    // The advice to make it indexed is only for a picture that can be read at all.
    result = decode_and_forget(reader, info, height, &row) ? PNG_NOT_INDEXED : PNG_NO_MEMORY;
  } else if (!take_stored_palette(reader, info, png)) {
    std::snprintf(source.message, PNG_MESSAGE_CAPACITY, "its palette cannot be read");
    result = PNG_BROKEN;
  } else {
    // One byte a pixel, each the file's own colour index: no other transform is asked for.
    png_set_packing(reader);
    const int passes = png_set_interlace_handling(reader);
    png_read_update_info(reader, info);
    const size_t count = static_cast<size_t>(width) * height;
    pixels = static_cast<uint8_t*>(std::malloc(count == 0 ? 1 : count));
    if (pixels == nullptr) {
      result = PNG_NO_MEMORY;
    } else {
      for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y) png_read_row(reader, pixels + static_cast<size_t>(y) * width, nullptr);
      png->image = IndexedImage{width, height, pixels};
      pixels = nullptr;
      result = PNG_READ_OK;
    }
  }
  if (result == PNG_BROKEN) std::memcpy(png->message, source.message, PNG_MESSAGE_CAPACITY);
  png_destroy_read_struct(&reader, &info, nullptr);
  std::free(pixels);
  std::free(row);
  return result;
}

int see_through_entries(const IndexedPng* png, bool see_through[PALETTE_ENTRIES]) {
  int count = 0;
  for (int i = 0; i < PALETTE_ENTRIES; ++i) {
    see_through[i] = i < png->entries && png->alpha[i] < SEE_THROUGH_ALPHA;
    count += see_through[i] ? 1 : 0;
  }
  return count;
}

bool write_rgba_png(std::FILE* stream, uint32_t width, uint32_t height, const uint8_t* rgba, int* write_error,
                    char message[PNG_MESSAGE_CAPACITY]) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  *write_error = 0;
  message[0] = '\0';
  errno = 0;
  const int encoded = png_image_write_to_stdio(&image, stream, 0, rgba, 0, nullptr);
  const int error = errno;  // what the stream's failed write set, before anything else can change it
  if (std::ferror(stream) != 0) {
    // libpng says only "Write Error"; the system says why.
    *write_error = error != 0 ? error : EIO;
    if (!encoded) png_image_free(&image);
    return false;
  }
  if (!encoded) {
    std::snprintf(message, PNG_MESSAGE_CAPACITY, "%s", image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}
