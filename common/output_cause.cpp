// The words for a folder that refused an output, the same on every platform (see output_file.h).
#include <cerrno>
#include <cstdio>

#include "common/output_file.h"

void describe_refused_folder(const char* folder, int error, char* cause, size_t capacity) {
  char shown[SHOWN_NAME_CAPACITY];
  show_name(folder, shown, sizeof shown);
  std::snprintf(cause, capacity, "the folder \"%s\" %s", shown,
                error == EROFS ? "is on a read-only file system" : "is not writable");
}
