// The printf directives the programs use, formatted into a block of memory: %d %i %u %x %X %s %c %%
// with the flags '-' and '0', a width and a precision (digits or '*'), and the sizes l, ll and z.
#pragma once

#include <stdarg.h>
#include <stddef.h>

constexpr size_t DIRECTIVE_TEXT_CAPACITY = 16;  // bytes of a refused directive as its message shows it

// Formats into `out` (`size` bytes, cut short to fit and always ended when size > 0) and gives the
// length the whole text has; -1 for a directive outside the set above, which goes into `refused`.
int format_text(char* out, size_t size, const char* format, va_list arguments, char refused[DIRECTIVE_TEXT_CAPACITY]);
