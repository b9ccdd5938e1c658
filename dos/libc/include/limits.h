// The compiler's limits of the integer types, and the longest name DOS takes.
#pragma once

#include_next <limits.h>

#define PATH_MAX 128  // bytes of a path DOS takes, its end included
