// Whole input files read into one heap block, up to a named limit, with the reason when they cannot be.
#pragma once

#include <cstdint>

constexpr int32_t MAX_INPUT_BYTES = 64 * 1024 * 1024;  // largest input file read (a sprite of the widest picture fits)

// Why a file could not be read.
enum FileFailure : uint8_t {
  FILE_OK,
  FILE_CANNOT_OPEN,  // with the system's error number
  FILE_IS_FOLDER,
  FILE_CANNOT_READ,  // with the system's error number
  FILE_TOO_LARGE,    // more than MAX_INPUT_BYTES
  FILE_NO_MEMORY,
};

// The bytes of one file; bytes is null when none were read, and belongs to the caller (see free_file_bytes).
struct FileBytes {
  uint8_t* bytes;
  int32_t size;
  FileFailure failure;
  int error;
};

// Reads the named file whole; a file of 0 bytes is no failure.
FileBytes read_file_bytes(const char* name);

// Why a file could not be read, as one line without its name, into reason (capacity bytes): the
// converter's words for opening and reading, and the limit or the memory otherwise.
void describe_file_failure(const FileBytes* file, char* reason, int capacity);

// Releases the block and leaves the record empty.
void free_file_bytes(FileBytes* file);
