// Files through int 21h: names, handles as descriptors, reads and writes in pieces that DOS reaches
// (from the program's own buffer below 1 MB, else through the transfer buffer), and DOS's errors as errno.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/libc/names.h"
#include "dos/libc/runtime.h"

extern "C" {
int errno;
}

BreakRemovals break_removals;

namespace {

constexpr uint32_t REAL_MEMORY_END = 0x100000;  // linear addresses DOS reaches lie below 1 MB
constexpr uint16_t ATTRIBUTE_READ_ONLY = 0x01;
constexpr uint16_t ATTRIBUTE_FOLDER = 0x10;
constexpr uint16_t DEVICE_INFO_DEVICE = 0x80;  // int 21h 4400h: the handle is a character device
constexpr int FIRST_FOLDER_DESCRIPTOR = 1000;  // folders opened for reading, which DOS cannot open
constexpr int MAX_OPEN_FOLDERS = 2;

bool folder_open[MAX_OPEN_FOLDERS];
bool ending_on_break;

// DOS's error codes and their errno values; any other code is EIO.
struct DosError {
  uint16_t code;
  int error;
};
constexpr DosError DOS_ERRORS[] = {
    {0x01, EINVAL}, {0x02, ENOENT}, {0x03, ENOENT}, {0x04, EMFILE}, {0x05, EACCES}, {0x06, EBADF},
    {0x08, ENOMEM}, {0x0F, ENOENT}, {0x10, EBUSY},  {0x11, EXDEV},  {0x12, ENOENT}, {0x13, EROFS},
    {0x20, EACCES}, {0x21, EACCES}, {0x27, ENOSPC}, {0x50, EEXIST}, {0x52, EACCES},
};

// Closes the files, removes the live ones of break_removals and ends the program as a break does.
[[noreturn]] void end_on_break() {
  ending_on_break = true;
  remove_temporaries();
  exit(BREAK_STATUS);
}

// Sets DS:DX to the transfer buffer at `offset`.
void point_at_transfer(RealRegisters* registers, uint16_t offset) {
  registers->ds = real_segment(transfer_buffer);
  registers->edx = real_offset(transfer_buffer) + offset;
}

// DOS's attributes of a name; false with errno set.
bool attributes_of(const char* name, uint16_t* attributes) {
  uint16_t offset;
  if (!dos_name(name, 0, &offset)) return false;
  RealRegisters registers = {};
  registers.eax = 0x4300;
  point_at_transfer(&registers, offset);
  if (!dos_call(&registers)) return false;
  *attributes = static_cast<uint16_t>(registers.ecx);
  return true;
}

bool is_folder_descriptor(int descriptor) {
  return descriptor >= FIRST_FOLDER_DESCRIPTOR && descriptor < FIRST_FOLDER_DESCRIPTOR + MAX_OPEN_FOLDERS &&
         folder_open[descriptor - FIRST_FOLDER_DESCRIPTOR];
}

// Opens `name` with int 21h function `function` (3Dh with the access mode in AL, 3Ch or 5Bh with no
// attributes); the handle, or -1 with errno set.
int dos_open(const char* name, uint16_t function, uint8_t access) {
  uint16_t offset;
  if (!dos_name(name, 0, &offset)) return -1;
  RealRegisters registers = {};
  registers.eax = static_cast<uint32_t>(function << 8 | access);
  point_at_transfer(&registers, offset);
  if (!dos_call(&registers)) return -1;
  return static_cast<int>(registers.eax & 0xFFFF);
}

// Moves a handle's position (int 21h 42h); the new position, or -1 with errno set.
long dos_seek(int descriptor, long offset, int whence) {
  RealRegisters registers = {};
  registers.eax = static_cast<uint32_t>(0x4200 | whence);
  registers.ebx = static_cast<uint32_t>(descriptor);
  registers.ecx = static_cast<uint32_t>(offset) >> 16;
  registers.edx = static_cast<uint32_t>(offset) & 0xFFFF;
  if (!dos_call(&registers)) return -1;
  return static_cast<long>((registers.edx & 0xFFFF) << 16 | (registers.eax & 0xFFFF));
}

// Where DOS reads or writes a piece of `size` bytes at `data`: the buffer itself when DOS reaches all of
// it, else the transfer buffer.
bool reachable(const void* data, uint32_t size) {
  const uint32_t linear = linear_address(data);
  return linear < REAL_MEMORY_END && size <= REAL_MEMORY_END - linear;
}

}  // namespace

