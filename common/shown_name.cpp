// Control bytes of a name turned into '?' for a message.
#include "common/shown_name.h"

#include <cstring>

void show_name(const char* name, char* shown, size_t capacity) {
  if (capacity == 0) return;
  size_t n = 0;
  for (; name[n] != '\0' && n + 1 < capacity; ++n) {
    const unsigned char c = static_cast<unsigned char>(name[n]);
    shown[n] = (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  }
  shown[n] = '\0';
  // Cut short: the last bytes that fit say so.
  if (name[n] != '\0' && capacity > 3) std::memcpy(shown + capacity - 4, "...", 3);
}
