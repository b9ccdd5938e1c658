// The 8.3 rule of DOS's names, pure so that it is tested natively (see names.h).
#include "dos/libc/names.h"

namespace {

constexpr int MAX_BASE_CHARACTERS = 8;       // before the dot
constexpr int MAX_EXTENSION_CHARACTERS = 3;  // after it
constexpr char NAME_SIGNS[] = "!#$%&'()-@^_`{}~";

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool is_name_character(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return true;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  for (const char* sign = NAME_SIGNS; *sign != '\0'; ++sign) {
    if (*sign == c) return true;
  }
  return false;
}

// Whether the part of `length` bytes at `part` is one DOS takes as it is.
bool part_fits(const char* part, int length) {
  if (length == 0) return true;
  if ((length == 1 && part[0] == '.') || (length == 2 && part[0] == '.' && part[1] == '.')) return true;
  int base = 0;
  int extension = -1;  // characters after the dot, -1 before one
  for (int i = 0; i < length; ++i) {
    if (part[i] == '.') {
      if (extension >= 0 || base == 0) return false;
      extension = 0;
    } else if (!is_name_character(part[i])) {
      return false;
    } else if (extension >= 0) {
      if (++extension > MAX_EXTENSION_CHARACTERS) return false;
    } else if (++base > MAX_BASE_CHARACTERS) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool dos_name_fits(const char* name) {
  const char* part = name;
  const bool drive = ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')) && name[1] == ':';
  if (drive) part += 2;
  for (;;) {
    int length = 0;
    while (part[length] != '\0' && !is_separator(part[length])) ++length;
    if (!part_fits(part, length)) return false;
    if (part[length] == '\0') return true;
    part += length + 1;
  }
}
