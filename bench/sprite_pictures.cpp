// Decoding the sheet's frames into pictures, with the same 8-bit walk as the demo's drawing.
#include "bench/sprite_pictures.h"

#include <cstring>

// Decodes one frame: first the size, then the runs into a picture cleared to 255.
static void decode_frame(const uint8_t* sprite, int* width, int* height, uint8_t* pixels) {
  const int rows = sprite[0];
  int right = 1;
  const uint8_t* read = sprite + 2;
  for (int row = 0; row < rows; ++row) {
    int runs = *read++;
    int position = 0;
    while (runs-- > 0) {
      position += read[0];
      const int length = read[2];
      read += 4 + length;
      position += length;
      if (position > right) right = position;
    }
  }
  *width = right;
  *height = rows;
  std::memset(pixels, 255, static_cast<size_t>(right) * rows);
  read = sprite + 2;
  for (int row = 0; row < rows; ++row) {
    int runs = *read++;
    int position = 0;
    while (runs-- > 0) {
      position += read[0];
      const int length = read[2];
      std::memcpy(pixels + row * right + position, read + 4, static_cast<size_t>(length));
      read += 4 + length;
      position += length;
    }
  }
}

void decode_sprite_pictures(const uint8_t* sheet, SpritePictures* pictures) {
  for (int k = 0; k < FRAME_COUNT; ++k) {
    decode_frame(frame_sprite(sheet, k), &pictures->width[k], &pictures->height[k], pictures->pixels[k]);
  }
}
