// The sizes and offsets of files.
#pragma once

typedef int ssize_t;
typedef long off_t;
typedef unsigned int mode_t;
