// Outputs on DOS: a name DOS would change refused at once, a new 8.3 temporary file in the target's
// folder, and at the end the old file removed and the temporary renamed to its name; a Ctrl-C or
// Ctrl-Break before then removes the temporary file (the C library's break removals) and ends the program.
#include "common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dos/libc/names.h"
#include "dos/libc/runtime.h"

namespace {

constexpr char TEMPORARY_PREFIX[] = "SK";     // the temporary file is SKnnnnnn.TMP
constexpr char TEMPORARY_SUFFIX[] = ".TMP";
constexpr int TEMPORARY_DIGITS = 6;
constexpr uint32_t TEMPORARY_NUMBERS = 1000000;
constexpr int TEMPORARY_TRIES = 100;          // names tried while they exist already
constexpr uint32_t BIOS_TICKS = 0x46C;        // the BIOS's count of timer ticks, a seed for the names
constexpr uint32_t NAME_MULTIPLIER = 7919;    // steps from one tried number to the next

// Records a failure of `output` at `failure`.
bool fail(OutputFile* output, OutputFailure failure, int error) {
  output->failure = failure;
  output->error = error != 0 ? error : EIO;
  return false;
}

// Bytes of the name's folder part, up to and with its last '/', '\' or drive's ':'.
size_t folder_length(const char* name) {
  size_t length = 0;
  for (size_t i = 0; name[i] != '\0'; ++i) {
    if (name[i] == '/' || name[i] == '\\' || name[i] == ':') length = i + 1;
  }
  return length;
}

void remove_temporary(OutputFile* output) {
  if (output->slot < 0) return;
  unlink(break_removals.path[output->slot]);
  break_removals.live[output->slot] = false;
  output->slot = -1;
}

// Creates a new temporary file in the target's folder and enters it in the break removals; its
// descriptor, or -1 with errno set.
int create_temporary(OutputFile* output) {
  int slot = 0;
  while (slot < MAX_BREAK_REMOVALS && break_removals.live[slot]) ++slot;
  if (slot == MAX_BREAK_REMOVALS) {
    errno = EMFILE;
    return -1;
  }
  const size_t folder = folder_length(output->target);
  constexpr size_t TEMPORARY_BYTES = sizeof TEMPORARY_PREFIX - 1 + TEMPORARY_DIGITS + sizeof TEMPORARY_SUFFIX;
  if (folder + TEMPORARY_BYTES > DOS_NAME_CAPACITY) {
    errno = ENAMETOOLONG;
    return -1;
  }
  char* path = break_removals.path[slot];
  uint32_t number = *static_cast<volatile uint32_t*>(linear_pointer(BIOS_TICKS)) % TEMPORARY_NUMBERS;
  for (int attempt = 0; attempt < TEMPORARY_TRIES; ++attempt) {
    std::memcpy(path, output->target, folder);
    std::snprintf(path + folder, DOS_NAME_CAPACITY - folder, "%s%0*u%s", TEMPORARY_PREFIX, TEMPORARY_DIGITS,
                  static_cast<unsigned>(number), TEMPORARY_SUFFIX);
    // Entered before it exists, so that a break during the creation still removes it.
    break_removals.live[slot] = true;
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd >= 0) {
      output->slot = slot;
      return fd;
    }
    break_removals.live[slot] = false;
    if (errno != EEXIST) return -1;
    number = (number * NAME_MULTIPLIER + 1) % TEMPORARY_NUMBERS;
  }
  errno = EEXIST;
  return -1;
}

}  // namespace

