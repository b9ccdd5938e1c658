// Starts the program with fork and exec, redirects its output into files, and waits for it with a deadline,
// taking its resource use.
#include "tests/spandemo/spandemo_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

// Runs a program in a child process and gathers how it ended, what it printed and its peak memory.
// Starting and finishing are separate steps linked by the pid and the scratch folder, so a caller
// can look at standard error while the program still runs. Output travels through two files in
// scratch, truncated at each start, so runs that overlap need different scratch folders.
extern char** environ;

namespace {

// The whole content of the file at `path`; "" when it cannot be read.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The variable name of an environment entry "NAME=VALUE" (or of a bare "NAME").
std::string name_of(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// This process's environment without SPANDEMO_ variables, with `settings` applied in order.
std::vector<std::string> child_environment(const std::vector<std::string>& settings) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::strncmp(*e, "SPANDEMO_", 9) != 0) env.emplace_back(*e);
  }
  // Order matters: "A=1" then "A" leaves A unset, while "A" then "A=1" sets it. Removing old
  // entries first keeps a name from appearing twice.
  for (const std::string& setting : settings) {
    const std::string name = name_of(setting);
    for (size_t i = 0; i < env.size();) {
      if (name_of(env[i]) == name) {
        // The next entry moves into position i, so i stays put after an erase.
        env.erase(env.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
    if (setting.find('=') != std::string::npos) env.push_back(setting);
  }
  return env;
}

}  // namespace

StartedProgram start_program(const std::string& program, const std::string& folder, const std::string& scratch,
                             const std::vector<std::string>& settings, const RunLimits& limits) {
  StartedProgram started = {-1, scratch};
  const std::string out_path = scratch + "/stdout";
  const std::string err_path = scratch + "/stderr";
  // Everything the child needs is prepared before the fork, so the child only redirects and execs.
  const std::vector<std::string> env = child_environment(settings);
  // These pointers borrow the text of env's strings, so env must stay alive and unchanged until
  // the exec.
  std::vector<char*> envp;
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  static char setpriv[] = "/usr/bin/setpriv";
  static char user[] = "--reuid=65534";
  static char group[] = "--regid=65534";
  static char no_groups[] = "--clear-groups";
  std::vector<char*> argv;
  // As root, setpriv becomes the command: it switches user and group, drops the supplementary
  // groups and then runs the program named after it. Otherwise the program runs directly as the
  // current user.
  if (limits.as_nobody && geteuid() == 0) argv = {setpriv, user, group, no_groups};
  argv.push_back(const_cast<char*>(program.c_str()));
  argv.push_back(nullptr);
  struct rlimit file_size = {RLIM_INFINITY, RLIM_INFINITY};
  if (limits.file_size != NO_FILE_SIZE_LIMIT) {
    file_size.rlim_cur = static_cast<rlim_t>(limits.file_size);
    file_size.rlim_max = static_cast<rlim_t>(limits.file_size);
  }

  const pid_t pid = fork();
  if (pid < 0) return started;
  if (pid == 0) {
    // Both files are opened before chdir, so a relative scratch path is resolved from the parent's
    // folder; a relative program path is resolved after it, from the new folder.
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int none = open("/dev/null", O_RDONLY);
    // A failed setup or exec shows up to the parent as exit status 127. _exit skips the exit
    // handlers and stdio buffers copied from the parent.
    if (out < 0 || err < 0 || none < 0 || chdir(folder.c_str()) != 0) _exit(127);
    // The limit survives the exec and also covers the redirected output files.
    if (limits.file_size != NO_FILE_SIZE_LIMIT && setrlimit(RLIMIT_FSIZE, &file_size) != 0) _exit(127);
    dup2(none, 0);
    dup2(out, 1);
    dup2(err, 2);
    // Closing comes after the redirection, which would otherwise reopen the descriptors. A mask of
    // 5 closes 0 and 2 and leaves standard output in place.
    for (int descriptor = 0; descriptor < 3; ++descriptor) {
      if (limits.closed & (1 << descriptor)) close(descriptor);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  started.pid = pid;
  return started;
}

ProgramRun finish_program(const StartedProgram& started) {
  ProgramRun run = {false, -1, 0, false, "", "", 0};
  if (started.pid < 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(RUN_TIMEOUT_SECONDS);
  int wait_status = 0;
  struct rusage usage = {};
  // With WNOHANG, wait4 returns 0 while the child is still running, so the loop polls every 5 ms
  // until it ends or the deadline passes.
  while (wait4(started.pid, &wait_status, WNOHANG, &usage) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(started.pid, SIGKILL);
      // SIGKILL cannot be caught, so this blocking wait ends soon and reaps the child, leaving no
      // zombie.
      waitpid(started.pid, &wait_status, 0);
      run.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!run.timed_out && WIFEXITED(wait_status)) {
    run.exited = true;
    run.status = WEXITSTATUS(wait_status);
  }
  if (!run.timed_out && WIFSIGNALED(wait_status)) run.signal = WTERMSIG(wait_status);
  // Linux gives ru_maxrss in KiB; a timed-out run keeps 0 because its usage was not collected.
  if (!run.timed_out) run.peak_kib = usage.ru_maxrss;
  // The files are read once the wait is over, and after a timeout too, so partial output is kept.
  run.out = read_text(started.scratch + "/stdout");
  run.err = read_text(started.scratch + "/stderr");
  return run;
}

ProgramRun run_program(const std::string& program, const std::string& folder, const std::string& scratch,
                       const std::vector<std::string>& settings, const RunLimits& limits) {
  return finish_program(start_program(program, folder, scratch, settings, limits));
}

std::string error_so_far(const StartedProgram& started) { return read_text(started.scratch + "/stderr"); }

int count_lines(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}
