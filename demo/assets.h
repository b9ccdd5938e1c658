// The demo's three data blocks, loaded whole at start-up: the palette, the background and the sprite sheet,
// and where each animation frame lies in the sheet.
#pragma once

#include <cstdint>

constexpr int32_t PALETTE_SIZE = 768;          // "palette.bin": 256 entries of red, green, blue, 0 to 63 each
constexpr int32_t BACKGROUND_SIZE = 64000;     // "back.bin": 200 rows of 320 colour indices, top row first
constexpr int32_t SPRITE_SHEET_SIZE = 13387;   // "sprite.bin": the ten frames, one sprite each, end to end

// Zero bytes kept readable behind each loaded block, so that a fixed-size copy of a short span near a
// block's end never reads outside it.
constexpr int32_t BLOCK_PADDING = 32;

constexpr int FRAME_COUNT = 10;  // animation frames in the sheet

// Byte offset of each frame's sprite in the sheet; frame k runs up to the next offset, the last to the end.
constexpr uint16_t FRAME_OFFSETS[FRAME_COUNT] = {
    0x0000, 0x0593, 0x0A81, 0x0F3B, 0x149D, 0x1A63, 0x1FF0, 0x24D2, 0x296E, 0x2EA4,
};

// The loaded blocks; each points nowhere before load_assets and at a filled block after it, followed by
// BLOCK_PADDING zero bytes.
struct DemoAssets {
  uint8_t* palette;       // PALETTE_SIZE bytes
  uint8_t* background;    // BACKGROUND_SIZE bytes
  uint8_t* sprite_sheet;  // SPRITE_SHEET_SIZE bytes
};

extern DemoAssets demo_assets;

// Why load_assets refused: the data file concerned and what was wrong with it.
struct AssetError {
  const char* file;  // "sprite.bin", "back.bin" or "palette.bin"
  char reason[96];   // e.g. "cannot open", "holds 100 of its 64000 bytes"
};

// Reads "sprite.bin", "back.bin" and "palette.bin" from the current folder, in that order, into demo_assets.
// Returns false, with *error filled, when a file cannot be opened, is shorter than its size, a block cannot be
// taken from the heap, or a frame of the sheet is not a complete sprite that draw_sprite can walk within its slot.
// Bytes beyond a file's size are ignored.
bool load_assets(AssetError* error);
