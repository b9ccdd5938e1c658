// Recordings where no GIF encoder is linked (the web page, DOS): refused before any output is opened,
// and the host reports that as it reports a file it cannot create. No recording is ever made here.
#include <cstdio>

#include "demo/host/pictures/recording.h"

bool recordings_refused(char* reason, int capacity) {
  std::snprintf(reason, capacity, "recordings are not made here");
  return true;
}

Recording* recording_open(const char*, uint32_t, char* reason, int capacity) {
  recordings_refused(reason, capacity);
  return nullptr;
}

bool recording_add(Recording*, const ShownPicture*) { return false; }

bool recording_finish(Recording*, const ShownPicture*, char* reason, int capacity) {
  return !recordings_refused(reason, capacity);
}

void recording_abandon(Recording*) {}
