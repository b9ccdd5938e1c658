// Memory and string functions, and the words for each error number. Copies and fills store each
// destination byte exactly once, in aligned words where they can: video memory sees no byte twice.
#include <errno.h>
#include <stddef.h>
#include <stdint.h>

#include "dos/libc/names.h"

// Built natively for the tests, errno.h is the host's, without this library's own number.
#ifndef ENOTDOSNAME
#define ENOTDOSNAME 160
#endif

#ifndef LIBC_NAME
#define LIBC_NAME(name) name
#endif

namespace {

typedef uint32_t __attribute__((may_alias, aligned(1))) LooseWord;  // a word at any address
typedef uint32_t __attribute__((may_alias)) Word;                   // a word at a multiple of 4
constexpr uintptr_t WORD_MASK = sizeof(Word) - 1;

// Every store of a copy or fill goes through these two; a test may define them to count the stores.
#ifndef LIBC_STORE_WORD
#define LIBC_STORE_WORD(to, word) (*reinterpret_cast<Word*>(to) = (word))
#endif
#ifndef LIBC_STORE_BYTE
#define LIBC_STORE_BYTE(to, byte) (*(to) = (byte))
#endif

// Copies front to back: bytes up to a word boundary of the destination, then words, then the last bytes.
void copy_forward(uint8_t* to, const uint8_t* from, size_t size) {
  while (size > 0 && (reinterpret_cast<uintptr_t>(to) & WORD_MASK) != 0) {
    LIBC_STORE_BYTE(to, *from);
    ++to;
    ++from;
    --size;
  }
  for (; size >= sizeof(Word); size -= sizeof(Word), to += sizeof(Word), from += sizeof(Word)) {
    LIBC_STORE_WORD(to, *reinterpret_cast<const LooseWord*>(from));
  }
  while (size > 0) {
    LIBC_STORE_BYTE(to, *from);
    ++to;
    ++from;
    --size;
  }
}

// Copies back to front, for a destination that overlaps the source from above.
void copy_backward(uint8_t* to, const uint8_t* from, size_t size) {
  to += size;
  from += size;
  while (size > 0 && (reinterpret_cast<uintptr_t>(to) & WORD_MASK) != 0) {
    --to;
    --from;
    LIBC_STORE_BYTE(to, *from);
    --size;
  }
  for (; size >= sizeof(Word); size -= sizeof(Word)) {
    to -= sizeof(Word);
    from -= sizeof(Word);
    LIBC_STORE_WORD(to, *reinterpret_cast<const LooseWord*>(from));
  }
  while (size > 0) {
    --to;
    --from;
    LIBC_STORE_BYTE(to, *from);
    --size;
  }
}

// Linux's words for the error numbers the programs meet, keyed by errno.h's names, and the words of this
// library's own.
struct ErrorText {
  int error;
  const char* text;
};
constexpr ErrorText ERROR_TEXTS[] = {
    {0, "Success"},
    {EPERM, "Operation not permitted"},
    {ENOENT, "No such file or directory"},
    {EINTR, "Interrupted system call"},
    {EIO, "Input/output error"},
    {EBADF, "Bad file descriptor"},
    {ENOMEM, "Cannot allocate memory"},
    {EACCES, "Permission denied"},
    {EBUSY, "Device or resource busy"},
    {EEXIST, "File exists"},
    {EXDEV, "Invalid cross-device link"},
    {ENODEV, "No such device"},
    {ENOTDIR, "Not a directory"},
    {EISDIR, "Is a directory"},
    {EINVAL, "Invalid argument"},
    {EMFILE, "Too many open files"},
    {EFBIG, "File too large"},
    {ENOSPC, "No space left on device"},
    {ESPIPE, "Illegal seek"},
    {EROFS, "Read-only file system"},
    {EPIPE, "Broken pipe"},
    {ERANGE, "Numerical result out of range"},
    {ENAMETOOLONG, "File name too long"},
    {ENOSYS, "Function not implemented"},
    {ENOTDOSNAME, NOT_DOS_NAME_TEXT},  // this library's own
};

char unknown_error[32];  // "Unknown error N" for a number without words

}  // namespace

extern "C" {

void* LIBC_NAME(memcpy)(void* __restrict to, const void* __restrict from, size_t size) {
  copy_forward(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), size);
  return to;
}

void* LIBC_NAME(memmove)(void* to, const void* from, size_t size) {
  uint8_t* destination = static_cast<uint8_t*>(to);
  const uint8_t* source = static_cast<const uint8_t*>(from);
  if (destination > source && destination < source + size) {
    copy_backward(destination, source, size);
  } else if (destination != source) {
    copy_forward(destination, source, size);
  }
  return to;
}

void* LIBC_NAME(memset)(void* to, int value, size_t size) {
  uint8_t* destination = static_cast<uint8_t*>(to);
  const uint8_t byte = static_cast<uint8_t>(value);
  while (size > 0 && (reinterpret_cast<uintptr_t>(destination) & WORD_MASK) != 0) {
    LIBC_STORE_BYTE(destination, byte);
    ++destination;
    --size;
  }
  const Word word = byte * 0x01010101u;
  for (; size >= sizeof(Word); size -= sizeof(Word), destination += sizeof(Word)) {
    LIBC_STORE_WORD(destination, word);
  }
  while (size > 0) {
    LIBC_STORE_BYTE(destination, byte);
    ++destination;
    --size;
  }
  return to;
}

int LIBC_NAME(memcmp)(const void* a, const void* b, size_t size) {
  const uint8_t* left = static_cast<const uint8_t*>(a);
  const uint8_t* right = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < size; ++i) {
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  }
  return 0;
}

size_t LIBC_NAME(strlen)(const char* text) {
  size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

int LIBC_NAME(strncmp)(const char* a, const char* b, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const unsigned char left = static_cast<unsigned char>(a[i]);
    const unsigned char right = static_cast<unsigned char>(b[i]);
    if (left != right) return left < right ? -1 : 1;
    if (left == '\0') return 0;
  }
  return 0;
}

int LIBC_NAME(strcmp)(const char* a, const char* b) { return LIBC_NAME(strncmp)(a, b, SIZE_MAX); }

char* LIBC_NAME(strcpy)(char* __restrict to, const char* __restrict from) {
  LIBC_NAME(memcpy)(to, from, LIBC_NAME(strlen)(from) + 1);
  return to;
}

size_t LIBC_NAME(strspn)(const char* text, const char* accepted) {
  size_t length = 0;
  for (; text[length] != '\0'; ++length) {
    const char* a = accepted;
    while (*a != '\0' && *a != text[length]) ++a;
    if (*a == '\0') break;
  }
  return length;
}

char* LIBC_NAME(strerror)(int error) {
  for (const ErrorText& entry : ERROR_TEXTS) {
    if (entry.error == error) return const_cast<char*>(entry.text);
  }
  // "Unknown error N", as Linux says it, built without the formatter.
  const char prefix[] = "Unknown error ";
  char* out = unknown_error;
  LIBC_NAME(memcpy)(out, prefix, sizeof prefix - 1);
  out += sizeof prefix - 1;
  unsigned magnitude = error < 0 ? 0u - static_cast<unsigned>(error) : static_cast<unsigned>(error);
  if (error < 0) *out++ = '-';
  char digits[12];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) *out++ = digits[--count];
  *out = '\0';
  return unknown_error;
}

}  // extern "C"
