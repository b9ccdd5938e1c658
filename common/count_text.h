// Counts as the programs' messages write them: decimal with a comma between groups of three digits.
#pragma once

#include <cstdint>

// Bytes of a count written with thousands separators: 20 digits, 6 commas and the end.
constexpr int COUNT_TEXT_CAPACITY = 27;

// Writes `count` into `text` in decimal with a comma between groups of three digits: 3,864.
void format_count(uint64_t count, char text[COUNT_TEXT_CAPACITY]);
