// The built spandemo, headless, over thousands of corrupted copies of its three data files (bytes
// flipped, files cut short or grown). Every run must either refuse in text mode, with status 1, one
// line naming a damaged file and no screenshot, or draw, with status 0 and a screenshot (saying at most
// that a changed sheet can overflow a line, and how many runs did); no run may crash, hang or trip a
// sanitizer. Runs go on several at a time, each in a folder of its own.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int CASE_COUNT = 2000;
constexpr int PARALLEL_RUNS = 8;
constexpr unsigned RUN_SECONDS = 30;    // a run still going after this is a hang (the alarm ends it)
constexpr int SANITIZER_STATUS = 86;    // what a sanitizer report ends a run with, unlike any of ours
constexpr uint32_t DEFAULT_SEED = 20240606;
constexpr int FILE_COUNT = 3;
// In the order the demo loads them.
const char* const FILE_NAMES[FILE_COUNT] = {"sprite.bin", "back.bin", "palette.bin"};

// What a case did to one file.
enum Damage : uint8_t { DAMAGE_NONE, DAMAGE_FLIPPED, DAMAGE_CUT, DAMAGE_GROWN };

// One corrupted data set and what was done to each of its files.
struct Corruption {
  int number;
  Bytes files[FILE_COUNT];
  Damage damage[FILE_COUNT];
  std::string description;
};

// A run in progress in one worker folder.
struct Worker {
  std::filesystem::path folder;
  pid_t pid;
  Corruption corruption;
};

// Every byte of the named file.
Bytes read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes bytes to the named file, replacing it.
void write_bytes(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The seed from HOSTILE_SEED, or the fixed default, so that a failure can be run again.
uint32_t corruption_seed() {
  const char* text = std::getenv("HOSTILE_SEED");
  return text != nullptr && text[0] != '\0' ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : DEFAULT_SEED;
}

// Damages one file: flips 1 to 8 bytes, cuts it to a shorter length (0 included) or appends 1 to
// 4096 random bytes.
void damage_file(std::mt19937& random, Bytes* file, Damage damage, std::string* description) {
  if (damage == DAMAGE_FLIPPED) {
    int flips = 1 + static_cast<int>(random() % 8);
    *description += "flipped";
    for (int i = 0; i < flips; i++) {
      size_t at = random() % file->size();
      uint8_t mask = static_cast<uint8_t>(1 + random() % 255);
      (*file)[at] ^= mask;
      *description += " @" + std::to_string(at) + "^" + std::to_string(mask);
    }
  } else if (damage == DAMAGE_CUT) {
    size_t length = random() % file->size();
    file->resize(length);
    *description += "cut to " + std::to_string(length);
  } else if (damage == DAMAGE_GROWN) {
    size_t extra = 1 + random() % 4096;
    for (size_t i = 0; i < extra; i++) file->push_back(static_cast<uint8_t>(random()));
    *description += "grown by " + std::to_string(extra);
  }
}

// Case `number`: mostly one file damaged one way, sometimes every file, each in its own way.
Corruption make_corruption(std::mt19937& random, int number, const Bytes originals[FILE_COUNT]) {
  Corruption c;
  c.number = number;
  bool all = random() % 8 == 0;
  int only = static_cast<int>(random() % FILE_COUNT);
  for (int f = 0; f < FILE_COUNT; f++) {
    c.files[f] = originals[f];
    c.damage[f] = all || f == only ? static_cast<Damage>(1 + random() % 3) : DAMAGE_NONE;
    if (c.damage[f] == DAMAGE_NONE) continue;
    c.description += std::string(c.description.empty() ? "" : "; ") + FILE_NAMES[f] + " ";
    damage_file(random, &c.files[f], c.damage[f], &c.description);
  }
  return c;
}

// The child's environment: ours, with the headless host's script and sanitizer reports that end
// the run with SANITIZER_STATUS.
std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; e++) {
    std::string entry = *e;
    if (entry.rfind("SPANDEMO_", 0) == 0 || entry.rfind("ASAN_OPTIONS=", 0) == 0 ||
        entry.rfind("UBSAN_OPTIONS=", 0) == 0) {
      continue;
    }
    env.push_back(entry);
  }
  env.push_back("SPANDEMO_HOST=headless");
  env.push_back("SPANDEMO_PASSES=10");  // every animation frame is drawn once
  env.push_back("SPANDEMO_MOUSE=320,100 0,0 639,199 20,190 600,5 321,101 250,50 0,199 639,0 400,120");
  env.push_back("SPANDEMO_SCREENSHOT=shot.png");
  env.push_back("ASAN_OPTIONS=exitcode=" + std::to_string(SANITIZER_STATUS));
  env.push_back("UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=" + std::to_string(SANITIZER_STATUS));
  return env;
}

