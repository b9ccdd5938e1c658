// Names and other words from the user as the programs' one-line messages repeat them: every control byte
// shown as '?', so that a message stays on its one line whatever the name holds.
#pragma once

#include <cstddef>

// Bytes of a name as shown, its end included: any name the system takes (up to 4,095 bytes) whole.
constexpr size_t SHOWN_NAME_CAPACITY = 4096;

// Copies `name` into `shown` (`capacity` bytes) with each control byte (below 0x20, and 0x7F) as '?'. A
// name too long for `shown` is cut and ends in "...". The name passed to the system stays as it is.
void show_name(const char* name, char* shown, size_t capacity);
