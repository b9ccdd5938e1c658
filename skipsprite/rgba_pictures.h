// Pictures as 8-bit red, green, blue and alpha, read from the files an artist holds (PNG of every kind,
// 256-colour PCX, JPEG, GIF), and scaled to cover a size: the input of the demo's data.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int RGBA_REASON_CAPACITY = 512;  // bytes of a refusal's reason, its end included

// A picture of width x height pixels, 4 bytes each (red, green, blue, alpha, alpha not premultiplied),
// row r starting at rgba + 4 * r * width, top row first. rgba is a heap block owned by the record's
// holder (free_rgba_picture), null for "no picture".
struct RgbaPicture {
  uint32_t width;
  uint32_t height;
  uint8_t* rgba;
};

// Reads the picture file `name`: PNG of any kind (indexed at any depth with every tRNS entry, grey, grey
// and alpha, RGB, RGBA, 16 bits a channel, interlaced), a PCX of 8 bits in one plane (its palette;
// index 255 see-through, alpha 0, as for the converter), JPEG, GIF (its first image on its logical screen;
// its transparent index and the screen it leaves bare alpha 0). The format is found by its first bytes. Any
// other format (BMP, another PCX) is refused with the one command that converts it, and so is a file cut
// short, a PCX without its palette, and a picture of more than MAX_PICTURE_PIXELS (before its pixels are
// allocated). Colours come as stored: no gamma is applied; 16-bit channels become the nearest 8-bit value.
// True with *picture filled; false with a one-line reason (without the name) and *picture empty.
bool read_rgba_picture(const char* name, RgbaPicture* picture, char* reason, int capacity);

// The size the picture file `name` gives in its header, read as read_rgba_picture reads it but without
// decoding a pixel and whatever the size (a picture of no pixels is refused). True with *width and *height;
// false with the reason read_rgba_picture would give, both sizes 0.
bool read_rgba_picture_size(const char* name, uint32_t* width, uint32_t* height, char* reason, int capacity);

// read_rgba_picture over the size bytes of a picture file already in memory; advice names it "picture".
bool read_rgba_picture_bytes(const uint8_t* bytes, size_t size, RgbaPicture* picture, char* reason, int capacity);

// Scales `picture` to cover width x height with its shape kept, and crops what overflows equally from
// both sides (an odd pixel from the far side): area averaging when shrinking, bilinear when enlarging,
// colours weighted by their alpha; a picture of that size comes back as an equal copy. True with *fitted
// filled (a new block); false when no memory can be had, or either size is empty or above MAX_PICTURE_PIXELS.
bool fit_rgba_picture(const RgbaPicture* picture, uint32_t width, uint32_t height, RgbaPicture* fitted);

// Gives back the picture's block and leaves it empty.
void free_rgba_picture(RgbaPicture* picture);
