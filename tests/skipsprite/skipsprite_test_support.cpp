// Helpers for skipsprite's tests (see skipsprite_test_support.h).
#include "tests/skipsprite/skipsprite_test_support.h"

#include <fcntl.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

// Runs the built program, under bash's ulimit when limits are given, and makes and reads back test
// PNGs through libpng's simplified interface. The two makers describe their pixels in a png_image
// and share one encoder, which returns empty bytes when libpng fails. The reader asks for RGBA
// whatever the file's own format.
ProgramRun run_skipsprite(const std::string& folder, const std::vector<std::string>& args, const std::string& limits) {
  if (limits.empty()) return run_program(SKIPSPRITE_PATH, folder, args);
  // The limits bind the program bash then becomes, not the test's own files.
  std::vector<std::string> limited = {"-c", "ulimit " + limits + " && exec \"$0\" \"$@\"",
                                      SKIPSPRITE_PATH};
  // After the -c script bash takes the next word as $0 and the rest as $1 onward, so args reach
  // "$@" unsplit, spaces included.
  limited.insert(limited.end(), args.begin(), args.end());
  return run_program("/bin/bash", folder, limited);
}

// Encodes image with the simplified writer into memory.
static Bytes write_png(png_image* image, const void* pixels, const void* colormap) {
  png_alloc_size_t size = 0;
  // A null buffer makes libpng store just the needed size; the second call encodes into a buffer
  // of that size.
  if (!png_image_write_to_memory(image, nullptr, &size, 0, pixels, 0, colormap)) return {};
  Bytes file(size);
  if (!png_image_write_to_memory(image, file.data(), &size, 0, pixels, 0, colormap)) return {};
  file.resize(size);
  return file;
}

Bytes make_indexed_png(const Bytes& indices, uint32_t width, uint32_t height, const Bytes& rgba_palette) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  // Four bytes make one entry, so a 12-byte palette gives 3 colours.
  image.colormap_entries = static_cast<png_uint_32>(rgba_palette.size() / 4);
  return write_png(&image, indices.data(), rgba_palette.data());
}

Bytes make_true_colour_png(const Bytes& pixels, uint32_t width, uint32_t height, bool alpha) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  return write_png(&image, pixels.data(), nullptr);
}

RgbaPicture read_rgba_png(const std::string& path) {
  RgbaPicture picture = {0, 0, {}};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  image.format = PNG_FORMAT_RGBA;
  // PNG_IMAGE_SIZE depends on the format, so the format is set first; RGBA takes width * height *
  // 4 bytes.
  Bytes pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels = pixels;
  return picture;
}
