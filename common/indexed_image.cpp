// A picture of colour indices (see indexed_image.h).
#include "common/indexed_image.h"

#include <stdlib.h>

void free_indexed_image(IndexedImage* image) {
  free(image->pixels);
  image->pixels = nullptr;
  image->width = 0;
  image->height = 0;
}