// Starts spandemo in folder, standard output and error into files there; an alarm ends a hung run.
pid_t start_demo(const std::filesystem::path& folder, char* const* argv, char* const* envp) {
  std::string dir = folder.string();
  pid_t pid = fork();
  if (pid != 0) return pid;
  // Child: only calls that are safe between fork and exec.
  if (chdir(dir.c_str()) != 0) _exit(125);
  int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(125);
  alarm(RUN_SECONDS);
  execve(argv[0], argv, envp);
  _exit(126);
}

// Writes the case's files into the worker's folder, clears what the last run left and starts the run.
void launch(Worker* worker, Corruption corruption, char* const* argv, char* const* envp) {
  worker->corruption = std::move(corruption);
  std::filesystem::remove(worker->folder / "shot.png");
  for (int f = 0; f < FILE_COUNT; f++) write_bytes(worker->folder / FILE_NAMES[f], worker->corruption.files[f]);
  worker->pid = start_demo(worker->folder, argv, envp);
  ASSERT_GT(worker->pid, 0);
}

// Tallies of how the runs ended.
struct Outcomes {
  int refused;
  int drew;
};

// Judges one finished run from its wait status, its output and the screenshot it left or did not;
// a run on grown files alone must show baseline_shot (when given).
void judge(const Worker& worker, int status, const Bytes* baseline_shot, Outcomes* outcomes) {
  const Corruption& c = worker.corruption;
  SCOPED_TRACE("case " + std::to_string(c.number) + ": " + c.description);
  std::string errors;
  {
    Bytes e = read_bytes(worker.folder / "stderr.txt");
    errors.assign(e.begin(), e.end());
  }
  if (WIFSIGNALED(status)) {
    ADD_FAILURE() << (WTERMSIG(status) == SIGALRM ? "hung (no end within the time limit)" : "killed by signal ")
                  << (WTERMSIG(status) == SIGALRM ? "" : std::to_string(WTERMSIG(status))) << "\n" << errors;
    return;
  }
  ASSERT_TRUE(WIFEXITED(status));
  const int code = WEXITSTATUS(status);
  EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
  EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
  ASSERT_TRUE(code == 0 || code == 1) << "status " << code << "\n" << errors;

  const bool shot = std::filesystem::exists(worker.folder / "shot.png");
  bool any_cut = false;
  bool any_flip = false;
  for (int f = 0; f < FILE_COUNT; f++) {
    any_cut = any_cut || c.damage[f] == DAMAGE_CUT;
    any_flip = any_flip || c.damage[f] == DAMAGE_FLIPPED;
  }
  if (code == 1) {
    outcomes->refused++;
    EXPECT_FALSE(shot) << "refused after leaving text mode";
    ASSERT_EQ(errors.rfind("spandemo: ", 0), 0u) << errors;
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "not one line: " << errors;
    // Only a cut file, or a sheet whose bytes changed, may be refused; the message names it.
    bool named = false;
    for (int f = 0; f < FILE_COUNT; f++) {
      bool refusable = c.damage[f] == DAMAGE_CUT || (f == 0 && c.damage[f] == DAMAGE_FLIPPED);
      if (refusable && errors.rfind(std::string("spandemo: ") + FILE_NAMES[f] + ": ", 0) == 0) named = true;
    }
    EXPECT_TRUE(named) << "refusal names no damaged file that may be refused: " << errors;
  } else {
    outcomes->drew++;
    EXPECT_FALSE(any_cut) << "drew from a file shorter than its size";
    EXPECT_TRUE(shot) << "status 0 but nothing was shown";
    // A drawn run may say only that a changed sheet can overflow a line, and then how many runs did.
    bool warned = false;
    bool counted = false;
    size_t start = 0;
    while (start < errors.size()) {
      const size_t end = errors.find('\n', start);
      ASSERT_NE(end, std::string::npos) << "unfinished line: " << errors;
      const std::string line = errors.substr(start, end - start);
      start = end + 1;
      if (line.rfind("spandemo: sprite.bin: frame ", 0) == 0 && line.find(" can need ") != std::string::npos) {
        EXPECT_EQ(c.damage[0], DAMAGE_FLIPPED) << "warned of a sheet whose frames did not change: " << line;
        EXPECT_FALSE(counted) << "warning after the count: " << errors;
        warned = true;
      } else if (line.rfind("spandemo: ", 0) == 0 && line.find(" did not fit ") != std::string::npos) {
        counted = true;
      } else {
        ADD_FAILURE() << "unexpected line: " << line;
      }
    }
    EXPECT_TRUE(warned || !counted) << "runs were dropped without a warning: " << errors;
    // Bytes past a file's size are ignored: grown files alone show exactly what the originals show.
    if (baseline_shot != nullptr && !any_cut && !any_flip && shot) {
      EXPECT_TRUE(read_bytes(worker.folder / "shot.png") == *baseline_shot) << "grown files change the picture";
    }
  }
}

