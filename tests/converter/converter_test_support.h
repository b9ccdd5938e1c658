// Helpers for the converter's tests: PCX pictures built in memory, whole-file reads and writes,
// temporary folders and running the built skipconv program (the plain decoders are in
// tests/common/plain_decoders.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A 128-byte 8-bit one-plane PCX header for a width x height picture at (0,0), followed by data.
Bytes make_pcx(uint16_t width, uint16_t height, uint16_t bytes_per_line, const Bytes& data);

// A whole PCX file holding indices (width x height, rows top first), each line padded to an even
// length, every pixel from 192 up stored as a one-pixel run, and a 256-colour palette at the end.
Bytes encode_pcx_picture(const Bytes& indices, uint16_t width, uint16_t height);

// Every byte of the named file; empty when it cannot be read.
Bytes read_file(const std::string& path);

// Whether the named file exists.
bool file_exists(const std::string& path);

// Writes bytes to the named file, replacing it.
void write_file(const std::string& path, const Bytes& bytes);

// A fresh empty folder under the system's temporary folder.
std::string make_temp_folder();

// Removes the folder and everything in it.
void remove_temp_folder(const std::string& path);

// Names of the entries in a folder, sorted.
std::vector<std::string> list_folder(const std::string& path);

// What one run of the program did.
struct ProgramRun {
  int status;          // exit status, or -1 when it did not exit normally
  std::string output;  // everything on standard output
  std::string errors;  // everything on standard error
};

// Where a run's standard output goes.
enum StandardOutputTarget {
  STDOUT_TO_FILE,         // a file, read back into ProgramRun::output
  STDOUT_TO_FULL_DEVICE,  // /dev/full, where every write fails with "No space left on device"
  STDOUT_TO_CLOSED_PIPE,  // a pipe whose reading end is closed, where every write fails with "Broken pipe"
  STDOUT_CLOSED,          // no descriptor 1 at all
};

// Runs the program at path with args (passed unchanged, no shell) in folder, standard output to target.
ProgramRun run_program(const std::string& path, const std::string& folder, const std::vector<std::string>& args,
                       StandardOutputTarget target = STDOUT_TO_FILE);
// Runs the built skipconv with args in folder.
ProgramRun run_skipconv(const std::string& folder, const std::vector<std::string>& args);

// A test with an empty folder of its own (`folder`), made before it and removed after it.
class TempFolderTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = make_temp_folder();
    ASSERT_FALSE(folder.empty());
  }
  void TearDown() override { remove_temp_folder(folder); }
  // The name `name` inside the test's folder.
  std::string path(const std::string& name) const { return folder + "/" + name; }
  std::string folder;
};
