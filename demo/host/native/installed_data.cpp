// The installed data found through /proc/self/exe: the folder that holds the program, then
// SPANDEMO_DATA_FROM_PROGRAM (../share/spandemo where `cmake --install` puts the data files).
#include "demo/host/native/installed_data.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "common/data_files.h"
#include "common/shown_name.h"

namespace {

// Where `cmake --install` puts the data files, from the folder that holds the program.
const char DATA_FROM_PROGRAM[] = SPANDEMO_DATA_FROM_PROGRAM;

}  // namespace

bool installed_data_elsewhere(char* shown, int capacity) {
  char program[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length <= 0) return false;
  program[length] = '\0';
  char* slash = std::strrchr(program, '/');
  if (slash == nullptr) return false;
  slash[1] = '\0';
  char folder[2 * PATH_MAX];
  char sheet[2 * PATH_MAX + 16];
  std::snprintf(folder, sizeof folder, "%s%s", program, DATA_FROM_PROGRAM);
  std::snprintf(sheet, sizeof sheet, "%s/%s", folder, DATA_FILES[DATA_SHEET].name);
  char installed[PATH_MAX];
  if (access(sheet, R_OK) != 0 || realpath(folder, installed) == nullptr) return false;
  char current[PATH_MAX];
  if (realpath(".", current) != nullptr && std::strcmp(installed, current) == 0) return false;
  show_name(installed, shown, capacity);
  return true;
}
