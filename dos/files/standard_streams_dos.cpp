// The standard handles on DOS: each of 0, 1 and 2 that is closed is opened on NUL.
#include "common/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int STANDARD_DESCRIPTORS = 3;  // standard input, output and error

}  // namespace

bool open_standard_streams(const char* program) {
  for (int descriptor = 0; descriptor < STANDARD_DESCRIPTORS; ++descriptor) {
    struct stat info;
    if (fstat(descriptor, &info) == 0 || errno != EBADF) continue;
    // The lower handles are open by now, so DOS gives this one.
    const int opened = open("NUL", descriptor == 0 ? O_RDONLY : O_WRONLY);
    if (opened < 0) {
      std::fprintf(stderr, "%s: cannot open NUL for closed handle %d: %s\n", program, descriptor,
                   std::strerror(errno));
      return false;
    }
    if (opened != descriptor) {
      close(opened);
      return false;
    }
  }
  return true;
}
