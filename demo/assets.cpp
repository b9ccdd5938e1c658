// Loads the demo's three data files whole, each into a heap block that lives until the program ends.
#include "demo/assets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/draw.h"

DemoAssets demo_assets = {nullptr, nullptr, nullptr};

// Opens `file`, takes a block of `size` bytes and BLOCK_PADDING more, and fills it with the file's first
// `size` bytes in one read and the padding with zeros.
static uint8_t* load_block(const char* file, int32_t size, AssetError* error) {
  error->file = file;
  FILE* stream = std::fopen(file, "rb");
  if (stream == nullptr) {
    std::snprintf(error->reason, sizeof error->reason, "cannot open");
    return nullptr;
  }
  uint8_t* block = static_cast<uint8_t*>(std::malloc(size + BLOCK_PADDING));
  if (block == nullptr) {
    std::fclose(stream);
    std::snprintf(error->reason, sizeof error->reason, "no memory for its %d bytes", static_cast<int>(size));
    return nullptr;
  }
  size_t got = std::fread(block, 1, size, stream);
  std::fclose(stream);
  if (got != static_cast<size_t>(size)) {
    std::free(block);
    std::snprintf(error->reason, sizeof error->reason, "holds %zu of its %d bytes", got, static_cast<int>(size));
    return nullptr;
  }
  std::memset(block + size, 0, BLOCK_PADDING);
  return block;
}

// Answers whether every frame of the sheet is a sprite that draw_sprite walks entirely within its own slot.
static bool check_frames(const uint8_t* sheet, AssetError* error) {
  for (int k = 0; k < FRAME_COUNT; k++) {
    int32_t end = k + 1 < FRAME_COUNT ? FRAME_OFFSETS[k + 1] : SPRITE_SHEET_SIZE;
    int32_t slot = end - FRAME_OFFSETS[k];
    if (!sprite_fits_walk(sheet + FRAME_OFFSETS[k], slot)) {
      std::snprintf(error->reason, sizeof error->reason, "frame %d is not a sprite that fits its %d bytes", k,
                    static_cast<int>(slot));
      return false;
    }
  }
  return true;
}

bool load_assets(AssetError* error) {
  demo_assets.sprite_sheet = load_block("sprite.bin", SPRITE_SHEET_SIZE, error);
  if (demo_assets.sprite_sheet == nullptr || !check_frames(demo_assets.sprite_sheet, error)) return false;
  demo_assets.background = load_block("back.bin", BACKGROUND_SIZE, error);
  if (demo_assets.background == nullptr) return false;
  demo_assets.palette = load_block("palette.bin", PALETTE_SIZE, error);
  return demo_assets.palette != nullptr;
}
