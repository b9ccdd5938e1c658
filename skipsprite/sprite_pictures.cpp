// Sprites as pictures (see sprite_pictures.h).
#include "skipsprite/sprite_pictures.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/sprite_format.h"
#include "common/sprite_sheet.h"

// Nothing is clipped here: the caller must provide room for walk->widest columns and walk->rows
// rows from pixels on. With a pitch of 100, a run at row 2, column 5 is copied to offset 205.
void draw_sprite_pixels(const uint8_t* bytes, const SpriteWalk* walk, uint8_t* pixels, uint32_t pitch) {
  SpriteReader reader = start_sprite_reader(bytes, walk->end, INT32_MAX);
  ReadRun run;
  while (next_sprite_run(&reader, &run))
    std::memcpy(pixels + static_cast<uint64_t>(run.row) * pitch + run.column, run.pixels, static_cast<size_t>(run.length));
}

// A picture of width x height filled with TRANSPARENT_INDEX; pixels null when there is no memory for it.
static IndexedImage clear_picture(uint32_t width, uint32_t height) {
  // A side of 0 becomes 1, so an empty sprite gives one transparent pixel; malloc of 0 bytes may
  // return null, which callers take for a lack of memory.
  IndexedImage picture = {width < 1 ? 1 : width, height < 1 ? 1 : height, nullptr};
  const size_t count = static_cast<size_t>(picture.width) * picture.height;
  picture.pixels = static_cast<uint8_t*>(std::malloc(count));
  if (picture.pixels != nullptr) std::memset(picture.pixels, TRANSPARENT_INDEX, count);
  return picture;
}

// The walk must be complete, as it sizes the block that is then drawn into unchecked. The caller
// frees the pixels.
IndexedImage sprite_picture(const uint8_t* bytes, const SpriteWalk* walk) {
  IndexedImage picture = clear_picture(static_cast<uint32_t>(walk->widest), static_cast<uint32_t>(walk->rows));
  if (picture.pixels != nullptr) draw_sprite_pixels(bytes, walk, picture.pixels, picture.width);
  return picture;
}

IndexedImage sheet_picture(const uint8_t* sheet) {
  SpriteWalk walks[FRAME_COUNT];
  uint32_t cell_width = 1;
  uint32_t height = 1;
  for (int k = 0; k < FRAME_COUNT; ++k) {
    // The bound is the sheet's end and not the slot's; the walks are kept because the cell size
    // must be known before any frame is drawn.
    walks[k] = walk_sprite_fields(frame_sprite(sheet, k), SPRITE_SHEET_SIZE - FRAME_OFFSETS[k]);
    if (static_cast<uint32_t>(walks[k].widest) > cell_width) cell_width = static_cast<uint32_t>(walks[k].widest);
    if (static_cast<uint32_t>(walks[k].rows) > height) height = static_cast<uint32_t>(walks[k].rows);
  }
  // If the widest frame has 40 columns, the picture is 400 wide and frame 3 starts at column 120;
  // the pitch is the whole picture's width, not the cell's.
  IndexedImage picture = clear_picture(cell_width * FRAME_COUNT, height);
  if (picture.pixels != nullptr)
    for (int k = 0; k < FRAME_COUNT; ++k)
      draw_sprite_pixels(frame_sprite(sheet, k), &walks[k], picture.pixels + k * cell_width, picture.width);
  return picture;
}

void expand_to_rgba(const IndexedImage* picture, uint32_t scale, const Palette* palette, uint8_t* out) {
  const uint64_t width = static_cast<uint64_t>(picture->width) * scale;
  const uint64_t height = static_cast<uint64_t>(picture->height) * scale;
  for (uint64_t y = 0; y < height; ++y)
    for (uint64_t x = 0; x < width; ++x) {
      // Integer division repeats each pixel scale times both ways: at scale 3, columns 6, 7 and 8
      // all read source column 2.
      const uint8_t index = picture->pixels[(y / scale) * picture->width + x / scale];
      uint8_t* pixel = out + 4 * (y * width + x);
      const bool clear = index == TRANSPARENT_INDEX;
      for (int c = 0; c < 3; ++c) pixel[c] = clear ? 0 : palette->rgb[index][c];
      pixel[3] = clear ? 0 : 255;
    }
}

uint8_t exchanged_index(const bool see_through[PALETTE_ENTRIES]) {
  if (see_through[TRANSPARENT_INDEX]) return TRANSPARENT_INDEX;
  // Counting upwards finds the lowest marked index.
  for (int i = 0; i < TRANSPARENT_INDEX; ++i)
    if (see_through[i]) return static_cast<uint8_t>(i);
  return TRANSPARENT_INDEX;
}

void make_indices_transparent(uint8_t* pixels, uint32_t count, const bool see_through[PALETTE_ENTRIES]) {
  // Each index's new value, so that every pixel is looked up once.
  uint8_t becomes[PALETTE_ENTRIES];
  for (int i = 0; i < PALETTE_ENTRIES; ++i) becomes[i] = see_through[i] ? TRANSPARENT_INDEX : static_cast<uint8_t>(i);
  // This replaces what the loop stored for TRANSPARENT_INDEX, so it must follow it. With 3 and 7
  // marked, both become TRANSPARENT_INDEX and the pixels that had TRANSPARENT_INDEX become 3.
  becomes[TRANSPARENT_INDEX] = exchanged_index(see_through);
  for (uint32_t i = 0; i < count; ++i) pixels[i] = becomes[pixels[i]];
}
