// print_frame_table: writes the demo's data files and the sprite sheet's frame table as JSON, for the
// scripts and pages that read them:
//   {"data_files": [{"name": "sprite.bin", "size": 13387}, ...], "frame_count": 10,
//    "sheet_size": 13387, "frame_offsets": [0, ...]}
// Usage: print_frame_table <output-file>; status 0 when written, 1 when the file cannot be written, 2 on bad usage.
#include <cstdio>

#include "common/data_files.h"
#include "common/sprite_sheet.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: print_frame_table <output-file>\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::fprintf(stderr, "print_frame_table: %s: cannot create\n", argv[1]);
    return 1;
  }
  std::fprintf(out, "{\"data_files\": [");
  for (int file = 0; file < DATA_FILE_COUNT; ++file)
    std::fprintf(out, "%s{\"name\": \"%s\", \"size\": %d}", file == 0 ? "" : ", ", DATA_FILES[file].name,
                 static_cast<int>(DATA_FILES[file].size));
  std::fprintf(out, "], \"frame_count\": %d, \"sheet_size\": %d, \"frame_offsets\": [", FRAME_COUNT,
               static_cast<int>(SPRITE_SHEET_SIZE));
  for (int k = 0; k < FRAME_COUNT; ++k) std::fprintf(out, "%s%d", k == 0 ? "" : ", ", FRAME_OFFSETS[k]);
  std::fprintf(out, "]}\n");
  if (std::fclose(out) != 0) {
    std::fprintf(stderr, "print_frame_table: %s: cannot write\n", argv[1]);
    return 1;
  }
  return 0;
}
