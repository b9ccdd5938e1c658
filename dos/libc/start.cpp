// The program's start and end: argv from the command tail of the PSP and the environment from its
// segment, main, then the streams written out and the memory given back before DOS ends the program.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "dos/libc/runtime.h"

extern "C" const char dos_program_name[];

// The program's main, which the compiler for a bare machine names as any other function.
int main(int argc, char** argv);

namespace {

constexpr uint32_t PSP_BYTES = 256;               // the PSP lies just below the program
constexpr uint32_t PSP_ENVIRONMENT_AT = 0x2C;     // the environment's segment
constexpr uint32_t PSP_TAIL_AT = 0x80;            // the command tail: its length, then its bytes
constexpr uint32_t TAIL_CAPACITY = 128;           // bytes of the tail with its end
// argv entries: the tail's 127 bytes hold at most 64 words, with the program's name and the end.
constexpr int MAX_ARGUMENTS = TAIL_CAPACITY / 2 + 2;
constexpr int MAX_ENVIRONMENT_ENTRIES = 256;      // environ entries, end included; more are refused
constexpr int ABORT_STATUS = 3;

char tail[TAIL_CAPACITY];
char* arguments[MAX_ARGUMENTS];
char* environment[MAX_ENVIRONMENT_ENTRIES];
bool ending;

// Ends the program before main when the environment holds more variables than environ has room for.
[[noreturn]] void refuse_environment() {
  static const char reason[] = ": the environment holds more than 255 variables\n";
  dos_error_write(dos_program_name, static_cast<uint32_t>(strlen(dos_program_name)));
  dos_error_write(reason, sizeof reason - 1);
  dos_exit(ABORT_STATUS);
}

// Points environ at the strings of the environment block ("NAME=value", up to an empty one); the
// program's name follows the block (DOS 3 and later) after a count of 1. The block's name, or "".
char* read_environment() {
  const uint8_t* psp = static_cast<const uint8_t*>(linear_pointer(program_base - PSP_BYTES));
  const uint16_t segment = static_cast<uint16_t>(psp[PSP_ENVIRONMENT_AT] | psp[PSP_ENVIRONMENT_AT + 1] << 8);
  static char no_name[] = "";
  if (segment == 0) return no_name;
  char* at = static_cast<char*>(linear_pointer(static_cast<uint32_t>(segment) << 4));
  int count = 0;
  while (*at != '\0') {
    if (count + 1 == MAX_ENVIRONMENT_ENTRIES) refuse_environment();
    environment[count++] = at;
    at += strlen(at) + 1;
  }
  environment[count] = nullptr;
  ++at;
  const uint16_t strings = static_cast<uint16_t>(static_cast<uint8_t>(at[0]) | static_cast<uint8_t>(at[1]) << 8);
  return strings >= 1 ? at + 2 : no_name;
}

// Splits the command tail at spaces and tabs into argv after `name`; the count.
int read_arguments(char* name) {
  const uint8_t* psp = static_cast<const uint8_t*>(linear_pointer(program_base - PSP_BYTES));
  uint32_t length = psp[PSP_TAIL_AT];
  if (length >= TAIL_CAPACITY) length = TAIL_CAPACITY - 1;
  memcpy(tail, psp + PSP_TAIL_AT + 1, length);
  tail[length] = '\0';
  int count = 0;
  arguments[count++] = name;
  char* at = tail;
  for (;;) {
    while (*at == ' ' || *at == '\t') ++at;
    if (*at == '\0' || *at == '\r') break;
    arguments[count++] = at;
    while (*at != '\0' && *at != '\r' && *at != ' ' && *at != '\t') ++at;
    if (*at == '\0') break;
    *at++ = '\0';
  }
  arguments[count] = nullptr;
  return count;
}

}  // namespace

extern "C" {

char** environ = environment;

int dos_start() {
  char* name = read_environment();
  const int count = read_arguments(name);
  exit(main(count, arguments));
}

char* getenv(const char* name) {
  const size_t length = strlen(name);
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') return *entry + length + 1;
  }
  return nullptr;
}

void exit(int status) {
  // A failure while ending (a write that ends on a break) ends at once.
  if (!ending) {
    ending = true;
    flush_all_streams();
  }
  dos_release_memory();
  dos_exit(status);
}

void abort() {
  remove_temporaries();
  dos_release_memory();
  dos_exit(ABORT_STATUS);
}

void dos_fault_cleanup() {
  remove_temporaries();
  dos_release_memory();
}

}  // extern "C"
