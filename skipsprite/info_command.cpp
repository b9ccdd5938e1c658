// skipsprite info: a sprite's size, rows, runs and pixels, or a sheet's ten slots.
#include "skipsprite/commands.h"

#include <cstdio>
#include <cstring>

#include "common/sprite_format.h"
#include "common/sprite_sheet.h"
#include "skipsprite/command_line.h"
#include "skipsprite/file_bytes.h"

// info SPRITE: one fact a line.
static int info_sprite(const char* name) {
  FileBytes file;
  if (!read_input(name, &file)) return EXIT_REFUSED;
  // The sprite as the format holds it, and as the demo's limits take it.
  const SpriteWalk fields = walk_sprite_fields(file.bytes, file.size);
  const SpriteWalk walk = walk_sprite(file.bytes, file.size);
  std::printf("size: %d bytes\n", file.size);
  std::printf("rows: %d\n", fields.rows);
  std::printf("widest extent: %d pixels\n", fields.widest);
  std::printf("runs: %d\n", fields.runs);
  std::printf("opaque pixels: %d\n", fields.opaque_pixels);
  if (fields.ending != WALK_COMPLETE)
    std::printf("size rule: cut short: the file ends inside the field at byte %d\n", fields.end);
  else if (fields.end == file.size)
    std::printf("size rule: 2 + rows + 4 x runs + opaque pixels = %d bytes: complete\n", fields.end);
  else
    std::printf("size rule: 2 + rows + 4 x runs + opaque pixels = %d bytes: ends early at byte %d, %d trailing bytes\n",
                fields.end, fields.end, file.size - fields.end);
  if (walk.ending == WALK_COMPLETE)
    std::printf("demo: can draw it\n");
  else
    std::printf("demo: cannot draw it: %s (at byte %d)\n", walk_reason(walk.ending), walk.end);
  // The verdict a script checks by the status: the file is one whole sprite, no more and no less.
  char problem[128] = "";
  if (fields.ending != WALK_COMPLETE)
    std::snprintf(problem, sizeof problem, "not a complete sprite: the file ends inside it, at byte %d", fields.end);
  else if (fields.end != file.size)
    std::snprintf(problem, sizeof problem, "not a complete sprite: %d %s its end at byte %d",
                  file.size - fields.end, file.size - fields.end == 1 ? "byte follows" : "bytes follow", fields.end);
  free_file_bytes(&file);
  if (problem[0] == '\0') {
    std::printf("verdict: a complete sprite\n");
    return EXIT_DONE;
  }
  std::printf("verdict: %s\n", problem);
  return refuse(name, problem);
}

// info --sheet SHEET: the ten slots and which frames are not complete sprites within them.
static int info_sheet(const char* name) {
  FileBytes file;
  if (!read_input(name, &file)) return EXIT_REFUSED;
  if (file.size > SPRITE_SHEET_SIZE)
    std::printf("sheet: %d bytes; the demo reads the first %d\n", file.size, SPRITE_SHEET_SIZE);
  else
    std::printf("sheet: %d bytes; the demo reads %d\n", file.size, SPRITE_SHEET_SIZE);
  int bad[FRAME_COUNT];
  int bad_count = 0;
  for (int k = 0; k < FRAME_COUNT; ++k) {
    int32_t offset = 0;
    int32_t slot = 0;
    frame_slot(k, &offset, &slot);
    std::printf("frame %d: offset %d, slot %d bytes, ", k, offset, slot);
    if (file.size - offset < slot) {
      std::printf("missing: the file ends at byte %d\n", file.size);
      bad[bad_count++] = k;
      continue;
    }
    const SpriteWalk walk = walk_sprite(file.bytes + offset, slot);
    if (walk.ending != WALK_COMPLETE) {
      std::printf("not a complete sprite: %s\n", walk_reason(walk.ending));
      bad[bad_count++] = k;
      continue;
    }
    std::printf("frame %d bytes, padding %d\n", walk.end, slot - walk.end);
  }
  free_file_bytes(&file);
  if (bad_count == 0) {
    std::printf("incomplete frames: none\n");
    return EXIT_DONE;
  }
  // The list is the verdict; a script learns it from the status, and standard error says it once more.
  char frames[4 * FRAME_COUNT] = "";
  for (int i = 0; i < bad_count; ++i)
    std::snprintf(frames + std::strlen(frames), sizeof frames - std::strlen(frames), " %d", bad[i]);
  std::printf("incomplete frames:%s\n", frames);
  char reason[160];
  std::snprintf(reason, sizeof reason, "not a complete sheet: %s within %s:%s",
                bad_count == 1 ? "1 frame is not a complete sprite" : "frames are not complete sprites",
                bad_count == 1 ? "its slot" : "their slots", frames);
  return refuse(name, reason);
}

// info SPRITE, or info --sheet SHEET.
int run_info(const CommandLine* line) {
  if (line->name_count != 1) return usage_error("info takes one sprite file, or --sheet and one sheet");
  return line->sheet ? info_sheet(line->names[0]) : info_sprite(line->names[0]);
}
