// skipsprite sheet: the ten frame files laid into the demo's sprite sheet, each padded to its slot.
#include "skipsprite/commands.h"

#include <sys/stat.h>

#include <cstdio>

#include "common/output_file.h"
#include "common/sheet_assembly.h"
#include "common/sprite_format.h"
#include "common/sprite_sheet.h"
#include "skipsprite/command_line.h"
#include "skipsprite/file_bytes.h"

// Whether the regular file at path holds one sprite and is no sheet: its bytes walk as exactly one
// complete sprite and its size is not a sheet's. Such a file named as the sheet to write is most likely a
// frame too many (a glob over the frames that also took their neighbour), so it is never replaced.
static bool is_lone_sprite(const char* path, int32_t* size) {
  struct stat status;
  if (stat(path, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size == SPRITE_SHEET_SIZE ||
      status.st_size > MAX_INPUT_BYTES)
    return false;
  FileBytes file = read_file_bytes(path);
  if (file.failure != FILE_OK) return false;
  const SpriteWalk walk = walk_sprite_fields(file.bytes, file.size);
  const bool lone = walk.ending == WALK_COMPLETE && walk.end == file.size;
  *size = file.size;
  free_file_bytes(&file);
  return lone;
}

// Writes the sheet as the output name, unless that replaces a lone sprite; the status to end with. A name
// written in place (a descriptor, a device) replaces no file and is not looked at.
static int write_sheet(const char* name, const uint8_t* sheet_bytes) {
  OutputFile output;
  if (!output_open(&output, name)) return refuse_output(name, &output);
  int32_t sprite_size = 0;
  if (output.replaces && is_lone_sprite(output.target, &sprite_size)) {
    output_abandon(&output);
    char reason[256];
    std::snprintf(reason, sizeof reason,
                  "is a sprite of %d bytes, not a sheet, and is not replaced by one; remove it first, or name "
                  "another file for the sheet", sprite_size);
    return refuse(name, reason);
  }
  return finish_output(&output, name, sheet_bytes, SPRITE_SHEET_SIZE);
}

constexpr int FRAME_REASON_CAPACITY = 192;  // bytes of why a frame does not go into the sheet

// Why a frame does not go into the sheet, as one line, into reason.
static void describe_frame_problem(const FrameProblem* problem, char reason[FRAME_REASON_CAPACITY]) {
  if (problem->fault == FRAME_NOT_A_SPRITE)
    std::snprintf(reason, FRAME_REASON_CAPACITY, "not a sprite the demo can draw: %s (at byte %d)",
                  walk_reason(problem->walk.ending), problem->walk.end);
  else if (problem->fault == FRAME_TRAILING_BYTES)
    std::snprintf(reason, FRAME_REASON_CAPACITY, "%d %s after the sprite's end at byte %d",
                  problem->size - problem->walk.end, problem->size - problem->walk.end == 1 ? "byte" : "bytes",
                  problem->walk.end);
  else
    std::snprintf(reason, FRAME_REASON_CAPACITY, "%d bytes, %d %s too many for frame %d's %d-byte slot",
                  problem->size, problem->excess, problem->excess == 1 ? "byte" : "bytes", problem->frame,
                  problem->slot);
}

// sheet FRAME0 ... FRAME9 SHEET.
int run_sheet(const CommandLine* line) {
  if (line->name_count != FRAME_COUNT + 1) return usage_error("sheet takes ten frame files and the sheet to write");
  FileBytes files[FRAME_COUNT];
  const uint8_t* frames[FRAME_COUNT];
  int32_t sizes[FRAME_COUNT];
  int read = 0;
  for (; read < FRAME_COUNT; ++read) {
    if (!read_input(line->names[read], &files[read])) break;
    frames[read] = files[read].bytes;
    sizes[read] = files[read].size;
  }
  static uint8_t sheet_bytes[SPRITE_SHEET_SIZE];
  int status = EXIT_REFUSED;
  if (read == FRAME_COUNT) {
    // Every frame that does not fit is named, one line each, so that one run shows all there is to mend.
    FrameProblem problems[FRAME_COUNT];
    const int misfits = assemble_sheet(frames, sizes, sheet_bytes, problems);
    for (int i = 0; i < misfits; ++i) {
      char reason[FRAME_REASON_CAPACITY];
      describe_frame_problem(&problems[i], reason);
      refuse(line->names[problems[i].frame], reason);
    }
    if (misfits == 0) status = write_sheet(line->names[FRAME_COUNT], sheet_bytes);
  }
  for (int k = 0; k < read; ++k) free_file_bytes(&files[k]);
  return status;
}
