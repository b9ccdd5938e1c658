// The demo's three data files made from an artist's pictures: the see-through colour named on the
// command line, the ten frames laid into the sheet with every misfit found, and the three files written into a folder together, whole or not at all.
#pragma once

#include <cstdint>

#include "common/data_files.h"
#include "common/output_file.h"
#include "common/palette.h"
#include "common/sheet_assembly.h"
#include "common/screen.h"
#include "common/sprite_sheet.h"
#include "converter/pcx_reader.h"
#include "skipsprite/shared_palette.h"

// The demo's data as the three files hold it, each written whole into the folder.
struct DemoData {
  uint8_t sheet[SPRITE_SHEET_SIZE];  // sprite.bin
  uint8_t back[BACKGROUND_SIZE];     // back.bin
  uint8_t palette[PALETTE_SIZE];     // palette.bin
};

// Reads "#RRGGBB" (hexadecimal digits of either case) into *colour; false when text is not that.
bool parse_colour_text(const char* text, SeeThroughColour* colour);

// Whether a frame of width x height pixels is one the demo draws: at most SPRITE_WALK_LIMIT each way.
inline bool frame_size_drawn(uint32_t width, uint32_t height) {
  return width <= SPRITE_WALK_LIMIT && height <= SPRITE_WALK_LIMIT;
}

// Encodes each frame (indices, TRANSPARENT_INDEX see-through; each at most SPRITE_WALK_LIMIT each way)
// and lays the ten into `sheet` (SPRITE_SHEET_SIZE bytes). Returns the number of frames that do not fit
// their slots (FRAME_TOO_BIG), each in problems[] in frame order, the sheet untouched unless that number
// is 0; -1 when no memory can be had for a sprite.
int lay_frames(const IndexedImage frames[FRAME_COUNT], uint8_t* sheet, FrameProblem problems[FRAME_COUNT]);

// What stopped the data being written: the folder, or the file named.
struct DataWriteFailure {
  bool folder;                        // the folder could not be made, or is no folder
  int error;                          // for the folder: the system's error number
  bool parent_refused;                // the folder that was to hold it refused it (not writable, or read-only)
  char parent[OUTPUT_PATH_CAPACITY];  // that folder: the part of the name before its last '/', or the
                                      // current folder's path
  OutputFile output;                  // for a file: its output, with what failed and why
  char name[OUTPUT_PATH_CAPACITY];    // the file's name within the folder, or the folder's
};

// Writes the three files into `folder`, making it (one level) when it does not exist. All three are
// opened and written first and only then put in place; true when all are, false with what failed in
// *failure, the files that were there left as they were and a folder made here removed again.
bool write_demo_data(const char* folder, const DemoData* data, DataWriteFailure* failure);
