// The standard descriptors opened on /dev/null when closed, and the first failure of standard output.
#include "common/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr int STANDARD_DESCRIPTORS = 3;  // standard input, output and error

// What became of standard output so far.
struct StandardOutput {
  int error;  // the system's error number of its first failed write, 0 while none has failed
};

StandardOutput standard_output;

// Flushes standard output, keeping the cause of its first failure.
void flush_and_note() {
  if (std::fflush(stdout) != 0 && standard_output.error == 0) standard_output.error = errno != 0 ? errno : EIO;
}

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

void standard_output_flush() { flush_and_note(); }

int standard_output_finish(const char* program, int status) {
  flush_and_note();
  // A failure whose cause went by unnoticed (a write inside stdio) still leaves the stream's error flag.
  if (std::ferror(stdout) && standard_output.error == 0) standard_output.error = EIO;
  if (std::fclose(stdout) != 0 && standard_output.error == 0) standard_output.error = errno != 0 ? errno : EIO;
  if (standard_output.error == 0) return status;
  std::fprintf(stderr, "%s: cannot write the report: %s\n", program, std::strerror(standard_output.error));
  return status == 0 ? 1 : status;
}
