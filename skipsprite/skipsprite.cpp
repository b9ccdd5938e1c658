// skipsprite: the companion program for sprites and the demo's data, one command per job: info, show,
// sheet, palette, background, convert and data, chosen from the table below, which also makes the usage
// text. Exit status 0 when done, 1 when refused (one line on standard error saying why, one a misfit frame
// for data, names showing control bytes as '?') or when the report on standard output is lost, 2 for bad
// usage. Every output is written whole through the shared output writer.
#include <cstdio>
#include <cstring>

#include "common/output_file.h"
#include "common/standard_streams.h"
#include "common/version.h"
#include "skipsprite/command_line.h"
#include "skipsprite/commands.h"

static const Command COMMANDS[] = {
    {"info", run_info, OPTION_SHEET,
     "  info SPRITE                          size, rows, runs and pixels; whether the demo can draw it\n"
     "  info --sheet SHEET                   the demo's ten frame slots in a sprite sheet\n"},
    {"show", run_show, OPTION_SHEET | OPTION_PALETTE | OPTION_SCALE,
     "  show SPRITE OUT.png [--palette FILE] [--scale N]\n"
     "  show --sheet SHEET OUT.png [--palette FILE] [--scale N]\n"
     "                                       the sprite (or the sheet's ten frames side by side) as an RGBA\n"
     "                                       PNG; FILE is a palette.bin or a picture with a palette;\n"
     "                                       without one, index i is grey level i\n"},
    {"sheet", run_sheet, 0,
     "  sheet FRAME0 ... FRAME9 SHEET        the demo's sprite sheet: each frame padded to its slot\n"},
    {"palette", run_palette, OPTION_TRANSPARENT,
     "  palette PICTURE palette.bin [--transparent N]\n"
     "                                       the picture's 256 colours as the demo's 6-bit palette\n"},
    {"background", run_background, 0,
     "  background PICTURE back.bin          a 320 x 200 picture as the demo's background\n"},
    {"convert", run_convert, OPTION_TRANSPARENT,
     "  convert PICTURE OUT.spr [--transparent N]\n"
     "                                       an indexed PNG or 8-bit PCX to a sprite, index N transparent\n"
     "                                       (default: the PNG's see-through entries, else 255)\n"},
    {"data", run_data, OPTION_FIT | OPTION_SHRINK | OPTION_TRANSPARENT_COLOUR,
     "  data [--fit] [--shrink] [--transparent '#RRGGBB'] BACKGROUND FRAME0 ... FRAME9 FOLDER\n"
     "                                       the demo's sprite.bin, back.bin and palette.bin in FOLDER from\n"
     "                                       eleven pictures (PNG, PCX, JPEG, GIF) on one palette; --fit\n"
     "                                       scales a background of another size to cover 320 x 200;\n"
     "                                       --shrink scales all ten frames by the largest whole percent\n"
     "                                       at which every one fits its slot\n"},
};

void print_usage(std::FILE* stream) {
  std::fputs("usage: skipsprite COMMAND ARGUMENTS\n", stream);
  for (const Command& command : COMMANDS) std::fputs(command.usage, stream);
  std::fputs("  --version                            the program's version\n", stream);
}

// skipsprite COMMAND ...; see the usage text. The status to end with.
static int run_command(int argc, char** argv) {
  if (argc < 2) {
    print_usage(stderr);
    return EXIT_USAGE;
  }
  const char* name = argv[1];
  if (std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0 || std::strcmp(name, "help") == 0) {
    print_usage(stdout);
    return EXIT_DONE;
  }
  if (std::strcmp(name, "--version") == 0) {
    std::printf("skipsprite %s\n", PROJECT_VERSION);
    return EXIT_DONE;
  }
  for (const Command& command : COMMANDS) {
    if (std::strcmp(name, command.name) != 0) continue;
    CommandLine line;
    int status = EXIT_USAGE;
    if (!parse_command_line(argc, argv, command.options, &line, &status)) return status;
    return command.run(&line);
  }
  char reason[128];
  std::snprintf(reason, sizeof reason, "%.64s: no such command", name);
  return usage_error(reason);
}

// Entry: the standard streams made safe, the command run, and its report on standard output checked.
int main(int argc, char** argv) {
  if (!open_standard_streams("skipsprite")) return EXIT_REFUSED;
  output_handle_signals();
  return standard_output_finish("skipsprite", run_command(argc, argv));
}
