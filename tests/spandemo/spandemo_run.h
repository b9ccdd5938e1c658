// Running the built spandemo as a user would: in a folder of its own holding the data files, with
// the environment set, its status, standard output and standard error collected.
#pragma once

#include <string>
#include <vector>

// How one run of the program ended.
struct ProgramRun {
  bool exited;      // ended by itself (not by a signal, not killed for taking too long)
  int status;       // its exit status when it exited
  bool timed_out;   // killed after RUN_TIMEOUT_SECONDS
  std::string out;  // everything it wrote to standard output
  std::string err;  // everything it wrote to standard error
};

constexpr int RUN_TIMEOUT_SECONDS = 30;  // a run that takes longer is stopped and reported

// Runs `program` without arguments in `folder`. The environment is this process's own without any
// SPANDEMO_ variable, then `settings` in order: "NAME=VALUE" sets NAME, a bare "NAME" removes it.
// The output files go to `scratch` (a folder other than `folder`).
ProgramRun run_program(const std::string& program, const std::string& folder, const std::string& scratch,
                       const std::vector<std::string>& settings);

// The number of line ends in `text`.
int count_lines(const std::string& text);
