// Fuzz target over the reading of an artist's pictures (PNG, PCX, JPEG, GIF through their libraries) and
// the fitting of what is read to the screen: any bytes give a whole picture or a one-line refusal.
#include <cstdint>
#include <cstring>

#include "common/screen.h"
#include "converter/pcx_reader.h"
#include "fuzz/fuzz_check.h"
#include "skipsprite/rgba_pictures.h"

// Pictures up to this many pixels are also fitted to the screen, which keeps each run short.
constexpr uint64_t FITTED_PIXELS_MAX = 1 << 16;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RgbaPicture picture;
  char reason[RGBA_REASON_CAPACITY];
  const bool read = read_rgba_picture_bytes(data, size, &picture, reason, sizeof reason);
  if (!read) {
    FUZZ_CHECK(picture.rgba == nullptr);
    FUZZ_CHECK(reason[0] != '\0' && std::strchr(reason, '\n') == nullptr);
    return 0;
  }
  const uint64_t pixels = static_cast<uint64_t>(picture.width) * picture.height;
  FUZZ_CHECK(picture.rgba != nullptr && pixels > 0 && pixels <= MAX_PICTURE_PIXELS);
  // Every byte of the picture is readable: a short block is caught by AddressSanitizer here.
  uint32_t sum = 0;
  for (uint64_t i = 0; i < 4 * pixels; ++i) sum += picture.rgba[i];
  if (pixels <= FITTED_PIXELS_MAX) {
    RgbaPicture fitted;
    FUZZ_CHECK(fit_rgba_picture(&picture, SCREEN_WIDTH, SCREEN_HEIGHT, &fitted));
    FUZZ_CHECK(fitted.width == static_cast<uint32_t>(SCREEN_WIDTH) &&
               fitted.height == static_cast<uint32_t>(SCREEN_HEIGHT));
    // An opaque picture fits to an opaque one: alpha is weighted, never invented.
    bool opaque = true;
    for (uint64_t i = 0; i < pixels && opaque; ++i) opaque = picture.rgba[4 * i + 3] == 255;
    if (opaque)
      for (int32_t i = 0; i < SCREEN_BYTES; ++i) FUZZ_CHECK(fitted.rgba[4 * i + 3] == 255);
    free_rgba_picture(&fitted);
  }
  free_rgba_picture(&picture);
  volatile uint32_t kept = sum;  // keeps the reading loop from being left out
  (void)kept;
  return 0;
}
