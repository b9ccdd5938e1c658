// Counts with thousands separators (see count_text.h).
#include "common/count_text.h"

#include <cstdio>

// Formats the digits first, since their number decides where the commas fall.
void format_count(uint64_t count, char text[COUNT_TEXT_CAPACITY]) {
  char digits[COUNT_TEXT_CAPACITY];
  const int length = std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(count));
  int out = 0;
  for (int i = 0; i < length; ++i) {
    // In 3864 three digits remain at i = 1; i > 0 keeps 864 from becoming ,864.
    if (i > 0 && (length - i) % 3 == 0) text[out++] = ',';
    text[out++] = digits[i];
  }
  text[out] = '\0';
}
