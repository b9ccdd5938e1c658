// The streams: a fixed table of buffered streams over DOS handles, the first three standard input,
// output and error. Standard error goes out at the end of every call, to the file that the environment
// variable STDERR names when it is set (DOSBox's shell cannot send handle 2 anywhere).
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dos/libc/format.h"
#include "dos/libc/runtime.h"

constexpr uint8_t STREAM_OPEN = 0x01;
constexpr uint8_t STREAM_READS = 0x02;
constexpr uint8_t STREAM_WRITES = 0x04;
constexpr uint8_t STREAM_ERROR = 0x08;
constexpr uint8_t STREAM_END = 0x10;
constexpr uint8_t STREAM_AT_ONCE = 0x20;  // written out at the end of every call (standard error)
constexpr uint8_t STREAM_TEXT = 0x40;     // a line end goes out as DOS's CR LF (standard output and error)
constexpr size_t FORMAT_BYTES = 512;      // a formatted line on the stack; a longer one takes the heap

// One stream: its handle, and its buffer holding bytes to write or bytes read and not yet taken.
struct FILE {
  int descriptor;
  uint8_t flags;
  uint32_t used;  // bytes to write, or bytes read into the buffer
  uint32_t next;  // the next byte read to give out
};

// The program's name in lower case, from its link.
extern "C" const char dos_program_name[];

