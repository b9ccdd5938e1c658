// Streams of the DOS programs: standard input, output and error, and files opened by name, each buffered,
// written through DOS handles; the printf family with the directives the programs use.
#pragma once

#include <stdarg.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FILE FILE;

#define EOF (-1)
#define BUFSIZ 4096
#define FOPEN_MAX 8

extern FILE* stdin;
extern FILE* stdout;
extern FILE* stderr;

FILE* fopen(const char* name, const char* mode);
FILE* fdopen(int descriptor, const char* mode);
int fclose(FILE* stream);
int fflush(FILE* stream);
size_t fread(void* data, size_t size, size_t count, FILE* stream);
size_t fwrite(const void* data, size_t size, size_t count, FILE* stream);
int fputc(int c, FILE* stream);
int fputs(const char* text, FILE* stream);
int puts(const char* text);
int ferror(FILE* stream);
int feof(FILE* stream);
int fileno(FILE* stream);
int remove(const char* name);
int rename(const char* from, const char* to);

int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(FILE* stream, const char* format, va_list arguments);
int snprintf(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsnprintf(char* out, size_t size, const char* format, va_list arguments);

#ifdef __cplusplus
}
#endif
