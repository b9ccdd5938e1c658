// The formatter behind snprintf and fprintf: one pass over the format, each directive written through
// one output that counts every byte and keeps those that fit.
#include "dos/libc/format.h"

#include <stdint.h>

namespace {

// Where the text goes: the bytes that fit in the block, and the count of them all.
struct FormatOutput {
  char* out;
  size_t size;
  size_t length;
};

void put(FormatOutput* output, char c) {
  if (output->length + 1 < output->size) output->out[output->length] = c;
  ++output->length;
}

void put_repeated(FormatOutput* output, char c, int count) {
  for (int i = 0; i < count; ++i) put(output, c);
}

// What one directive asks for.
struct Directive {
  bool left;       // '-': padded on the right
  bool zeros;      // '0': numbers padded with zeros after the sign
  int width;       // least bytes, 0 for none
  int precision;   // least digits of a number, most bytes of a string; -1 for none
  char conversion;
};

// A number's digits in `base`, last digit first; their count.
int digits_of(uint64_t value, unsigned base, bool upper, char digits[24]) {
  const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  int count = 0;
  // Whole 32-bit halves keep the division within 32 bits where the value allows.
  while (value > UINT32_MAX) {
    digits[count++] = symbols[value % base];
    value /= base;
  }
  uint32_t small = static_cast<uint32_t>(value);
  do {
    digits[count++] = symbols[small % base];
    small /= base;
  } while (small != 0);
  return count;
}

void put_number(FormatOutput* output, const Directive* directive, uint64_t magnitude, bool negative) {
  const unsigned base = directive->conversion == 'x' || directive->conversion == 'X' ? 16 : 10;
  char digits[24];
  int count = digits_of(magnitude, base, directive->conversion == 'X', digits);
  // A precision of 0 prints no digit for 0.
  if (directive->precision == 0 && magnitude == 0) count = 0;
  const int zeros_before = directive->precision > count ? directive->precision - count : 0;
  const int body = (negative ? 1 : 0) + zeros_before + count;
  const int pad = directive->width > body ? directive->width - body : 0;
  const bool zero_pad = directive->zeros && !directive->left && directive->precision < 0;
  if (!directive->left && !zero_pad) put_repeated(output, ' ', pad);
  if (negative) put(output, '-');
  if (zero_pad) put_repeated(output, '0', pad);
  put_repeated(output, '0', zeros_before);
  while (count > 0) put(output, digits[--count]);
  if (directive->left) put_repeated(output, ' ', pad);
}

void put_text(FormatOutput* output, const Directive* directive, const char* text, int length) {
  const int pad = directive->width > length ? directive->width - length : 0;
  if (!directive->left) put_repeated(output, ' ', pad);
  for (int i = 0; i < length; ++i) put(output, text[i]);
  if (directive->left) put_repeated(output, ' ', pad);
}

// Copies the directive from its '%' up to `end` (or as much as fits) for the refusal's message.
void note_refused(const char* start, const char* end, char refused[DIRECTIVE_TEXT_CAPACITY]) {
  size_t length = 0;
  while (start + length < end && start[length] != '\0' && length + 1 < DIRECTIVE_TEXT_CAPACITY) {
    refused[length] = start[length];
    ++length;
  }
  refused[length] = '\0';
}

}  // namespace

int format_text(char* out, size_t size, const char* format, va_list arguments, char refused[DIRECTIVE_TEXT_CAPACITY]) {
  FormatOutput output = {out, size, 0};
  refused[0] = '\0';
  for (const char* at = format; *at != '\0'; ++at) {
    if (*at != '%') {
      put(&output, *at);
      continue;
    }
    const char* start = at++;
    Directive directive = {false, false, 0, -1, '\0'};
    for (;; ++at) {
      if (*at == '-') directive.left = true;
      else if (*at == '0') directive.zeros = true;
      else break;
    }
    if (*at == '*') {
      directive.width = va_arg(arguments, int);
      // A negative width taken from the arguments is a '-' flag and its size.
      if (directive.width < 0) {
        directive.left = true;
        directive.width = -directive.width;
      }
      ++at;
    } else {
      while (*at >= '0' && *at <= '9') directive.width = directive.width * 10 + (*at++ - '0');
    }
    if (*at == '.') {
      ++at;
      directive.precision = 0;
      if (*at == '*') {
        directive.precision = va_arg(arguments, int);
        if (directive.precision < 0) directive.precision = -1;  // as if none were given
        ++at;
      } else {
        while (*at >= '0' && *at <= '9') directive.precision = directive.precision * 10 + (*at++ - '0');
      }
    }
    int longs = 0;  // 1 for l, 2 for ll
    bool size_sized = false;
    if (*at == 'l') {
      ++longs;
      ++at;
      if (*at == 'l') {
        ++longs;
        ++at;
      }
    } else if (*at == 'z') {
      size_sized = true;
      ++at;
    }
    directive.conversion = *at;
    const bool sized = longs > 0 || size_sized;
    switch (directive.conversion) {
      case 'd':
      case 'i': {
        int64_t value;
        if (longs == 2) value = va_arg(arguments, long long);
        else if (longs == 1) value = va_arg(arguments, long);
        else if (size_sized) value = static_cast<ptrdiff_t>(va_arg(arguments, size_t));
        else value = va_arg(arguments, int);
        const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
        put_number(&output, &directive, magnitude, value < 0);
        break;
      }
      case 'u':
      case 'x':
      case 'X': {
        uint64_t value;
        if (longs == 2) value = va_arg(arguments, unsigned long long);
        else if (longs == 1) value = va_arg(arguments, unsigned long);
        else if (size_sized) value = va_arg(arguments, size_t);
        else value = va_arg(arguments, unsigned);
        put_number(&output, &directive, value, false);
        break;
      }
      case 's': {
        if (sized) {
          note_refused(start, at + 1, refused);
          return -1;
        }
        const char* text = va_arg(arguments, const char*);
        if (text == nullptr) text = "(null)";
        int length = 0;
        while (text[length] != '\0' && (directive.precision < 0 || length < directive.precision)) ++length;
        put_text(&output, &directive, text, length);
        break;
      }
      case 'c': {
        if (sized) {
          note_refused(start, at + 1, refused);
          return -1;
        }
        const char c = static_cast<char>(va_arg(arguments, int));
        put_text(&output, &directive, &c, 1);
        break;
      }
      case '%':
        if (at != start + 1) {
          note_refused(start, at + 1, refused);
          return -1;
        }
        put(&output, '%');
        break;
      default:
        note_refused(start, *at == '\0' ? at : at + 1, refused);
        return -1;
    }
  }
  if (size > 0) out[output.length < size ? output.length : size - 1] = '\0';
  return static_cast<int>(output.length);
}
