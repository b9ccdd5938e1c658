// Screenshots where no picture writer is linked (the web page): each refuses, saying so, and the host
// reports that as it reports a file it cannot write.
#include <cstdio>

#include "demo/host/pictures/screenshot.h"

bool write_screenshot(std::FILE*, const ShownPicture*, char* reason, int capacity) {
  std::snprintf(reason, capacity, "screenshots are not made here");
  return false;
}
