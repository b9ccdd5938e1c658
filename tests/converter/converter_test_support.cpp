// Helpers for the converter's tests (see converter_test_support.h).
#include "tests/converter/converter_test_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

Bytes make_pcx(uint16_t width, uint16_t height, uint16_t bytes_per_line, const Bytes& data) {
  // The header starts as zeros, so the left and top edges (bytes 4 to 7) stay 0 and the picture's
  // size depends on the right and bottom edges alone.
  Bytes file(128 + data.size(), 0);
  std::copy(data.begin(), data.end(), file.begin() + 128);
  file[0] = 10;  // manufacturer
  file[1] = 5;   // version
  file[2] = 1;   // run-length encoded
  file[3] = 8;   // bits per pixel
  // The edge is inclusive. Width 0 wraps to 65535, which pcx_width turns back into 0, so a picture
  // without pixels can be described too.
  uint16_t xmax = static_cast<uint16_t>(width - 1);
  uint16_t ymax = static_cast<uint16_t>(height - 1);
  file[8] = xmax & 0xFF;
  file[9] = xmax >> 8;
  file[10] = ymax & 0xFF;
  file[11] = ymax >> 8;
  file[65] = 1;  // planes
  file[66] = bytes_per_line & 0xFF;
  file[67] = bytes_per_line >> 8;
  return file;
}

Bytes encode_pcx_picture(const Bytes& indices, uint16_t width, uint16_t height) {
  uint16_t bytes_per_line = static_cast<uint16_t>(width + width % 2);
  Bytes data;
  for (uint32_t r = 0; r < height; r++) {
    for (uint32_t x = 0; x < bytes_per_line; x++) {
      uint8_t value = x < width ? indices[r * width + x] : 0;
      // A byte from 0xC0 up would be taken for a run marker, so it goes out as a run of one: 200
      // becomes C1 C8.
      if (value >= 0xC0) data.push_back(0xC1);
      data.push_back(value);
    }
  }
  Bytes file = make_pcx(width, height, bytes_per_line, data);
  file.push_back(0x0C);
  // Three equal bytes per entry make entry n the grey n, n, n; i = 765 to 767 give 255.
  for (int i = 0; i < 768; i++) file.push_back(static_cast<uint8_t>(i / 3));
  return file;
}

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool file_exists(const std::string& path) {
  return std::filesystem::exists(path);
}

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string make_temp_folder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "skipconv-test-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkdtemp writes the chosen name over the X's in place, so it needs a writable copy that ends in
  // a zero.
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return "";
  return std::string(name.data());
}

void remove_temp_folder(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::vector<std::string> list_folder(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

ProgramRun run_program(const std::string& path, const std::string& folder, const std::vector<std::string>& args,
                       StandardOutputTarget target) {
  // Both capture files lie beside folder, not in it, so a listing of folder shows only what the
  // program left there.
  std::string out_path = folder + "/../" + std::filesystem::path(folder).filename().string() + ".stdout";
  std::string err_path = folder + "/../" + std::filesystem::path(folder).filename().string() + ".stderr";
  pid_t child = fork();
  if (child == 0) {
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The files are opened before chdir, so a relative folder still names the right place. _exit
    // ends the child without running the parent's exit handlers or flushing its copied stdio
    // buffers.
    if (out < 0 || err < 0 || chdir(folder.c_str()) != 0) _exit(127);
    int pipe_ends[2];
    if (target == STDOUT_TO_FULL_DEVICE) {
      out = open("/dev/full", O_WRONLY);
    } else if (target == STDOUT_TO_CLOSED_PIPE) {
      if (pipe(pipe_ends) != 0) _exit(127);
      // With no reader left, a write raises SIGPIPE; a program that neither ignores nor handles it
      // dies, and its status stays -1.
      close(pipe_ends[0]);
      out = pipe_ends[1];
    }
    if (out < 0) _exit(127);
    dup2(out, 1);
    dup2(err, 2);
    if (target == STDOUT_CLOSED) close(1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    // Reached only when execv fails, so a program that can't be started shows as status 127.
    _exit(127);
  }
  ProgramRun run = {-1, "", ""};
  int wait_status = 0;
  // Waiting first means the output is complete before it is read. A failed fork or a death by
  // signal leaves status at -1.
  if (child > 0 && waitpid(child, &wait_status, 0) == child && WIFEXITED(wait_status)) {
    run.status = WEXITSTATUS(wait_status);
  }
  Bytes out = read_file(out_path);
  Bytes err = read_file(err_path);
  run.output.assign(out.begin(), out.end());
  run.errors.assign(err.begin(), err.end());
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return run;
}

ProgramRun run_skipconv(const std::string& folder, const std::vector<std::string>& args) {
  return run_program(SKIPCONV_PATH, folder, args);
}
