// What the C library's parts share inside it: DOS calls with their errors as errno, names passed to DOS,
// the files a break removes before the program ends, and the last steps of every end.
#pragma once

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#include "dos/machine.h"

constexpr uint32_t DOS_NAME_CAPACITY = PATH_MAX;  // bytes of a name DOS takes, its end included
constexpr int BREAK_STATUS = 130;            // the status after Ctrl-C or Ctrl-Break, as a shell shows SIGINT's
constexpr int MAX_BREAK_REMOVALS = 4;        // files a break removes, at once

// Runs int 21h. True when DOS succeeded; false with errno set from DOS's error code otherwise. After the
// call, a Ctrl-C or Ctrl-Break pressed during it ends the program when break_removals is armed.
bool dos_call(RealRegisters* registers);

// The errno value for a DOS error code (int 21h's AX with the carry flag set).
int errno_from_dos(uint16_t code);

// Puts `name` into the transfer buffer at byte `at` (0 or DOS_NAME_CAPACITY), its '/' as '\', and
// returns its real-mode offset there; false with ENAMETOOLONG, ENOENT (an empty name) or ENOTDOSNAME
// (a name DOS would change, see dos_name_fits).
bool dos_name(const char* name, uint32_t at, uint16_t* offset);

// The files to remove when a break ends the program: the output writer's temporary files.
struct BreakRemovals {
  bool armed;  // a break ends the program (the programs that write outputs ask for it)
  bool live[MAX_BREAK_REMOVALS];
  char path[MAX_BREAK_REMOVALS][DOS_NAME_CAPACITY];
};
extern BreakRemovals break_removals;

// Closes the file streams and removes the live temporary files of break_removals (closed first: DOS
// would write a removed file's entry back when it is closed), for every way out that does not finish
// them: a break, abort, a CPU fault.
void remove_temporaries();

// Closes every stream opened by name, so that its file may be removed.
void close_file_streams();

// Writes out what every stream holds (the last step before the program ends).
void flush_all_streams();

// Gives back the extended memory the program holds; the last step before dos_exit, on every way out.
extern "C" void dos_release_memory();
