// The demo's three data files: each one's name and size, in the order the demo reads them (the sheet
// first), and the demo's own check of their contents. The build (common/CMakeLists.txt) reads the names
// from this table; print_frame_table exports it.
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

// What the demo's own check of its data found.
enum DataFault : uint8_t {
  DATA_FITS,
  DATA_SHEET_REFUSED,       // check_sheet refused a frame (sheet says which)
  DATA_PALETTE_TOO_BRIGHT,  // a palette byte above DAC_MAX (byte and value say which)
};

struct DataProblem {
  DataFault fault;
  SheetProblem sheet;  // DATA_SHEET_REFUSED: the frame refused
  int32_t byte;        // DATA_PALETTE_TOO_BRIGHT: the first palette byte above DAC_MAX
  uint8_t value;       // and its value
};

// The demo's own check of its data: the sheet (SPRITE_SHEET_SIZE bytes) as check_sheet takes it, then
// every palette byte (PALETTE_SIZE of them) at most DAC_MAX; either may be null, to check the other
// alone. DATA_FITS or the first fault, in problem->fault either way.
DataFault check_demo_data(const uint8_t* sheet, const uint8_t* palette, DataProblem* problem);
