// The screenshot writer over libpng's simplified interface, which reports errors by result.
#include "demo/platform/screenshot.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool write_screenshot(const char* path, const uint8_t frame[FRAME_BYTES], const uint8_t dac[DAC_ENTRIES][3],
                      char* message, int capacity) {
  uint8_t colours[DAC_ENTRIES * 3];
  for (int i = 0; i < DAC_ENTRIES * 3; ++i) colours[i] = dac_to_8_bits(dac[i / 3][i % 3]);

  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::snprintf(message, capacity, "SPANDEMO_SCREENSHOT: cannot write \"%s\": %s", path, std::strerror(errno));
    return false;
  }

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = SCREEN_WIDTH;
  image.height = SCREEN_HEIGHT;
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = DAC_ENTRIES;
  const int encoded = png_image_write_to_stdio(&image, file, 0, frame, SCREEN_WIDTH, colours);
  const bool written = encoded != 0 && std::fflush(file) == 0 && std::ferror(file) == 0;
  const int write_errno = errno;
  const bool closed = std::fclose(file) == 0;

  if (!encoded) {
    std::snprintf(message, capacity, "SPANDEMO_SCREENSHOT: cannot write \"%s\": %s", path, image.message);
    png_image_free(&image);
    return false;
  }
  if (!written || !closed) {
    std::snprintf(message, capacity, "SPANDEMO_SCREENSHOT: cannot write \"%s\": %s", path,
                  std::strerror(written ? errno : write_errno));
    return false;
  }
  return true;
}