void remove_temporaries() {
  close_file_streams();
  for (int slot = 0; slot < MAX_BREAK_REMOVALS; ++slot) {
    if (break_removals.live[slot]) unlink(break_removals.path[slot]);
    break_removals.live[slot] = false;
  }
}

bool dos_call(RealRegisters* registers) {
  real_interrupt(0x21, registers);
  if (break_pressed && break_removals.armed && !ending_on_break) end_on_break();
  if ((registers->flags & CARRY_FLAG) == 0) return true;
  errno = errno_from_dos(static_cast<uint16_t>(registers->eax));
  return false;
}

int errno_from_dos(uint16_t code) {
  for (const DosError& entry : DOS_ERRORS) {
    if (entry.code == code) return entry.error;
  }
  return EIO;
}

bool dos_name(const char* name, uint32_t at, uint16_t* offset) {
  const size_t length = strlen(name);
  if (length == 0) {
    errno = ENOENT;
    return false;
  }
  if (length >= DOS_NAME_CAPACITY) {
    errno = ENAMETOOLONG;
    return false;
  }
  // DOS would cut a long part short or take a wildcard into the name: another file than the one named.
  if (!dos_name_fits(name)) {
    errno = ENOTDOSNAME;
    return false;
  }
  char* copy = reinterpret_cast<char*>(transfer_buffer) + at;
  for (size_t i = 0; i <= length; ++i) copy[i] = name[i] == '/' ? '\\' : name[i];
  *offset = static_cast<uint16_t>(at);
  return true;
}

extern "C" {

int open(const char* name, int flags, ...) {
  const int access = flags & O_ACCMODE;
  int handle;
  if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
    handle = dos_open(name, 0x5B, 0);  // fails when the name exists
  } else if ((flags & O_CREAT) != 0 && (flags & O_TRUNC) != 0) {
    handle = dos_open(name, 0x3C, 0);
  } else {
    handle = dos_open(name, 0x3D, static_cast<uint8_t>(access));
    const int error = errno;
    if (handle < 0 && error == EACCES && access == O_RDONLY) {
      // DOS opens no folder; a folder opened for reading gets a descriptor that fstat tells as one.
      uint16_t attributes;
      if (attributes_of(name, &attributes) && (attributes & ATTRIBUTE_FOLDER) != 0) {
        for (int slot = 0; slot < MAX_OPEN_FOLDERS; ++slot) {
          if (folder_open[slot]) continue;
          folder_open[slot] = true;
          return FIRST_FOLDER_DESCRIPTOR + slot;
        }
        errno = EMFILE;
        return -1;
      }
      errno = error;
    } else if (handle < 0 && error == ENOENT && (flags & O_CREAT) != 0) {
      handle = dos_open(name, 0x3C, 0);
    } else if (handle >= 0 && (flags & O_TRUNC) != 0 && access != O_RDONLY) {
      // A write of no bytes cuts the file at the position, here its start.
      RealRegisters registers = {};
      registers.eax = 0x4000;
      registers.ebx = static_cast<uint32_t>(handle);
      if (!dos_call(&registers)) {
        const int truncate_error = errno;
        close(handle);
        errno = truncate_error;
        return -1;
      }
    }
  }
  if (handle >= 0 && (flags & O_APPEND) != 0 && dos_seek(handle, 0, 2) < 0) {
    const int seek_error = errno;
    close(handle);
    errno = seek_error;
    return -1;
  }
  return handle;
}

