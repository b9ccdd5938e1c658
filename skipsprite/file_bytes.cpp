// Whole input files read into one heap block (see file_bytes.h).
#include "skipsprite/file_bytes.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "converter/refusal.h"

// Loads a named file into one heap block, and turns a failure into a one-line reason. The reader
// grows the block until the input ends or passes the limit, then records the outcome in the
// returned record. On failure the block is already released, but the failure kind and error number
// stay for the describing function. After success the caller must free the block.
FileBytes read_file_bytes(const char* name) {
  FileBytes file = {nullptr, 0, FILE_OK, 0};
  std::FILE* stream = std::fopen(name, "rb");
  if (stream == nullptr) {
    file.failure = FILE_CANNOT_OPEN;
    file.error = errno;
    return file;
  }
  struct stat status;
  if (fstat(fileno(stream), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(stream);
    file.failure = FILE_IS_FOLDER;
    return file;
  }
  // Read in growing blocks, so that pipes and devices work as well as regular files.
  int32_t capacity = 0;
  for (;;) {
    if (file.size == capacity) {
      if (capacity == MAX_INPUT_BYTES + 1) {
        file.failure = FILE_TOO_LARGE;
        break;
      }
      // Doubles from 65536 up to the limit of 67108864, then adds one byte. That extra byte tells
      // a file of exactly the limit, where the next read gives 0, from a longer one, which fills
      // it.
      const int32_t grown = capacity == 0 ? 65536 : (capacity > MAX_INPUT_BYTES / 2 ? MAX_INPUT_BYTES + 1 : capacity * 2);
      // Kept apart from file.bytes because a failed realloc leaves the old block allocated, still
      // to be freed below.
      uint8_t* bigger = static_cast<uint8_t*>(std::realloc(file.bytes, static_cast<size_t>(grown)));
      if (bigger == nullptr) {
        file.failure = FILE_NO_MEMORY;
        break;
      }
      file.bytes = bigger;
      capacity = grown;
    }
    const size_t count = std::fread(file.bytes + file.size, 1, static_cast<size_t>(capacity - file.size), stream);
    file.size += static_cast<int32_t>(count);
    if (count == 0) {
      if (std::ferror(stream)) {
        file.failure = FILE_CANNOT_READ;
        // Saved before fclose, which may change errno.
        file.error = errno;
      }
      break;
    }
  }
  std::fclose(stream);
  if (file.failure == FILE_OK && file.size > MAX_INPUT_BYTES) file.failure = FILE_TOO_LARGE;
  if (file.failure != FILE_OK) free_file_bytes(&file);
  return file;
}

void free_file_bytes(FileBytes* file) {
  std::free(file->bytes);
  file->bytes = nullptr;
  file->size = 0;
}

void describe_file_failure(const FileBytes* file, char* reason, int capacity) {
  Refusal refusal = {};
  switch (file->failure) {
    case FILE_OK: break;
    case FILE_CANNOT_OPEN: refusal.kind = REFUSAL_CANNOT_OPEN; break;
    case FILE_IS_FOLDER: refusal.kind = REFUSAL_IS_FOLDER; break;
    case FILE_CANNOT_READ: refusal.kind = REFUSAL_CANNOT_READ; break;
    case FILE_TOO_LARGE:
      std::snprintf(reason, static_cast<size_t>(capacity), "more than %d bytes", MAX_INPUT_BYTES);
      return;
    case FILE_NO_MEMORY:
      std::snprintf(reason, static_cast<size_t>(capacity), "not enough memory to read it");
      return;
  }
  refusal.error = file->error;
  describe_refusal(&refusal, reason, capacity);
}
