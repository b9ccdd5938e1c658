// Memory (conventional, and extended through XMS for big blocks), the environment and the program's end.
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1

void* malloc(size_t size);
void* calloc(size_t count, size_t size);
void* realloc(void* block, size_t size);
void free(void* block);
char* getenv(const char* name);
[[noreturn]] void exit(int status);
[[noreturn]] void abort(void);

#ifdef __cplusplus
}
#endif