int close(int descriptor) {
  if (is_folder_descriptor(descriptor)) {
    folder_open[descriptor - FIRST_FOLDER_DESCRIPTOR] = false;
    return 0;
  }
  RealRegisters registers = {};
  registers.eax = 0x3E00;
  registers.ebx = static_cast<uint32_t>(descriptor);
  return dos_call(&registers) ? 0 : -1;
}

int fsync(int descriptor) {
  if (is_folder_descriptor(descriptor)) return 0;
  RealRegisters registers = {};
  registers.eax = 0x6800;
  registers.ebx = static_cast<uint32_t>(descriptor);
  return dos_call(&registers) ? 0 : -1;
}

ssize_t read(int descriptor, void* data, size_t size) {
  if (is_folder_descriptor(descriptor)) {
    errno = EISDIR;
    return -1;
  }
  uint8_t* to = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const uint32_t piece = size - done < TRANSFER_BYTES ? static_cast<uint32_t>(size - done) : TRANSFER_BYTES;
    const bool direct = reachable(to + done, piece);
    RealRegisters registers = {};
    registers.eax = 0x3F00;
    registers.ebx = static_cast<uint32_t>(descriptor);
    registers.ecx = piece;
    registers.ds = direct ? real_segment(to + done) : real_segment(transfer_buffer);
    registers.edx = direct ? real_offset(to + done) : real_offset(transfer_buffer);
    if (!dos_call(&registers)) return done > 0 ? static_cast<ssize_t>(done) : -1;
    const uint32_t got = registers.eax & 0xFFFF;
    if (!direct) memcpy(to + done, transfer_buffer, got);
    done += got;
    if (got < piece) break;  // the end of the file, or a line from the console
  }
  return static_cast<ssize_t>(done);
}

ssize_t write(int descriptor, const void* data, size_t size) {
  if (is_folder_descriptor(descriptor)) {
    errno = EBADF;
    return -1;
  }
  const uint8_t* from = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const uint32_t piece = size - done < TRANSFER_BYTES ? static_cast<uint32_t>(size - done) : TRANSFER_BYTES;
    const bool direct = reachable(from + done, piece);
    if (!direct) memcpy(transfer_buffer, from + done, piece);
    RealRegisters registers = {};
    registers.eax = 0x4000;
    registers.ebx = static_cast<uint32_t>(descriptor);
    registers.ecx = piece;
    registers.ds = direct ? real_segment(from + done) : real_segment(transfer_buffer);
    registers.edx = direct ? real_offset(from + done) : real_offset(transfer_buffer);
    if (!dos_call(&registers)) return done > 0 ? static_cast<ssize_t>(done) : -1;
    const uint32_t put = registers.eax & 0xFFFF;
    done += put;
    if (put < piece) {
      // DOS writes less, without an error, when the disk is full.
      if (done > 0) break;
      errno = ENOSPC;
      return -1;
    }
  }
  return static_cast<ssize_t>(done);
}

off_t lseek(int descriptor, off_t offset, int whence) {
  if (is_folder_descriptor(descriptor)) {
    errno = ESPIPE;
    return -1;
  }
  if (whence < 0 || whence > 2) {
    errno = EINVAL;
    return -1;
  }
  return dos_seek(descriptor, offset, whence);
}

int unlink(const char* name) {
  uint16_t offset;
  if (!dos_name(name, 0, &offset)) return -1;
  RealRegisters registers = {};
  registers.eax = 0x4100;
  point_at_transfer(&registers, offset);
  return dos_call(&registers) ? 0 : -1;
}

