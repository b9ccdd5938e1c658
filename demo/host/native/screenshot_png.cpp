// The screenshot writer over libpng's simplified interface, which reports errors by result.
#include "demo/host/pictures/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstring>

bool write_screenshot(std::FILE* stream, const ShownPicture* picture, char* reason, int capacity) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = SCREEN_WIDTH;
  image.height = SCREEN_HEIGHT;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = PALETTE_ENTRIES;
  errno = 0;
  const int encoded = png_image_write_to_stdio(&image, stream, 0, picture->pixels, SCREEN_WIDTH, picture->colours);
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
