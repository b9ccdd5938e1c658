// skipsprite's commands: the table of name, run function, options and usage lines that the dispatch and
// the usage text are made from, and each command's run function (one file per command).
#pragma once

#include "skipsprite/command_line.h"

// A command: what runs it, the options its command line may hold (OPTION_ bits) and its lines of the
// usage text, each starting with two spaces and ending with a line end.
struct Command {
  const char* name;
  int (*run)(const CommandLine* line);  // given the parsed line; the status to end with
  int options;
  const char* usage;
};

// Each command's run function: the names checked, the work done, every refusal reported.
int run_info(const CommandLine* line);        // info_command.cpp
int run_show(const CommandLine* line);        // show_command.cpp
int run_sheet(const CommandLine* line);       // sheet_command.cpp
int run_palette(const CommandLine* line);     // picture_commands.cpp
int run_background(const CommandLine* line);  // picture_commands.cpp
int run_convert(const CommandLine* line);     // picture_commands.cpp
int run_data(const CommandLine* line);        // data_command.cpp