namespace {

FILE streams[FOPEN_MAX] = {
    {0, STREAM_OPEN | STREAM_READS, 0, 0},
    {1, STREAM_OPEN | STREAM_WRITES | STREAM_TEXT, 0, 0},
    {2, STREAM_OPEN | STREAM_WRITES | STREAM_AT_ONCE | STREAM_TEXT, 0, 0},
};
uint8_t buffers[FOPEN_MAX][BUFSIZ];

uint8_t* buffer_of(FILE* stream) { return buffers[stream - streams]; }

// Appends to the file STDERR names (made when missing) or writes to handle 2; what write gives.
ssize_t write_error_text(const uint8_t* data, size_t size) {
  const char* name = getenv("STDERR");
  if (name == nullptr || name[0] == '\0') return write(STDERR_FILENO, data, size);
  const int saved = errno;
  const int handle = open(name, O_WRONLY | O_CREAT | O_APPEND);
  if (handle < 0) return -1;
  const ssize_t written = write(handle, data, size);
  close(handle);
  errno = saved;
  return written;
}

// Writes `size` bytes to the stream's handle; false with the stream's error flag set when any is lost.
bool write_through(FILE* stream, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = stream == stderr ? write_error_text(data, size) : write(stream->descriptor, data, size);
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;
      stream->flags |= STREAM_ERROR;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool flush_stream(FILE* stream) {
  if ((stream->flags & STREAM_WRITES) == 0 || stream->used == 0) return true;
  const uint32_t used = stream->used;
  stream->used = 0;
  return write_through(stream, buffer_of(stream), used);
}

// Buffers or writes the bytes; false when any was lost.
bool put_bytes(FILE* stream, const void* data, size_t size) {
  if ((stream->flags & STREAM_WRITES) == 0) {
    stream->flags |= STREAM_ERROR;
    errno = EBADF;
    return false;
  }
  const uint8_t* from = static_cast<const uint8_t*>(data);
  bool kept = true;
  if ((stream->flags & STREAM_TEXT) != 0) {
    // Byte by byte, each '\n' as CR LF: a text stream carries lines, not blocks.
    uint8_t* buffer = buffer_of(stream);
    for (size_t i = 0; i < size && kept; ++i) {
      if (stream->used + 2 > BUFSIZ) kept = flush_stream(stream);
      if (from[i] == '\n') buffer[stream->used++] = '\r';
      buffer[stream->used++] = from[i];
    }
  } else if (stream->used + size > BUFSIZ) {
    kept = flush_stream(stream);
    // A block as large as the buffer goes straight out.
    if (kept && size >= BUFSIZ) kept = write_through(stream, from, size);
    else if (kept) {
      memcpy(buffer_of(stream) + stream->used, from, size);
      stream->used += size;
    }
  } else {
    memcpy(buffer_of(stream) + stream->used, from, size);
    stream->used += static_cast<uint32_t>(size);
  }
  if ((stream->flags & STREAM_AT_ONCE) != 0 && !flush_stream(stream)) kept = false;
  return kept;
}

FILE* free_stream() {
  for (FILE& stream : streams) {
    if ((stream.flags & STREAM_OPEN) == 0) return &stream;
  }
  errno = EMFILE;
  return nullptr;
}

// Says which directive the formatter does not know, and ends the program as abort does.
[[noreturn]] void refuse_directive(const char* refused) {
  const char* parts[] = {dos_program_name, ": the C library's formatter does not know the directive \"", refused,
                         "\"\n"};
  for (const char* part : parts) write_error_text(reinterpret_cast<const uint8_t*>(part), strlen(part));
  abort();
}

}  // namespace

FILE* stdin = &streams[0];
FILE* stdout = &streams[1];
FILE* stderr = &streams[2];

// The machine's messages (a CPU fault) go where standard error goes.
extern "C" void dos_error_write(const char* text, uint32_t length) {
  put_bytes(stderr, text, length);
}

void flush_all_streams() {
  for (FILE& stream : streams) {
    if ((stream.flags & STREAM_OPEN) != 0) flush_stream(&stream);
  }
}

void close_file_streams() {
  for (FILE& stream : streams) {
    if (&stream > stderr && (stream.flags & STREAM_OPEN) != 0) fclose(&stream);
  }
}

extern "C" {

FILE* fdopen(int descriptor, const char* mode) {
  FILE* stream = free_stream();
  if (stream == nullptr) return nullptr;
  const bool writes = mode[0] != 'r' || strchr(mode, '+') != nullptr;
  const bool reads = mode[0] == 'r' || strchr(mode, '+') != nullptr;
  *stream = FILE{descriptor, static_cast<uint8_t>(STREAM_OPEN | (writes ? STREAM_WRITES : 0) | (reads ? STREAM_READS : 0)),
                 0, 0};
  return stream;
}

FILE* fopen(const char* name, const char* mode) {
  if (free_stream() == nullptr) return nullptr;
  int flags;
  const bool both = strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r': flags = both ? O_RDWR : O_RDONLY; break;
    case 'w': flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC; break;
    case 'a': flags = (both ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
    default: errno = EINVAL; return nullptr;
  }
  const int descriptor = open(name, flags);
  if (descriptor < 0) return nullptr;
  return fdopen(descriptor, mode);
}

int fflush(FILE* stream) {
  if (stream == nullptr) {
    bool all = true;
    for (FILE& each : streams) {
      if ((each.flags & STREAM_OPEN) != 0 && !flush_stream(&each)) all = false;
    }
    return all ? 0 : EOF;
  }
  return flush_stream(stream) ? 0 : EOF;
}

int fclose(FILE* stream) {
  bool kept = flush_stream(stream);
  int error = errno;
  if (close(stream->descriptor) != 0 && kept) {
    kept = false;
    error = errno;
  }
  stream->flags = 0;
  stream->used = 0;
  stream->next = 0;
  errno = error;
  return kept ? 0 : EOF;
}

size_t fread(void* data, size_t size, size_t count, FILE* stream) {
  if ((stream->flags & STREAM_READS) == 0) {
    stream->flags |= STREAM_ERROR;
    errno = EBADF;
    return 0;
  }
  if (size == 0 || count == 0) return 0;
  const size_t wanted = size * count;
  uint8_t* to = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < wanted) {
    if (stream->next < stream->used) {
      const size_t part = stream->used - stream->next < wanted - done ? stream->used - stream->next : wanted - done;
      memcpy(to + done, buffer_of(stream) + stream->next, part);
      stream->next += static_cast<uint32_t>(part);
      done += part;
      continue;
    }
    // A large read goes straight into the caller's block; a small one refills the buffer.
    const bool straight = wanted - done >= BUFSIZ;
    const ssize_t got = straight ? read(stream->descriptor, to + done, wanted - done)
                                 : read(stream->descriptor, buffer_of(stream), BUFSIZ);
    if (got < 0) {
      stream->flags |= STREAM_ERROR;
      break;
    }
    if (got == 0) {
      stream->flags |= STREAM_END;
      break;
    }
    if (straight) {
      done += static_cast<size_t>(got);
    } else {
      stream->used = static_cast<uint32_t>(got);
      stream->next = 0;
    }
  }
  return done / size;
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream) {
  if (size == 0 || count == 0) return 0;
  return put_bytes(stream, data, size * count) ? count : 0;
}

int fputc(int c, FILE* stream) {
  const unsigned char byte = static_cast<unsigned char>(c);
  return put_bytes(stream, &byte, 1) ? byte : EOF;
}

int fputs(const char* text, FILE* stream) { return put_bytes(stream, text, strlen(text)) ? 0 : EOF; }

int puts(const char* text) { return put_bytes(stdout, text, strlen(text)) && put_bytes(stdout, "\n", 1) ? 0 : EOF; }

int ferror(FILE* stream) { return (stream->flags & STREAM_ERROR) != 0; }
int feof(FILE* stream) { return (stream->flags & STREAM_END) != 0; }
int fileno(FILE* stream) { return stream->descriptor; }

int vsnprintf(char* out, size_t size, const char* format, va_list arguments) {
  char refused[DIRECTIVE_TEXT_CAPACITY];
  const int length = format_text(out, size, format, arguments, refused);
  if (length < 0) refuse_directive(refused);
  return length;
}

int snprintf(char* out, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = vsnprintf(out, size, format, arguments);
  va_end(arguments);
  return length;
}

int vfprintf(FILE* stream, const char* format, va_list arguments) {
  char line[FORMAT_BYTES];
  va_list again;
  va_copy(again, arguments);
  const int length = vsnprintf(line, sizeof line, format, arguments);
  const char* text = line;
  char* taken = nullptr;
  if (static_cast<size_t>(length) >= sizeof line) {
    // A text longer than the line: formatted again into a block its size, else written cut short.
    taken = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    if (taken != nullptr) {
      vsnprintf(taken, static_cast<size_t>(length) + 1, format, again);
      text = taken;
    }
  }
  va_end(again);
  const size_t size = taken != nullptr ? static_cast<size_t>(length) : strlen(text);
  const bool kept = put_bytes(stream, text, size);
  free(taken);
  return kept ? length : -1;
}

int fprintf(FILE* stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = vfprintf(stream, format, arguments);
  va_end(arguments);
  return length;
}

int printf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = vfprintf(stdout, format, arguments);
  va_end(arguments);
  return length;
}

}  // extern "C"
