// The first failure of standard output, kept until the end, where it turns into the report's message.
#include "common/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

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
