// skipsprite's command line and messages: the words after the command split into names and options, and
// the one-line refusals and outputs every command reports through. Exit status 0 when done, 1 when refused
// (one line on standard error saying why, names showing control bytes as '?'), 2 for bad usage.
#pragma once

#include <cstdint>
#include <cstdio>

#include "common/output_file.h"
#include "common/sprite_format.h"
#include "common/sprite_sheet.h"
#include "skipsprite/file_bytes.h"
#include "skipsprite/indexed_pictures.h"
#include "skipsprite/shared_palette.h"

constexpr int EXIT_DONE = 0;
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int MAX_SCALE = 64;  // largest --scale

// The options a command takes, as bits of a mask.
constexpr int OPTION_SHEET = 1;
constexpr int OPTION_PALETTE = 2;
constexpr int OPTION_SCALE = 4;
constexpr int OPTION_TRANSPARENT = 8;
constexpr int OPTION_FIT = 16;
constexpr int OPTION_TRANSPARENT_COLOUR = 32;
constexpr int OPTION_SHRINK = 64;

// The words of a command line after the command: up to MAX_POSITIONAL names and the options it takes.
constexpr int MAX_POSITIONAL = FRAME_COUNT + 2;  // data's background, ten frames and folder
struct CommandLine {
  const char* names[MAX_POSITIONAL];
  int name_count;
  bool sheet;              // --sheet
  const char* palette;     // --palette FILE, or null
  long scale;              // --scale N, 1 when not given
  long transparent;        // --transparent N, -1 when not given
  bool fit;                // --fit
  bool shrink;             // --shrink
  SeeThroughColour see_through;  // --transparent '#RRGGBB'
};

// Splits argv[2...] into names and the options allowed (a mask of the OPTION_ bits); false after printing
// the usage error, with its status in *status.
bool parse_command_line(int argc, char** argv, int allowed, CommandLine* line, int* status);

// Writes the usage text, made from the command table, to stream.
void print_usage(std::FILE* stream);

// Prints a bad command line's reason and the usage text; returns the usage status.
int usage_error(const char* reason);

// Prints the one-line reason for refusing the named file; returns the refusal status.
int refuse(const char* name, const char* reason);

// Reads the named input whole; false after printing why it cannot be.
bool read_input(const char* name, FileBytes* file);

// Prints why an output failed; returns the refusal status.
int refuse_output(const char* name, const OutputFile* output);

// Writes size bytes into the output opened as name, and commits it; the status to end with.
int finish_output(OutputFile* output, const char* name, const uint8_t* bytes, uint32_t size);

// Writes size bytes as the whole output name; the status to end with.
int write_output(const char* name, const uint8_t* bytes, uint32_t size);

// Reads the named picture; false after printing why it cannot be.
bool read_picture(const char* name, IndexedPicture* picture);

// Why walking a sprite stopped, for the demo's limits.
const char* walk_reason(SpriteWalkEnd ending);
