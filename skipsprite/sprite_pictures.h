// Sprites as pictures: a complete sprite (or the demo's sheet of ten), walked with its full 16-bit fields,
// drawn into a picture of colour indices, and the colour index that a picture makes transparent.
#pragma once

#include <cstdint>

#include "common/indexed_image.h"
#include "common/sprite_format.h"
#include "skipsprite/palettes.h"

// Draws a complete sprite (walked by walk_sprite_fields) with its top left corner at pixels, in a picture of
// indices pitch pixels wide, rows top first; only the stored pixels are written, the rest keep their value.
void draw_sprite_pixels(const uint8_t* bytes, const SpriteWalk* walk, uint8_t* pixels, uint32_t pitch);

// A complete sprite drawn into a picture of walk.widest x walk.rows (at least 1 x 1), TRANSPARENT_INDEX
// where it stores no pixel; pixels is null when the block cannot be had.
IndexedImage sprite_picture(const uint8_t* bytes, const SpriteWalk* walk);

// The ten frames of a sheet that check_sheet accepts, side by side from frame 0, each in a cell as wide as
// the widest frame and as tall as the tallest, from the cell's top left corner.
IndexedImage sheet_picture(const uint8_t* sheet);

// The picture's width * scale x height * scale RGBA pixels (4 bytes each) under palette, TRANSPARENT_INDEX
// fully transparent black, into out.
void expand_to_rgba(const IndexedImage* picture, uint32_t scale, const Palette* palette, uint8_t* out);

// The index that changes places with TRANSPARENT_INDEX when the indices marked in see_through[] become
// transparent: the lowest marked one, or TRANSPARENT_INDEX itself when it is marked (or none is). Its
// palette entry and TRANSPARENT_INDEX's are swapped to keep every opaque pixel's colour.
uint8_t exchanged_index(const bool see_through[PALETTE_ENTRIES]);

// Makes the indices marked in see_through[] transparent in count pixels: each becomes TRANSPARENT_INDEX,
// and when TRANSPARENT_INDEX is not marked its pixels take exchanged_index's place, so that they keep their
// colour under the swapped palette.
void make_indices_transparent(uint8_t* pixels, uint32_t count, const bool see_through[PALETTE_ENTRIES]);