int rename(const char* from, const char* to) {
  uint16_t from_offset;
  uint16_t to_offset;
  if (!dos_name(from, 0, &from_offset) || !dos_name(to, DOS_NAME_CAPACITY, &to_offset)) return -1;
  RealRegisters registers = {};
  registers.eax = 0x5600;
  point_at_transfer(&registers, from_offset);
  registers.es = real_segment(transfer_buffer);
  registers.edi = real_offset(transfer_buffer) + to_offset;
  return dos_call(&registers) ? 0 : -1;
}

int remove(const char* name) { return unlink(name); }

int access(const char* name, int mode) {
  uint16_t attributes;
  if (!attributes_of(name, &attributes)) return -1;
  if ((mode & W_OK) != 0 && (attributes & ATTRIBUTE_READ_ONLY) != 0) {
    errno = EACCES;
    return -1;
  }
  return 0;
}

int stat(const char* name, struct stat* info) {
  uint16_t attributes;
  if (!attributes_of(name, &attributes)) return -1;
  info->st_mode = (attributes & ATTRIBUTE_FOLDER) != 0 ? S_IFDIR | 0777 : S_IFREG | 0666;
  if ((attributes & ATTRIBUTE_READ_ONLY) != 0) info->st_mode &= ~0222u;
  info->st_size = 0;
  if ((attributes & ATTRIBUTE_FOLDER) != 0) return 0;
  // The size from a search for the name (int 21h 4Eh), whose record DOS puts in the transfer buffer.
  RealRegisters registers = {};
  registers.eax = 0x1A00;
  point_at_transfer(&registers, 2 * DOS_NAME_CAPACITY);
  if (!dos_call(&registers)) return -1;
  uint16_t offset;
  if (!dos_name(name, 0, &offset)) return -1;
  registers = RealRegisters{};
  registers.eax = 0x4E00;
  registers.ecx = ATTRIBUTE_READ_ONLY | 0x06;  // hidden and system files too
  point_at_transfer(&registers, offset);
  if (!dos_call(&registers)) return -1;
  const uint8_t* found = transfer_buffer + 2 * DOS_NAME_CAPACITY;
  info->st_size = static_cast<off_t>(found[0x1A] | found[0x1B] << 8 | found[0x1C] << 16 | found[0x1D] << 24);
  return 0;
}

int fstat(int descriptor, struct stat* info) {
  info->st_size = 0;
  if (is_folder_descriptor(descriptor)) {
    info->st_mode = S_IFDIR | 0777;
    return 0;
  }
  RealRegisters registers = {};
  registers.eax = 0x4400;
  registers.ebx = static_cast<uint32_t>(descriptor);
  if (!dos_call(&registers)) return -1;
  if ((registers.edx & DEVICE_INFO_DEVICE) != 0) {
    info->st_mode = S_IFCHR | 0666;
    return 0;
  }
  info->st_mode = S_IFREG | 0666;
  const long here = dos_seek(descriptor, 0, 1);
  const long end = here < 0 ? -1 : dos_seek(descriptor, 0, 2);
  if (end < 0 || dos_seek(descriptor, here, 0) < 0) return -1;
  info->st_size = end;
  return 0;
}

char* getcwd(char* out, size_t size) {
  // The drive (int 21h 19h), then its current folder (47h) without the drive or the leading '\'.
  RealRegisters registers = {};
  registers.eax = 0x1900;
  if (!dos_call(&registers)) return nullptr;
  const char drive = static_cast<char>('A' + (registers.eax & 0xFF));
  registers = RealRegisters{};
  registers.eax = 0x4700;
  registers.edx = 0;  // the current drive
  registers.ds = real_segment(transfer_buffer);
  registers.esi = real_offset(transfer_buffer);
  if (!dos_call(&registers)) return nullptr;
  const char* folder = reinterpret_cast<const char*>(transfer_buffer);
  const size_t length = strlen(folder);
  if (size < length + 4) {
    errno = ERANGE;
    return nullptr;
  }
  out[0] = drive;
  out[1] = ':';
  out[2] = '\\';
  memcpy(out + 3, folder, length + 1);
  return out;
}

}  // extern "C"
