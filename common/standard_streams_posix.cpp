// The standard descriptors opened on /dev/null when closed.
#include "common/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int STANDARD_DESCRIPTORS = 3;  // standard input, output and error

}  // namespace

bool open_standard_streams(const char* program) {
  for (int descriptor = 0; descriptor < STANDARD_DESCRIPTORS; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open by now, so open gives this one; dup2 makes sure of it.
    const int opened = open("/dev/null", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) {
      std::fprintf(stderr, "%s: cannot open /dev/null for closed descriptor %d: %s\n", program, descriptor,
                   std::strerror(errno));
      return false;
    }
    if (opened != descriptor) {
      const bool moved = dup2(opened, descriptor) == descriptor;
      close(opened);
      if (!moved) return false;
    }
  }
  return true;
}
