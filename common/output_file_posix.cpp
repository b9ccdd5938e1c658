// Outputs through a temporary file and a rename, with a table of live temporary files that the signal
// handlers remove.
#include "common/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

static_assert(OUTPUT_PATH_CAPACITY >= PATH_MAX, "realpath writes up to PATH_MAX bytes");

namespace {

constexpr char TEMPORARY_SUFFIX[] = ".XXXXXX";  // mkstemp's pattern, after ".<name>"
constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};  // signals that remove the temporary files

// The temporary files that exist right now; the signal handlers remove those marked live.
struct LiveTemporaries {
  char path[MAX_OPEN_OUTPUTS][OUTPUT_PATH_CAPACITY];
  volatile sig_atomic_t live[MAX_OPEN_OUTPUTS];
};

LiveTemporaries temporaries;

// Records a failure of `output` at `failure` with the current errno (or `error` when errno is 0).
bool fail(OutputFile* output, OutputFailure failure, int error) {
  output->failure = failure;
  output->error = error != 0 ? error : EIO;
  return false;
}

// Blocks the signals whose handlers read the table, so that an entry is never seen half made.
void block_cleanup_signals(sigset_t* saved) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : CLEANUP_SIGNALS) sigaddset(&blocked, signal_number);
  sigprocmask(SIG_BLOCK, &blocked, saved);
}

// Removes the output's temporary file and frees its entry.
void remove_temporary(OutputFile* output) {
  if (output->slot < 0) return;
  sigset_t saved;
  block_cleanup_signals(&saved);
  unlink(temporaries.path[output->slot]);
  temporaries.live[output->slot] = 0;
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  output->slot = -1;
}

// Creates the temporary file ".<name>.XXXXXX" in the target's folder with the output's mode; its
// descriptor, or -1 with errno set.
int create_temporary(OutputFile* output) {
  const char* slash = std::strrchr(output->target, '/');
  const size_t folder_length = slash == nullptr ? 0 : static_cast<size_t>(slash - output->target) + 1;
  const char* base = output->target + folder_length;
  if (folder_length + 1 + std::strlen(base) + sizeof TEMPORARY_SUFFIX > OUTPUT_PATH_CAPACITY) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int slot = 0;
  while (slot < MAX_OPEN_OUTPUTS && temporaries.live[slot] != 0) ++slot;
  if (slot == MAX_OPEN_OUTPUTS) {
    errno = EMFILE;
    return -1;
  }
  char* path = temporaries.path[slot];
  std::memcpy(path, output->target, folder_length);
  path[folder_length] = '.';
  std::strcpy(path + folder_length + 1, base);
  std::strcat(path, TEMPORARY_SUFFIX);

  sigset_t saved;
  block_cleanup_signals(&saved);
  const int fd = mkstemp(path);
  const int error = errno;
  if (fd >= 0) temporaries.live[slot] = 1;
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  if (fd < 0) {
    errno = error;
    return -1;
  }
  output->slot = slot;
  if (fchmod(fd, static_cast<mode_t>(output->mode)) != 0) {
    const int chmod_error = errno;
    close(fd);
    remove_temporary(output);
    errno = chmod_error;
    return -1;
  }
  return fd;
}

// The permission bits a newly created file gets: 0666 less the umask.
uint32_t new_file_mode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666u & ~static_cast<uint32_t>(mask);
}

// Removes every live temporary file, then lets the signal end the program.
void remove_temporaries_and_end(int signal_number) {
  for (int slot = 0; slot < MAX_OPEN_OUTPUTS; ++slot) {
    if (temporaries.live[slot] != 0) unlink(temporaries.path[slot]);
  }
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

bool output_open(OutputFile* output, const char* name) {
  output->stream = nullptr;
  output->direct = false;
  output->slot = -1;
  output->failure = OUTPUT_OK;
  output->error = 0;
  output->mode = new_file_mode();
  output->target[0] = '\0';
  if (name[0] == '\0') return fail(output, OUTPUT_CANNOT_CREATE, ENOENT);
  if (std::strlen(name) >= OUTPUT_PATH_CAPACITY) return fail(output, OUTPUT_CANNOT_CREATE, ENAMETOOLONG);

  struct stat link_info;
  struct stat info;
  const bool exists = lstat(name, &link_info) == 0;
  if (!exists && errno != ENOENT) return fail(output, OUTPUT_CANNOT_CREATE, errno);
  const bool resolves = exists && stat(name, &info) == 0;  // follows symbolic links
  if (resolves && S_ISDIR(info.st_mode)) return fail(output, OUTPUT_CANNOT_CREATE, EISDIR);
  if (!exists) {
    std::strcpy(output->target, name);  // a new file
  } else if (!resolves || !S_ISREG(info.st_mode)) {
    // A device, a FIFO, a socket, or a link to one or to nothing: nothing can be renamed over it.
    output->direct = true;
  } else {
    if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) return fail(output, OUTPUT_CANNOT_CREATE, errno);
    output->mode = info.st_mode & 07777;
    if (S_ISLNK(link_info.st_mode)) {
      // The link stays; the file it leads to is replaced.
      if (realpath(name, output->target) == nullptr) return fail(output, OUTPUT_CANNOT_CREATE, errno);
    } else {
      std::strcpy(output->target, name);
    }
  }

  if (output->direct) {
    output->stream = std::fopen(name, "wb");
    if (output->stream == nullptr) return fail(output, OUTPUT_CANNOT_CREATE, errno);
    return true;
  }
  const int fd = create_temporary(output);
  if (fd < 0) return fail(output, OUTPUT_CANNOT_CREATE, errno);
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
  if (written && !output->direct && fsync(fileno(stream)) != 0) {
    written = false;
    error = errno;
  }
  errno = 0;
  if (std::fclose(stream) != 0 && written) {
    written = false;
    error = errno;
  }
  if (written && !output->direct && rename(temporaries.path[output->slot], output->target) != 0) {
    written = false;
    error = errno;
  }
  if (!written) {
    remove_temporary(output);
    return fail(output, OUTPUT_CANNOT_WRITE, error);
  }
  if (!output->direct) {
    // The rename is done: the entry no longer names a temporary file.
    sigset_t saved;
    block_cleanup_signals(&saved);
    temporaries.live[output->slot] = 0;
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    output->slot = -1;
  }
  return true;
}

void output_abandon(OutputFile* output) {
  if (output->stream != nullptr) std::fclose(output->stream);
  output->stream = nullptr;
  remove_temporary(output);
}

void output_ignore_write_signals() {
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
}

void output_handle_signals() {
  output_ignore_write_signals();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = remove_temporaries_and_end;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : CLEANUP_SIGNALS) sigaddset(&action.sa_mask, signal_number);
  for (const int signal_number : CLEANUP_SIGNALS) {
    // A signal ignored by whoever started the program (nohup, a background job) stays ignored.
    struct sigaction previous;
    if (sigaction(signal_number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}
