// The fuzz targets' one way to report a broken property: say what broke and abort, which the fuzzer
// (and the replay tests) count as a crash.
#pragma once

#include <cstdio>
#include <cstdlib>

// Aborts with the condition's text and its place in the source when `condition` is false.
#define FUZZ_CHECK(condition)                                                               \
  do {                                                                                      \
    if (!(condition)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)
