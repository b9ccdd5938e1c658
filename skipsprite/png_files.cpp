// PNG pictures through libpng's simplified interface (see png_files.h).
#include "skipsprite/png_files.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

constexpr int32_t PNG_SIGNATURE_BYTES = 8;
constexpr uint32_t PNG_SIDE_LIMIT = 65535;

const uint32_t PNG_WRITE_WIDTH_MAX = PNG_USER_WIDTH_MAX;
const uint32_t PNG_WRITE_HEIGHT_MAX = PNG_USER_HEIGHT_MAX;

bool is_png(const uint8_t* bytes, int32_t size) {
  return size >= PNG_SIGNATURE_BYTES && png_sig_cmp(bytes, 0, PNG_SIGNATURE_BYTES) == 0;
}

void read_png_source(png_structp png, png_bytep out, size_t count) {
  PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->left) png_error(png, "the file ends early");
  std::memcpy(out, source->next, count);
  source->next += count;
  source->left -= count;
}

// libpng's error callback: back to the setjmp in read_stored_palette. Its warnings are not printed.
[[noreturn]] static void stop_reading(png_structp png, png_const_charp) { png_longjmp(png, 1); }
static void ignore_warning(png_structp, png_const_charp) {}

// Takes the PLTE and tRNS entries as the file stores them into png (palette, alpha, entries). libpng's
// simplified reader converts a palette to sRGB through the file's gAMA, cHRM or iCCP chunk, so the colours
// a painter chose come from the chunks themselves, read up to the image data without any transform.
static bool read_stored_palette(const uint8_t* bytes, int32_t size, IndexedPng* png) {
  png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_reading, ignore_warning);
  if (reader == nullptr) return false;
  png_infop info = png_create_info_struct(reader);
  if (info == nullptr) {
    png_destroy_read_struct(&reader, nullptr, nullptr);
    return false;
  }
  PngSource source = {bytes, static_cast<size_t>(size), ""};
  if (setjmp(png_jmpbuf(reader))) {
    png_destroy_read_struct(&reader, &info, nullptr);
    return false;
  }
  png_set_read_fn(reader, &source, read_png_source);
  png_read_info(reader, info);
  png_colorp entries = nullptr;
  int entry_count = 0;
  if (png_get_PLTE(reader, info, &entries, &entry_count) == 0 || entry_count > PALETTE_ENTRIES) {
    png_destroy_read_struct(&reader, &info, nullptr);
    return false;
  }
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
  png_destroy_read_struct(&reader, &info, nullptr);
  return true;
}

PngReadResult read_indexed_png(const uint8_t* bytes, int32_t size, uint32_t max_pixels, IndexedPng* png) {
  std::memset(png, 0, sizeof *png);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes, static_cast<size_t>(size))) {
    std::snprintf(png->message, PNG_MESSAGE_CAPACITY, "%s", image.message);
    return PNG_BROKEN;
  }
  if ((image.format & PNG_FORMAT_FLAG_COLORMAP) == 0) {
    png_image_free(&image);
    return PNG_NOT_INDEXED;
  }
  if (image.width > PNG_SIDE_LIMIT || image.height > PNG_SIDE_LIMIT ||
      static_cast<uint64_t>(image.width) * image.height > max_pixels) {
    png_image_free(&image);
    return PNG_TOO_LARGE;
  }
  // For a palette file and an output with alpha, libpng keeps the file's palette order, so each output
  // byte is the file's own colour index.
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  png->pixels = static_cast<uint8_t*>(std::malloc(PNG_IMAGE_SIZE(image) == 0 ? 1 : PNG_IMAGE_SIZE(image)));
  if (png->pixels == nullptr) {
    png_image_free(&image);
    return PNG_NO_MEMORY;
  }
  uint8_t colormap[PALETTE_ENTRIES * 4];
  std::memset(colormap, 0, sizeof colormap);
  if (!png_image_finish_read(&image, nullptr, png->pixels, 0, colormap)) {
    std::snprintf(png->message, PNG_MESSAGE_CAPACITY, "%s", image.message);
    png_image_free(&image);
    std::free(png->pixels);
    png->pixels = nullptr;
    return PNG_BROKEN;
  }
  png->width = static_cast<uint16_t>(image.width);
  png->height = static_cast<uint16_t>(image.height);
  // The pixels are the file's own indices; the colours are taken as stored, not as converted for sRGB.
  if (!read_stored_palette(bytes, size, png)) {
    std::snprintf(png->message, PNG_MESSAGE_CAPACITY, "its palette cannot be read");
    std::free(png->pixels);
    png->pixels = nullptr;
    return PNG_BROKEN;
  }
  return PNG_READ_OK;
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
