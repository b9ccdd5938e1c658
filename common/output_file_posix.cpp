// Outputs through a temporary file and a rename, with a table of live temporary files that the signal
// handlers remove.
#include "common/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static_assert(OUTPUT_PATH_CAPACITY >= PATH_MAX, "realpath writes up to PATH_MAX bytes");

namespace {

constexpr char TEMPORARY_SUFFIX[] = ".XXXXXX";  // mkstemp's pattern, after ".<name>"
constexpr size_t TEMPORARY_EXTRA = 1 + (sizeof TEMPORARY_SUFFIX - 1);  // the leading '.' and the suffix
constexpr long DEFAULT_NAME_MAX = 255;  // bytes of one name in a folder when the system does not say
constexpr int MAX_LINK_HOPS = 40;       // symbolic links followed in a row before the name is a loop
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

// How many bytes of the output's own name the temporary name ".<name>.XXXXXX" in `folder` can copy and
// stay within the folder's limit on one name; a longer name is cut, at a UTF-8 character's start.
size_t temporary_name_room(const char* folder, const char* base) {
  long name_max = pathconf(folder, _PC_NAME_MAX);
  if (name_max <= 0) name_max = DEFAULT_NAME_MAX;
  const size_t limit = static_cast<size_t>(name_max);
  size_t room = limit > TEMPORARY_EXTRA ? limit - TEMPORARY_EXTRA : 0;
  const size_t length = std::strlen(base);
  if (length <= room) return length;
  while (room > 0 && (static_cast<unsigned char>(base[room]) & 0xC0u) == 0x80u) --room;
  return room;
}

// Gives the temporary file the replaced file's owner and group where the process may (root may give
// any; an owner may give a group it belongs to); the mode to set, without a set-user-ID or set-group-ID
// bit whose owner or group could not be kept.
uint32_t keep_owner(int fd, const OutputFile* output) {
  constexpr uint32_t SET_ID_BITS = S_ISUID | S_ISGID;
  if (!output->replaces) return output->mode;
  struct stat info;
  if (fstat(fd, &info) != 0) return output->mode & ~SET_ID_BITS;
  const uid_t owner = static_cast<uid_t>(output->owner);
  const gid_t group = static_cast<gid_t>(output->group);
  if (info.st_uid != owner || info.st_gid != group) {
    const bool given = fchown(fd, owner, group) == 0 || fchown(fd, static_cast<uid_t>(-1), group) == 0;
    if (given && fstat(fd, &info) != 0) return output->mode & ~SET_ID_BITS;
  }
  uint32_t mode = output->mode;
  if (info.st_uid != owner) mode &= ~static_cast<uint32_t>(S_ISUID);
  if (info.st_gid != group) mode &= ~static_cast<uint32_t>(S_ISGID);
  return mode;
}

// Creates the temporary file ".<name>.XXXXXX" in the target's folder with the output's owner and mode;
// its descriptor, or -1 with errno set.
int create_temporary(OutputFile* output) {
  const char* slash = std::strrchr(output->target, '/');
  const size_t folder_length = slash == nullptr ? 0 : static_cast<size_t>(slash - output->target) + 1;
  const char* base = output->target + folder_length;
  char folder[OUTPUT_PATH_CAPACITY];
  std::memcpy(folder, output->target, folder_length);
  folder[folder_length] = '\0';
  const size_t kept = temporary_name_room(folder_length == 0 ? "." : folder, base);
  if (folder_length + TEMPORARY_EXTRA + kept + 1 > OUTPUT_PATH_CAPACITY) {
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
  std::memcpy(path + folder_length + 1, base, kept);
  std::memcpy(path + folder_length + 1 + kept, TEMPORARY_SUFFIX, sizeof TEMPORARY_SUFFIX);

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
  if (fchmod(fd, static_cast<mode_t>(keep_owner(fd, output))) != 0) {
    const int chmod_error = errno;
    close(fd);
    remove_temporary(output);
    errno = chmod_error;
    return -1;
  }
  return fd;
}

// True when `folder`, a canonical name, is this process's folder of descriptors: /dev/fd where it is a
// folder of its own, else /proc/PID/fd or a thread's /proc/PID/task/TID/fd.
bool is_descriptor_folder(const char* folder) {
  if (std::strcmp(folder, "/dev/fd") == 0) return true;
  char own[32];
  std::snprintf(own, sizeof own, "/proc/%ld", static_cast<long>(getpid()));
  const size_t own_length = std::strlen(own);
  if (std::strncmp(folder, own, own_length) != 0) return false;
  const char* rest = folder + own_length;
  if (std::strcmp(rest, "/fd") == 0) return true;
  if (std::strncmp(rest, "/task/", 6) != 0) return false;
  rest += 6;
  const size_t digits = std::strspn(rest, "0123456789");
  return digits > 0 && std::strcmp(rest + digits, "/fd") == 0;
}

// The descriptor that `path` names when it is an entry of the process's folder of descriptors, however
// that folder is reached (/dev/fd/N, /proc/self/fd/N); -1 for any other name.
int descriptor_number(const char* path) {
  const char* slash = std::strrchr(path, '/');
  const char* base = slash == nullptr ? path : slash + 1;
  const size_t digits = std::strspn(base, "0123456789");
  if (digits == 0 || digits > 9 || base[digits] != '\0') return -1;
  char folder[OUTPUT_PATH_CAPACITY];
  if (slash == nullptr) {
    std::strcpy(folder, ".");
  } else if (slash == path) {
    std::strcpy(folder, "/");
  } else {
    std::memcpy(folder, path, static_cast<size_t>(slash - path));
    folder[slash - path] = '\0';
  }
  char canonical[OUTPUT_PATH_CAPACITY];
  if (realpath(folder, canonical) == nullptr || !is_descriptor_folder(canonical)) return -1;
  return std::atoi(base);
}

// Follows `name` through its symbolic links. Sets `descriptor` when the name or a link on the way names
// one of the process's descriptors; otherwise leaves in `end` the first name on the way that is no link
// (or names nothing), which is where a link that leads to nothing leads. False with errno set when a link
// cannot be read or the way grows too long; a loop simply stops, and stat tells it.
// The folder that holds `path`: its part before the last '/', or the current folder's path (or ".") for a
// name without one; into `folder`, OUTPUT_PATH_CAPACITY bytes.
void folder_of(const char* path, char* folder) {
  const char* slash = std::strrchr(path, '/');
  if (slash == nullptr) {
    if (getcwd(folder, OUTPUT_PATH_CAPACITY) == nullptr) std::strcpy(folder, ".");
    return;
  }
  const size_t length = slash == path ? 1 : static_cast<size_t>(slash - path);
  std::memcpy(folder, path, length);
  folder[length] = '\0';
}

bool follow_links(const char* name, char* end, int* descriptor) {
  *descriptor = -1;
  std::strcpy(end, name);
  for (int hop = 0; hop < MAX_LINK_HOPS; ++hop) {
    *descriptor = descriptor_number(end);
    if (*descriptor >= 0) return true;
    struct stat info;
    if (lstat(end, &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    char link[OUTPUT_PATH_CAPACITY];
    const ssize_t length = readlink(end, link, sizeof link);
    if (length < 0) return false;
    if (static_cast<size_t>(length) >= sizeof link) {
      errno = ENAMETOOLONG;
      return false;
    }
    link[length] = '\0';
    // A relative link leads from the folder that holds it.
    const char* slash = std::strrchr(end, '/');
    const size_t folder_length = link[0] == '/' || slash == nullptr ? 0 : static_cast<size_t>(slash - end) + 1;
    if (folder_length + static_cast<size_t>(length) >= OUTPUT_PATH_CAPACITY) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::memcpy(end + folder_length, link, static_cast<size_t>(length) + 1);
  }
  return true;
}

// Writes the output through the process's open descriptor `descriptor`, as whoever opened it set it up
// (appending or not, from its current offset); false with errno when it is closed or only for reading.
bool open_descriptor(OutputFile* output, int descriptor) {
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0) return fail(output, OUTPUT_CANNOT_CREATE, errno);
  if ((flags & O_ACCMODE) == O_RDONLY) return fail(output, OUTPUT_CANNOT_CREATE, EBADF);
  // What the program has written to its streams so far comes first (skipconv's banner before the sprite).
  std::fflush(nullptr);
  // A descriptor of its own above the standard three, sharing the offset; closing it leaves the original.
  const int fd = fcntl(descriptor, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return fail(output, OUTPUT_CANNOT_CREATE, errno);
  output->stream = fdopen(fd, "wb");  // "w" on a descriptor neither truncates nor changes its flags
  if (output->stream == nullptr) {
    const int error = errno;
    close(fd);
    return fail(output, OUTPUT_CANNOT_CREATE, error);
  }
  output->direct = true;
  return true;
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
  output->replaces = false;
  output->slot = -1;
  output->failure = OUTPUT_OK;
  output->error = 0;
  output->folder_refused = false;
  output->mode = new_file_mode();
  output->owner = 0;
  output->group = 0;
  output->target[0] = '\0';
  if (name[0] == '\0') return fail(output, OUTPUT_CANNOT_CREATE, ENOENT);
  if (std::strlen(name) >= OUTPUT_PATH_CAPACITY) return fail(output, OUTPUT_CANNOT_CREATE, ENAMETOOLONG);

  char end[OUTPUT_PATH_CAPACITY];
  int descriptor = -1;
  if (!follow_links(name, end, &descriptor)) return fail(output, OUTPUT_CANNOT_CREATE, errno);
  if (descriptor >= 0) return open_descriptor(output, descriptor);

  struct stat link_info;
  struct stat info;
  const bool exists = lstat(name, &link_info) == 0;
  if (!exists && errno != ENOENT) return fail(output, OUTPUT_CANNOT_CREATE, errno);
  const bool resolves = exists && stat(name, &info) == 0;  // follows symbolic links
  const int stat_error = errno;
  if (resolves && S_ISDIR(info.st_mode)) return fail(output, OUTPUT_CANNOT_CREATE, EISDIR);
  if (!exists) {
    std::strcpy(output->target, name);  // a new file
  } else if (!resolves) {
    if (stat_error != ENOENT) return fail(output, OUTPUT_CANNOT_CREATE, stat_error);
    // A link that leads to nothing: where it leads is made as a new file, and the link stays.
    std::strcpy(output->target, end);
  } else if (!S_ISREG(info.st_mode)) {
    // A device, a FIFO, a socket, or a link to one: nothing can be renamed over it.
    output->direct = true;
  } else {
    if (faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0) {
      // A read-only file system holds the file's folder too. A file that may not be written is its own
      // cause, unless its folder may not be written either: that would refuse the new file all the same.
      const int error = errno;
      if (!S_ISLNK(link_info.st_mode) || realpath(name, output->target) == nullptr) std::strcpy(output->target, name);
      char folder[OUTPUT_PATH_CAPACITY];
      folder_of(output->target, folder);
      output->folder_refused =
          error == EROFS || (error == EACCES && faccessat(AT_FDCWD, folder, W_OK | X_OK, AT_EACCESS) != 0);
      return fail(output, OUTPUT_CANNOT_CREATE, error);
    }
    output->replaces = true;
    output->mode = info.st_mode & 07777;
    output->owner = info.st_uid;
    output->group = info.st_gid;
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
  if (fd < 0) {
    // A new file in the folder is refused only by the folder (or a folder on the way to it).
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

void describe_output_cause(const OutputFile* output, char* cause, size_t capacity) {
  if (capacity == 0) return;
  if (!output->folder_refused) {
    std::snprintf(cause, capacity, "%s", std::strerror(output->error));
    return;
  }
  char folder[OUTPUT_PATH_CAPACITY];
  folder_of(output->target, folder);
  describe_refused_folder(folder, output->error, cause, capacity);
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
