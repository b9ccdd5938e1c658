// Output files replaced whole or not at all: the bytes go to a new temporary file beside the output,
// which is synced and renamed over it only once everything is written; a name of one of the process's
// descriptors is written through it. The programs' outputs go through here (skipconv's sprite,
// skipsprite's files, the demo's recordings); a failure leaves the old file, and no temporary file,
// behind. The PCX writer (converter/pcx_writer.h) opens its pictures itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/shown_name.h"

constexpr int OUTPUT_PATH_CAPACITY = 4096;  // bytes of an output's name or resolved name, its end included
constexpr int MAX_OPEN_OUTPUTS = 4;         // outputs open at once in one program
constexpr size_t OUTPUT_CAUSE_CAPACITY = SHOWN_NAME_CAPACITY + 64;  // bytes of a failure's cause in words

// Which step of an output failed; the programs' messages say "cannot create" or "cannot write".
enum OutputFailure : uint8_t {
  OUTPUT_OK,
  OUTPUT_CANNOT_CREATE,  // the output or its temporary file could not be made
  OUTPUT_CANNOT_WRITE,   // writing, syncing, closing or renaming it failed
};

// One output being written.
struct OutputFile {
  FILE* stream;          // write the output's bytes here between output_open and output_commit
  bool direct;           // written in place: through a descriptor of the process, or a device or FIFO
  bool replaces;         // the target is an existing file, whose owner and group the new one keeps
  int slot;              // its temporary file's entry in the table that the signal handlers clear, or -1
  OutputFailure failure; // what failed, OUTPUT_OK while nothing has
  int error;             // the system's error number of the failed step, 0 when there is none
  bool folder_refused;   // the target's folder let no file be made in it (not writable, or read-only)
  uint32_t mode;         // permission bits the replaced file had, or those a new file gets
  uint32_t owner;        // the replaced file's user and group
  uint32_t group;
  char target[OUTPUT_PATH_CAPACITY];  // the file made or replaced at the end: the name, or where its links lead
};

// Starts writing the output `name`. A name of one of the process's open descriptors (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N, or a symbolic link to one) is written through that descriptor, from its
// offset and appending if it was opened so. A regular file (or one that symbolic links lead to, which stay
// links) is replaced at output_commit through a temporary file in its own folder, keeping its permission
// bits and, where the process may, its owner and group (a set-ID bit goes when its owner or group cannot
// stay); a new file, or where a link that leads to nothing leads, is made the same way with the usual bits
// (0666 less the umask); a device or FIFO is opened for writing in place. An existing file that may not be
// written is refused, as opening it would be, with folder_refused when its folder may not be written either. True with `stream` ready; false with failure
// OUTPUT_CANNOT_CREATE and `error` set, nothing created.
bool output_open(OutputFile* output, const char* name);

// Finishes the output: flushes, syncs and closes the temporary file and renames it over the target (or
// flushes and closes the name written in place). True when all of it succeeded; false with failure
// OUTPUT_CANNOT_WRITE and `error` set, the temporary file removed and the target as it was.
bool output_commit(OutputFile* output);

// The cause of the output's failure as every program's message gives it after "cannot create" or
// "cannot write", into `cause` (`capacity` bytes): `the folder "locked" is not writable` (or "is on a
// read-only file system") when the folder refused the file, naming the current folder by its path for a
// name without one; otherwise the system's words for `error`. Control bytes in the folder show as '?'.
void describe_output_cause(const OutputFile* output, char* cause, size_t capacity);

// The cause for a folder that refused a file: `the folder "FOLDER" is not writable`, or "is on a
// read-only file system" when `error` is EROFS; control bytes in the folder show as '?'.
void describe_refused_folder(const char* folder, int error, char* cause, size_t capacity);

// Gives the output up: closes it and removes its temporary file; the target stays as it was.
void output_abandon(OutputFile* output);

// Ignores SIGPIPE and SIGXFSZ, so that a closed pipe or a file size limit fails a write (reported as
// such) instead of ending the program.
void output_ignore_write_signals();

// For programs that write outputs: output_ignore_write_signals, and SIGINT, SIGTERM and SIGHUP (unless
// they were ignored when the program started) first remove every open output's temporary file, then end
// the program as the signal does.
void output_handle_signals();
