// The demo's three data files: each one's name and size, in the order the demo reads them (the sheet
// first). The build (common/CMakeLists.txt) reads the names from this table; print_frame_table exports it.
#pragma once

#include <cstdint>

#include "common/palette.h"
#include "common/screen.h"
#include "common/sprite_sheet.h"

constexpr int32_t BACKGROUND_SIZE = SCREEN_BYTES;  // "back.bin": 200 rows of 320 colour indices, top row first

// Each file by its place in DATA_FILES.
enum DataFile : uint8_t { DATA_SHEET, DATA_BACKGROUND, DATA_PALETTE, DATA_FILE_COUNT };

// A data file: its name, without a folder, and the bytes it holds.
struct DataFileEntry {
  const char* name;
  int32_t size;
};

constexpr DataFileEntry DATA_FILES[DATA_FILE_COUNT] = {
    {"sprite.bin", SPRITE_SHEET_SIZE},
    {"back.bin", BACKGROUND_SIZE},
    {"palette.bin", PALETTE_SIZE},
};
