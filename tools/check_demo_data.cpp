// check_demo_data: checks a finished data folder: frame0.spr to frame9.spr each a complete sprite within
// the drawing limits and no larger than its slot, sprite.bin exactly those frames at their offsets, each
// padded with zero bytes to its slot's end, back.bin and palette.bin of their sizes, and the sheet and
// the palette accepted by the demo's own check (check_demo_data in common/data_files.h).
#include <cstdio>
#include <cstring>
#include <string>

#include "common/data_files.h"
#include "common/sheet_assembly.h"
#include "common/sprite_format.h"
#include "common/sprite_sheet.h"
#include "demo/assets.h"

namespace {

constexpr int32_t READ_CAPACITY = BACKGROUND_SIZE + 1;  // the largest file read, and one byte to see a longer one

uint8_t file_bytes[READ_CAPACITY];
uint8_t sheet[SPRITE_SHEET_SIZE];
int32_t failures = 0;

// Reads up to READ_CAPACITY bytes of path into file_bytes; returns the count, or -1 if it cannot be opened.
int32_t read_file(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  const size_t count = std::fread(file_bytes, 1, READ_CAPACITY, file);
  std::fclose(file);
  return static_cast<int32_t>(count);
}

// Reports one failure on standard error.
void fail(const std::string& path, const std::string& what) {
  std::fprintf(stderr, "check_demo_data: %s: %s\n", path.c_str(), what.c_str());
  ++failures;
}

// What is wrong with a sprite of size bytes as one converted frame, or "" when nothing is: it must walk
// complete within the demo's limits, end on its last byte and hold no empty run and no stored
// transparent pixel, as the converter writes it.
std::string sprite_fault(const SpriteWalk& walk, int32_t size) {
  switch (walk.ending) {
    case WALK_CUT_SHORT: return "runs past the end of its file";
    case WALK_TOO_MANY_ROWS: return "has more than " + std::to_string(SPRITE_WALK_LIMIT) + " rows";
    case WALK_RUN_TOO_FAR:
      return "has a run beyond column " + std::to_string(SPRITE_WALK_LIMIT) + " or longer than " +
             std::to_string(SPRITE_WALK_LIMIT) + " pixels";
    case WALK_COMPLETE: break;
  }
  if (walk.empty_runs != 0) return "has a run without pixels";
  if (walk.transparent_pixels != 0) return "has a transparent pixel inside a run";
  if (walk.end != size) return "ends before the end of its file";
  return "";
}

// Checks frame k's converted sprite and keeps it at its offset in sheet, which is zero elsewhere.
void check_frame_file(const std::string& folder, int32_t frame) {
  const std::string path = folder + "/frame" + std::to_string(frame) + ".spr";
  const int32_t size = read_file(path);
  if (size < 0) return fail(path, "cannot be opened");
  FrameProblem problem;
  if (check_frame(frame, file_bytes, size, &problem) == FRAME_TOO_BIG)
    return fail(path, std::to_string(size) + " bytes, " + std::to_string(problem.excess) +
                          " more than its slot in " + std::string(DATA_FILES[DATA_SHEET].name) + " holds (" + std::to_string(problem.slot) + " at offset " +
                          std::to_string(FRAME_OFFSETS[frame]) + ")");
  const std::string fault = sprite_fault(problem.walk, size);
  if (!fault.empty()) return fail(path, "the sprite " + fault);
  std::memcpy(frame_sprite(sheet, frame), file_bytes, static_cast<size_t>(size));
}

// Checks that path holds exactly expected bytes; false (reported) otherwise.
bool check_size(const std::string& path, int32_t expected) {
  const int32_t size = read_file(path);
  if (size < 0) {
    fail(path, "cannot be opened");
    return false;
  }
  if (size != expected) {
    fail(path, (size > expected ? std::string("more than ") : std::to_string(size) + " bytes, not ") +
                   std::to_string(expected) + (size > expected ? " bytes" : ""));
    return false;
  }
  return true;
}

}  // namespace

// Entry: check_demo_data <data-folder>; status 0 when everything holds, 1 after reporting every failure, 2 on bad usage.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: check_demo_data <data-folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  for (int32_t frame = 0; frame < FRAME_COUNT; ++frame) check_frame_file(folder, frame);

  const std::string sheet_path = folder + "/" + DATA_FILES[DATA_SHEET].name;
  if (check_size(sheet_path, DATA_FILES[DATA_SHEET].size) && failures == 0 &&
      std::memcmp(file_bytes, sheet, SPRITE_SHEET_SIZE) != 0)
    fail(sheet_path, "differs from frame0.spr to frame9.spr, each at its offset padded with zeros to its slot");
  DataProblem problem;
  if (failures == 0 && check_demo_data(file_bytes, nullptr, &problem) != DATA_FITS)
    fail(sheet_path, "frame " + std::to_string(problem.sheet.frame) + " is not a sprite that fits its " +
                         std::to_string(problem.sheet.size) + " bytes");

  check_size(folder + "/" + DATA_FILES[DATA_BACKGROUND].name, DATA_FILES[DATA_BACKGROUND].size);

  const std::string palette_path = folder + "/" + DATA_FILES[DATA_PALETTE].name;
  if (check_size(palette_path, DATA_FILES[DATA_PALETTE].size) &&
      check_demo_data(nullptr, file_bytes, &problem) != DATA_FITS)
    fail(palette_path, "byte " + std::to_string(problem.byte) + " is " + std::to_string(problem.value) + ", above " +
                           std::to_string(DAC_MAX));
  return failures == 0 ? 0 : 1;
}