bool output_open(OutputFile* output, const char* name) {
  output->stream = nullptr;
  output->direct = false;
  output->replaces = false;
  output->slot = -1;
  output->failure = OUTPUT_OK;
  output->error = 0;
  output->folder_refused = false;
  output->mode = 0666;
  output->owner = 0;
  output->group = 0;
  output->target[0] = '\0';
  if (name[0] == '\0') return fail(output, OUTPUT_CANNOT_CREATE, ENOENT);
  if (std::strlen(name) >= DOS_NAME_CAPACITY) return fail(output, OUTPUT_CANNOT_CREATE, ENAMETOOLONG);
  // Refused before anything is made: the temporary file would be renamed to a name cut short, or a wildcard's.
  if (!dos_name_fits(name)) return fail(output, OUTPUT_CANNOT_CREATE, ENOTDOSNAME);
  std::strcpy(output->target, name);

  struct stat info;
  if (stat(name, &info) == 0) {
    if (S_ISDIR(info.st_mode)) return fail(output, OUTPUT_CANNOT_CREATE, EISDIR);
    if ((info.st_mode & 0222) == 0) return fail(output, OUTPUT_CANNOT_CREATE, EACCES);  // a read-only file
    output->replaces = true;
  }
  // A device (NUL, CON, PRN) is written in place; DOS opens it under any folder, so try it first.
  const int existing = open(name, O_WRONLY);
  if (existing >= 0) {
    struct stat opened;
    if (fstat(existing, &opened) == 0 && S_ISCHR(opened.st_mode)) {
      output->direct = true;
      output->replaces = false;
      output->stream = fdopen(existing, "wb");
      if (output->stream == nullptr) {
        const int error = errno;
        close(existing);
        return fail(output, OUTPUT_CANNOT_CREATE, error);
      }
      return true;
    }
    close(existing);
  }
  const int fd = create_temporary(output);
  if (fd < 0) {
    // A new file in the folder is refused only by the folder: a full or read-only one, or a write-protected disk.
    output->folder_refused = errno == EACCES || errno == EROFS;
    return fail(output, OUTPUT_CANNOT_CREATE, errno);
  }
  output->stream = fdopen(fd, "wb");
  if (output->stream == nullptr) {
    const int error = errno;
    close(fd);
    remove_temporary(output);
    return fail(output, OUTPUT_CANNOT_CREATE, error);
  }
  return true;
}

bool output_commit(OutputFile* output) {
  FILE* stream = output->stream;
  output->stream = nullptr;
  errno = 0;
  bool written = std::fflush(stream) == 0 && std::ferror(stream) == 0;
  int error = errno;
  if (written && !output->direct && fsync(fileno(stream)) != 0 && errno != EINVAL) {
    written = false;  // EINVAL: a DOS before 3.3, which has no commit, writes at the close
    error = errno;
  }
  errno = 0;
  if (std::fclose(stream) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && !output->direct) {
    // DOS renames onto no existing name: the old file goes first.
    if (output->replaces && unlink(output->target) != 0 && errno != ENOENT) {
      written = false;
      error = errno;
    } else if (rename(break_removals.path[output->slot], output->target) != 0) {
      written = false;
      error = errno;
    }
  }
  if (!written) {
    remove_temporary(output);
    return fail(output, OUTPUT_CANNOT_WRITE, error);
  }
  if (!output->direct) {
    break_removals.live[output->slot] = false;  // renamed: no temporary file any more
    output->slot = -1;
  }
  return true;
}

void describe_output_cause(const OutputFile* output, char* cause, size_t capacity) {
  if (capacity == 0) return;
  if (!output->folder_refused) {
    std::snprintf(cause, capacity, "%s", std::strerror(output->error));
    return;
  }
  char folder[DOS_NAME_CAPACITY];
  size_t length = folder_length(output->target);
  if (length == 0) {
    if (getcwd(folder, sizeof folder) == nullptr) std::strcpy(folder, ".");
  } else {
    // The folder without its last separator, but a root ("\", "C:\") or a drive ("C:") as it is.
    const char last = output->target[length - 1];
    if (last != ':' && length > 1 && output->target[length - 2] != ':') --length;
    std::memcpy(folder, output->target, length);
    folder[length] = '\0';
  }
  describe_refused_folder(folder, output->error, cause, capacity);
}

void output_abandon(OutputFile* output) {
  if (output->stream != nullptr) std::fclose(output->stream);
  output->stream = nullptr;
  remove_temporary(output);
}

// DOS has no signals: a full disk already fails the write.
void output_ignore_write_signals() {}

// Ctrl-C and Ctrl-Break during a DOS call remove the temporary files and end the program.
void output_handle_signals() { break_removals.armed = true; }
