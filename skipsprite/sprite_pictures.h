// Sprites as pictures: a sprite's measurements read with its full 16-bit fields, a complete sprite (or the
// demo's sheet of ten) drawn into a picture of colour indices, and a picture encoded into a sprite with the
// shared row encoder.
#pragma once

#include <cstdint>

#include "skipsprite/palettes.h"

// What reading some bytes as a sprite found, with no limit but the bytes themselves.
struct SpriteMeasure {
  bool complete;      // every row lies within the bytes
  int32_t end;        // complete: the sprite's size; otherwise the offset of the field that the bytes end inside
  uint32_t rows;      // row_count (0 when the bytes hold less than it)
  uint32_t width;     // widest extent: the rightmost column a run reaches, over every row read
  uint32_t runs;      // runs read
  uint32_t opaque;    // pixels stored in the runs read
};

// Reads size bytes as a sprite, up to the end of its last row or the first field that the bytes end inside.
SpriteMeasure measure_sprite(const uint8_t* bytes, int32_t size);

// Draws a complete sprite (measured by measure_sprite) with its top left corner at pixels, in a picture of
// indices pitch pixels wide, rows top first; only the stored pixels are written, the rest keep their value.
void draw_sprite_pixels(const uint8_t* bytes, const SpriteMeasure* measure, uint8_t* pixels, uint32_t pitch);

// A picture of colour indices in a heap block that belongs to the caller (std::free), rows top first; pixels
// is null when the block cannot be had.
struct SpritePicture {
  uint32_t width;
  uint32_t height;
  uint8_t* pixels;
};

// A complete sprite drawn into a picture of measure.width x measure.rows (at least 1 x 1), TRANSPARENT_INDEX
// where it stores no pixel.
SpritePicture sprite_picture(const uint8_t* bytes, const SpriteMeasure* measure);

// The ten frames of a sheet that check_sheet accepts, side by side from frame 0, each in a cell as wide as
// the widest frame and as tall as the tallest, from the cell's top left corner.
SpritePicture sheet_picture(const uint8_t* sheet);

// The picture's width * scale x height * scale RGBA pixels (4 bytes each) under palette, TRANSPARENT_INDEX
// fully transparent black, into out.
void expand_to_rgba(const SpritePicture* picture, uint32_t scale, const Palette* palette, uint8_t* out);

// Bytes encode_sprite may write for a picture of width x height.
uint64_t sprite_capacity(uint16_t width, uint32_t height);

// Encodes a picture (rows end to end, every row within MAX_ROW_RUNS runs: see find_overfull_row) into out,
// with room for sprite_capacity bytes. Returns the sprite's size.
uint32_t encode_sprite(const uint8_t* pixels, uint16_t width, uint16_t height, uint8_t* out);

// Makes index transparent in count pixels: it and TRANSPARENT_INDEX change places, so that the pixels of
// index become TRANSPARENT_INDEX and those of TRANSPARENT_INDEX keep their colour under index.
void make_index_transparent(uint8_t* pixels, uint32_t count, uint8_t index);
