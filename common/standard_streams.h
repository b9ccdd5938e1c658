// The standard streams as the programs rely on them: descriptors 0, 1 and 2 always open, so that no file
// a program opens takes their numbers, and standard output checked at the end, so that a lost report fails.
#pragma once

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null (0 for reading, 1 and 2 for writing),
// so that a file opened later never takes a standard number and lines meant for standard error or
// output never land in it. Call it before anything else. False, after saying so on standard error as
// `program` when that is open, when one is closed and /dev/null cannot be opened.
bool open_standard_streams(const char* program);

// Flushes standard output now, for lines that must go out before others (on standard error, or in an
// output sent to standard output); a failure is kept for standard_output_finish.
void standard_output_flush();

// Flushes and closes standard output. When anything written to it was lost (a full device, a closed pipe,
// any failed write), prints "PROGRAM: cannot write the report: CAUSE" on standard error and turns a
// status of 0 into 1; any other status is returned as it is. The last call of a program's main.
int standard_output_finish(const char* program, int status);
