// What DOS tells of a name or a handle: a folder, a device or a file, its size and whether it may be written.
#pragma once

#include <sys/types.h>

#define S_IFMT 0170000
#define S_IFDIR 0040000
#define S_IFCHR 0020000
#define S_IFREG 0100000
#define S_ISDIR(mode) (((mode) & S_IFMT) == S_IFDIR)
#define S_ISCHR(mode) (((mode) & S_IFMT) == S_IFCHR)
#define S_ISREG(mode) (((mode) & S_IFMT) == S_IFREG)

struct stat {
  mode_t st_mode;  // the kind, and 0666 or (read-only) 0444
  off_t st_size;   // bytes of a file, 0 for the rest
};

#ifdef __cplusplus
extern "C" {
#endif
int stat(const char* name, struct stat* info);
int fstat(int descriptor, struct stat* info);
#ifdef __cplusplus
}
#endif
