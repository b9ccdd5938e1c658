// Running the built spandemo as a user would: in a folder of its own holding the data files, with
// the environment set, its status, standard output and standard error collected.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// How one run of the program ended.
struct ProgramRun {
  bool exited;      // ended by itself (not by a signal, not killed for taking too long)
  int status;       // its exit status when it exited
  int signal;       // the signal that ended it, 0 when it exited
  bool timed_out;   // killed after RUN_TIMEOUT_SECONDS
  std::string out;  // everything it wrote to standard output
  std::string err;  // everything it wrote to standard error
  long peak_kib;    // its largest resident set, KiB, when it ended by itself or by a signal
};

constexpr int RUN_TIMEOUT_SECONDS = 30;  // a run that takes longer is stopped and reported
constexpr int64_t NO_FILE_SIZE_LIMIT = -1;
constexpr uid_t NOBODY = 65534;          // the unprivileged user (and group) that refusals are tried as

// What a run changes beyond the environment.
struct RunLimits {
  int64_t file_size;  // most bytes the program may put in any file (RLIMIT_FSIZE), or NO_FILE_SIZE_LIMIT
  bool as_nobody;     // when this process is root: run as user and group NOBODY, so permissions bind it
  int closed = 0;     // standard descriptors the program starts without: bit n closes descriptor n
};

// A run that has been started and not yet waited for.
struct StartedProgram {
  pid_t pid;            // -1 when it could not be started
  std::string scratch;  // where its standard output and error go
};

// Starts `program` without arguments in `folder`. The environment is this process's own without any
// SPANDEMO_ variable, then `settings` in order: "NAME=VALUE" sets NAME, a bare "NAME" removes it.
// Standard output and error go to files in `scratch` (a folder other than `folder`), unless closed.
StartedProgram start_program(const std::string& program, const std::string& folder, const std::string& scratch,
                             const std::vector<std::string>& settings, const RunLimits& limits);

// Waits for the started program, killing it after RUN_TIMEOUT_SECONDS, and collects its output.
ProgramRun finish_program(const StartedProgram& started);

// start_program and finish_program in one.
ProgramRun run_program(const std::string& program, const std::string& folder, const std::string& scratch,
                       const std::vector<std::string>& settings,
                       const RunLimits& limits = RunLimits{NO_FILE_SIZE_LIMIT, false});

// What the started program has written to standard error so far.
std::string error_so_far(const StartedProgram& started);

// The number of line ends in `text`.
int count_lines(const std::string& text);