TEST(DemoCorruption, EveryCorruptedDataSetIsRefusedOrDrawn) {
  const std::filesystem::path data = DEMO_DATA_DIR;
  Bytes originals[FILE_COUNT];
  for (int f = 0; f < FILE_COUNT; f++) {
    originals[f] = read_bytes(data / FILE_NAMES[f]);
    ASSERT_FALSE(originals[f].empty()) << "no " << FILE_NAMES[f] << " in " << data;
  }

  // The system's temporary folder, TMPDIR's when it is set.
  std::string folder_template = (std::filesystem::temp_directory_path() / "demo-corruption-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder_template.data()), nullptr) << folder_template;
  const std::filesystem::path root = folder_template;

  std::string program = SPANDEMO_PATH;
  char* argv[] = {program.data(), nullptr};
  std::vector<std::string> env = child_environment();
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The undamaged files first: they must draw, and their picture is what grown files must show.
  Worker baseline = {root / "baseline", 0, {}};
  std::filesystem::create_directory(baseline.folder);
  Corruption untouched = {};
  for (int f = 0; f < FILE_COUNT; f++) untouched.files[f] = originals[f];
  untouched.description = "undamaged";
  launch(&baseline, untouched, argv, envp.data());
  int status = 0;
  ASSERT_EQ(waitpid(baseline.pid, &status, 0), baseline.pid);
  Outcomes outcomes = {0, 0};
  judge(baseline, status, nullptr, &outcomes);
  ASSERT_EQ(outcomes.drew, 1) << "the undamaged data does not draw";
  const Bytes baseline_shot = read_bytes(baseline.folder / "shot.png");
  outcomes = {0, 0};

  const uint32_t seed = corruption_seed();
  SCOPED_TRACE("HOSTILE_SEED=" + std::to_string(seed));
  std::mt19937 random(seed);
  std::vector<Worker> workers(PARALLEL_RUNS);
  int next = 0;
  int running = 0;
  for (int w = 0; w < PARALLEL_RUNS && next < CASE_COUNT; w++) {
    workers[w].folder = root / ("worker" + std::to_string(w));
    std::filesystem::create_directory(workers[w].folder);
    launch(&workers[w], make_corruption(random, next++, originals), argv, envp.data());
    running++;
  }
  while (running > 0) {
    pid_t done = waitpid(-1, &status, 0);
    ASSERT_GT(done, 0);
    for (Worker& worker : workers) {
      if (worker.pid != done) continue;
      worker.pid = 0;
      running--;
      judge(worker, status, &baseline_shot, &outcomes);
      if (next < CASE_COUNT) {
        launch(&worker, make_corruption(random, next++, originals), argv, envp.data());
        running++;
      }
    }
  }
  std::filesystem::remove_all(root);

  // Both kinds of ending must have occurred, or the corruptions miss what they are meant to test.
  EXPECT_GT(outcomes.refused, 0);
  EXPECT_GT(outcomes.drew, 0);
  std::printf("%d corrupted data sets: %d refused, %d drawn\n", CASE_COUNT, outcomes.refused, outcomes.drew);
}

}  // namespace
