// Screenshots and recordings where no PNG or GIF encoder is linked (the web page): each refuses, saying
// so, and the host reports that as it reports a file it cannot create.
#include <cstdio>

#include "demo/host/pictures/recording.h"
#include "demo/host/pictures/screenshot.h"

bool write_screenshot(std::FILE*, const ShownPicture*, char* reason, int capacity) {
  std::snprintf(reason, capacity, "screenshots are not made here");
  return false;
}

bool recording_open(Recording*, const char*, uint32_t, char* reason, int capacity) {
  std::snprintf(reason, capacity, "recordings are not made here");
  return false;
}

bool recording_add(Recording*, const ShownPicture*) { return false; }

bool recording_finish(Recording*, const ShownPicture*, char* reason, int capacity) {
  std::snprintf(reason, capacity, "recordings are not made here");
  return false;
}

void recording_abandon(Recording*) {}
