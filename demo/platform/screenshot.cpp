// The screenshot writer over libpng's simplified interface, which reports errors by result.
#include "demo/platform/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstring>

bool write_screenshot(std::FILE* stream, const uint8_t frame[SCREEN_BYTES], const uint8_t dac[PALETTE_ENTRIES][3],
                      char* reason, int capacity) {
  uint8_t colours[PALETTE_ENTRIES * 3];
  for (int i = 0; i < PALETTE_ENTRIES * 3; ++i) colours[i] = dac_to_8_bits(dac[i / 3][i % 3]);

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = SCREEN_WIDTH;
  image.height = SCREEN_HEIGHT;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = PALETTE_ENTRIES;
  errno = 0;
  const int encoded = png_image_write_to_stdio(&image, stream, 0, frame, SCREEN_WIDTH, colours);
  const int write_error = errno;  // what the stream's failed write set, before anything else can change it
  if (std::ferror(stream) != 0) {
    // libpng says only "Write Error"; the system says why.
    std::snprintf(reason, capacity, "%s", std::strerror(write_error != 0 ? write_error : EIO));
    if (!encoded) png_image_free(&image);
    return false;
  }
  if (!encoded) {
    std::snprintf(reason, capacity, "%s", image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}
