// The screenshot as a 256-colour PCX picture, for the DOS build, which links no PNG encoder: the
// picture's indices and its 6-bit DAC, widened in the file's palette as everywhere else.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "converter/pcx_writer.h"
#include "demo/host/pictures/screenshot.h"

bool write_screenshot(std::FILE* stream, const ShownPicture* picture, char* reason, int capacity) {
  errno = 0;
  if (write_pcx_stream(stream, picture->pixels, SCREEN_WIDTH, SCREEN_HEIGHT, &picture->dac[0][0])) return true;
  const int write_error = errno;
  std::snprintf(reason, capacity, "%s", std::strerror(write_error != 0 ? write_error : EIO));
  return false;
}
