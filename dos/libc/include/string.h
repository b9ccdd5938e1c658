// Memory and string functions. memcpy and memmove store each destination byte once (video memory too).
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The __restrict pointers promise that the two blocks do not overlap; for blocks that may, use
// memmove.
void* memcpy(void* __restrict to, const void* __restrict from, size_t size);
void* memmove(void* to, const void* from, size_t size);
void* memset(void* to, int value, size_t size);
int memcmp(const void* a, const void* b, size_t size);
size_t strlen(const char* text);
int strcmp(const char* a, const char* b);
int strncmp(const char* a, const char* b, size_t size);
char* strcpy(char* __restrict to, const char* __restrict from);
size_t strspn(const char* text, const char* accepted);
char* strerror(int error);

#ifdef __cplusplus
}
// C++ gives the searching functions const-correct pairs.
inline const void* memchr(const void* block, int value, size_t size) {
  const unsigned char* bytes = static_cast<const unsigned char*>(block);
  for (size_t i = 0; i < size; ++i) {
    // Only the low byte of `value` counts, so -1 finds 0xFF; a size of 0 reads nothing and gives
    // null.
    if (bytes[i] == static_cast<unsigned char>(value)) return bytes + i;
  }
  return nullptr;
}
inline void* memchr(void* block, int value, size_t size) {
  // The cast to const void* picks the overload above; without it this function would call itself
  // without end.
  return const_cast<void*>(memchr(static_cast<const void*>(block), value, size));
}
inline const char* strchr(const char* text, int c) {
  for (;; ++text) {
    // Tested before the end check, so searching for '\0' gives the address of the terminator, not
    // null.
    if (*text == static_cast<char>(c)) return text;
    if (*text == '\0') return nullptr;
  }
}
inline char* strchr(char* text, int c) { return const_cast<char*>(strchr(static_cast<const char*>(text), c)); }
inline const char* strrchr(const char* text, int c) {
  const char* found = nullptr;
  for (;; ++text) {
    // Later matches replace earlier ones: '/' in "a/b/c" gives index 1, then 3, and 3 is returned
    // at the end.
    if (*text == static_cast<char>(c)) found = text;
    if (*text == '\0') return found;
  }
}
inline char* strrchr(char* text, int c) { return const_cast<char*>(strrchr(static_cast<const char*>(text), c)); }
#endif
