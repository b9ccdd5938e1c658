// The demo's three data blocks, loaded whole at start-up: the palette, the background and the sprite sheet
// (whose frames and their check live in common/sprite_sheet.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/data_files.h"
#include "demo/span_buffer.h"

// Zero bytes kept readable behind each loaded block: the span buffer's padding rule for span sources.
constexpr int32_t BLOCK_PADDING = SPAN_SOURCE_PADDING;

// Longest file name, folder included, that load_assets_from opens, with its terminating zero.
constexpr size_t ASSET_PATH_CAPACITY = 4096;

// The loaded blocks; each points nowhere before loading and at a filled block after it, followed by
// BLOCK_PADDING zero bytes.
struct DemoAssets {
  uint8_t* palette;       // PALETTE_SIZE bytes
  uint8_t* background;    // BACKGROUND_SIZE bytes
  uint8_t* sprite_sheet;  // SPRITE_SHEET_SIZE bytes
};

extern DemoAssets demo_assets;

// Why loading refused: the data file concerned and what was wrong with it.
struct AssetError {
  const char* file;  // "sprite.bin", "back.bin" or "palette.bin", without a folder
  char reason[96];   // e.g. "cannot open: No such file or directory", "is a folder",
                     // "cannot read: Input/output error", "holds 100 of its 64000 bytes",
                     // "not enough memory for its 64000 bytes"
  bool missing;      // the file does not exist
};

// The three data files' bytes already at hand, each with its length, for load_assets_from_memory.
struct AssetBytes {
  const uint8_t* sprite_sheet;  // as "sprite.bin" holds it
  size_t sprite_sheet_size;
  const uint8_t* background;    // as "back.bin" holds it
  size_t background_size;
  const uint8_t* palette;       // as "palette.bin" holds it
  size_t palette_size;
};

// Reads "sprite.bin", "back.bin" and "palette.bin" from the current folder, by those bare names, in that
// order, into demo_assets. Returns false, with *error filled, when a file cannot be opened, is a folder,
// cannot be read, is shorter than its size, a block cannot be taken from the heap, or check_sheet refuses
// the sheet. Bytes beyond a file's size are ignored. After a failure the blocks loaded before it stay
// (see free_assets).
bool load_assets(AssetError* error);

// load_assets with the three files read from folder (folder + "/" + name); also false when that name
// would not fit in ASSET_PATH_CAPACITY.
bool load_assets_from(const char* folder, AssetError* error);

// load_assets with the files' bytes given in memory: each block is filled from its bytes as from a file
// of that length, with the same checks, results and reasons.
bool load_assets_from_memory(const AssetBytes* files, AssetError* error);

// Gives back the blocks taken by loading, whatever it managed to load, and leaves demo_assets pointing nowhere.
void free_assets();
