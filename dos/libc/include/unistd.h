// DOS handles as descriptors: reading, writing and moving in files, and names removed or tested.
#pragma once

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

#define STDIN_FILENO 0
#define STDOUT_FILENO 1
#define STDERR_FILENO 2
#define F_OK 0
#define X_OK 1
#define W_OK 2
#define R_OK 4

ssize_t read(int descriptor, void* data, size_t size);
ssize_t write(int descriptor, const void* data, size_t size);
int close(int descriptor);
int fsync(int descriptor);  // DOS writes the file's buffers and its folder entry out
off_t lseek(int descriptor, off_t offset, int whence);
int unlink(const char* name);
int access(const char* name, int mode);
char* getcwd(char* out, size_t size);

#ifdef __cplusplus
}
#endif
