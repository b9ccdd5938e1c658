// Pictures of the display: the picture shown in its 8-bit colours, as an indexed PNG (screenshot_png.cpp)
// or, in the DOS build, a 256-colour PCX (screenshot_pcx.cpp); none on the web (screenshot_none.cpp).
#pragma once

#include <cstdio>

#include "demo/host/shown_picture.h"

// Writes `picture` (320 x 200 colour indices and their 256 colours) into `stream` as an indexed PNG; the
// stream stays open, its last bytes perhaps still in its buffer. True when libpng encoded the picture and
// the stream took every byte handed to it; false with the cause in `reason` (the system's error text, or
// libpng's message).
bool write_screenshot(std::FILE* stream, const ShownPicture* picture, char* reason, int capacity);
