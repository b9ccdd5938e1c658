// The output writer over the kinds of name it is given (a file, links to one or to nothing, names of the
// process's descriptors, a pipe, a device), each written whole and with a write that fails; owners kept
// on replacement; names as long as a folder allows.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/output_file.h"

namespace {

constexpr size_t PAYLOAD_SIZE = 64 * 1024;  // bytes each output writes
constexpr rlim_t SIZE_LIMIT = 16 * 1024;    // the file size limit that makes a write fail part-way
const std::string OLD_BYTES = "OLD BYTES OF THE FILE\n";
const std::string KEPT_BYTES = "KEEP-ME\n";

// The bytes every output writes: varied, so that a misplaced or repeated part shows.
std::string payload() {
  std::string bytes(PAYLOAD_SIZE, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// The names in `folder`, sorted: a temporary file left behind shows here.
std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

ino_t inode_of(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_ino;
}

// What a forked child writes, and where its descriptor 1 leads.
struct ChildPlan {
  const char* names[2];  // outputs written one after the other, each the whole payload; the second may be null
  const char* banner;    // put on stdout's buffer, unflushed, before the first output opens; or null
  int stdout_fd;         // descriptor made the child's descriptor 1, or -1; closed here once forked
  bool limit_size;       // a file size limit of SIZE_LIMIT, SIGXFSZ ignored
};

// How the child's outputs went: the first failure, or all committed.
struct ChildResult {
  bool opened;
  bool committed;
  int error;  // the open's, the write's or the commit's error number
};

// Runs `plan` in a forked child, so that its descriptor 1 and size limit leave the test runner alone; what
// the child writes to `drain_fd` (when not -1) is read into `drained` while it runs.
ChildResult run_child(const ChildPlan& plan, int drain_fd = -1, std::string* drained = nullptr) {
  int report[2];
  if (pipe(report) != 0) return {};
  std::fflush(nullptr);  // the runner's buffered output must not be written again by the child
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    if (drain_fd >= 0) close(drain_fd);
    if (plan.stdout_fd >= 0) dup2(plan.stdout_fd, 1);
    output_ignore_write_signals();
    if (plan.limit_size) {
      const struct rlimit limit = {SIZE_LIMIT, SIZE_LIMIT};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (plan.banner != nullptr) std::fputs(plan.banner, stdout);
    const std::string bytes = payload();
    ChildResult result = {true, true, 0};
    for (const char* name : plan.names) {
      if (name == nullptr) break;
      OutputFile output;
      if (!output_open(&output, name)) {
        result = {false, false, output.error};
        break;
      }
      errno = 0;
      if (std::fwrite(bytes.data(), 1, bytes.size(), output.stream) != bytes.size()) {
        result = {true, false, errno};
        output_abandon(&output);
        break;
      }
      if (!output_commit(&output)) {
        result = {true, false, output.error};
        break;
      }
    }
    if (write(report[1], &result, sizeof result) != static_cast<ssize_t>(sizeof result)) _exit(2);
    _exit(0);
  }
  close(report[1]);
  if (plan.stdout_fd >= 0) close(plan.stdout_fd);  // a pipe's reader sees its end when the child's closes
  if (drain_fd >= 0) {
    char buffer[4096];
    ssize_t got;
    while ((got = read(drain_fd, buffer, sizeof buffer)) > 0) drained->append(buffer, static_cast<size_t>(got));
  }
  ChildResult result = {};
  const bool reported = read(report[0], &result, sizeof result) == static_cast<ssize_t>(sizeof result);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(reported && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the writing child did not report";
  return result;
}

// A fresh folder for each test, removed after it.
class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/output-file-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
      if (entry.is_directory(ignored)) chmod(entry.path().c_str(), 0700);
    }
    std::filesystem::remove_all(folder, ignored);
  }
  std::string path(const std::string& name) const { return folder + "/" + name; }

  std::string folder;
};

enum TargetKind : uint8_t {
  REGULAR_FILE,                // out.spr holds the old bytes
  LINK_TO_FILE,                // link.spr -> out.spr, which holds the old bytes
  DANGLING_LINK,               // link.spr -> new.spr, which does not exist
  STDOUT_APPENDING,            // descriptor 1 is log.bin opened to append (at offset 0), holding KEEP-ME
  STDOUT_IN_READ_ONLY_FOLDER,  // descriptor 1 is locked/shot.bin, truncated; the folder may not be written
  STDOUT_PIPE,                 // descriptor 1 is a pipe; a failed write is its reader gone
  FULL_DEVICE,                 // /dev/full, where every write fails
};

struct TargetCase {
  const char* label;
  TargetKind kind;
  const char* name;    // the output's name, relative to the test's folder unless absolute
  bool fault;          // the size limit (or, for the pipe, a reader that is gone)
  int expected_error;  // 0 when the output is written whole
};

const TargetCase TARGET_CASES[] = {
    {"regular file", REGULAR_FILE, "out.spr", false, 0},
    {"regular file, write fails", REGULAR_FILE, "out.spr", true, EFBIG},
    {"link to a file", LINK_TO_FILE, "link.spr", false, 0},
    {"link to a file, write fails", LINK_TO_FILE, "link.spr", true, EFBIG},
    {"dangling link", DANGLING_LINK, "link.spr", false, 0},
    {"dangling link, write fails", DANGLING_LINK, "link.spr", true, EFBIG},
    {"/dev/stdout appending", STDOUT_APPENDING, "/dev/stdout", false, 0},
    {"/dev/fd/1 appending", STDOUT_APPENDING, "/dev/fd/1", false, 0},
    {"/proc/self/fd/1 appending", STDOUT_APPENDING, "/proc/self/fd/1", false, 0},
    {"link to /dev/stdout appending", STDOUT_APPENDING, "to-stdout", false, 0},
    {"/dev/stdout appending, write fails", STDOUT_APPENDING, "/dev/stdout", true, EFBIG},
    {"/dev/stdout in a read-only folder", STDOUT_IN_READ_ONLY_FOLDER, "/dev/stdout", false, 0},
    {"/dev/stdout in a read-only folder, write fails", STDOUT_IN_READ_ONLY_FOLDER, "/dev/stdout", true, EFBIG},
    {"/dev/stdout on a pipe", STDOUT_PIPE, "/dev/stdout", false, 0},
    {"/dev/stdout on a pipe, reader gone", STDOUT_PIPE, "/dev/stdout", true, EPIPE},
    {"/dev/full", FULL_DEVICE, "/dev/full", false, ENOSPC},
};

// Every kind of target, written whole and with a failed write: a file replaced shows the old bytes or
// the new bytes whole, a descriptor keeps what it held and takes the bytes in place, and no temporary
// file is left anywhere.
TEST_F(OutputFileTest, EveryTargetKindIsWrittenWholeOrLeftAsItWas) {
  const std::string bytes = payload();
  for (const TargetCase& row : TARGET_CASES) {
    SCOPED_TRACE(row.label);
    TearDown();
    SetUp();
    const std::string name = row.name[0] == '/' ? row.name : path(row.name);
    ChildPlan plan = {{name.c_str(), nullptr}, nullptr, -1, row.fault && row.kind != STDOUT_PIPE};
    int descriptor = -1;
    int drain = -1;
    ino_t inode = 0;
    std::string piped;
    switch (row.kind) {
      case REGULAR_FILE:
      case LINK_TO_FILE:
        write_bytes(path("out.spr"), OLD_BYTES);
        if (row.kind == LINK_TO_FILE) {
          ASSERT_EQ(symlink("out.spr", path("link.spr").c_str()), 0);
        }
        break;
      case DANGLING_LINK:
        ASSERT_EQ(symlink("new.spr", path("link.spr").c_str()), 0);
        break;
      case STDOUT_APPENDING:
        write_bytes(path("log.bin"), KEPT_BYTES);
        ASSERT_EQ(symlink("/dev/stdout", path("to-stdout").c_str()), 0);
        descriptor = open(path("log.bin").c_str(), O_WRONLY | O_APPEND);
        inode = inode_of(path("log.bin"));
        break;
      case STDOUT_IN_READ_ONLY_FOLDER:
        ASSERT_EQ(mkdir(path("locked").c_str(), 0755), 0);
        write_bytes(path("locked/shot.bin"), OLD_BYTES);
        descriptor = open(path("locked/shot.bin").c_str(), O_WRONLY | O_TRUNC);
        ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
        inode = inode_of(path("locked/shot.bin"));
        break;
      case STDOUT_PIPE: {
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        descriptor = ends[1];
        if (row.fault) {
          close(ends[0]);
        } else {
          drain = ends[0];
        }
        break;
      }
      case FULL_DEVICE:
        break;
    }
    plan.stdout_fd = descriptor;
    const ChildResult result = run_child(plan, drain, &piped);
    if (drain >= 0) close(drain);

    EXPECT_TRUE(result.opened) << std::strerror(result.error);
    EXPECT_EQ(result.committed, row.expected_error == 0);
    EXPECT_EQ(result.error, row.expected_error) << std::strerror(result.error);
    const bool whole = row.expected_error == 0;
    switch (row.kind) {
      case REGULAR_FILE:
        EXPECT_TRUE(read_bytes(path("out.spr")) == (whole ? bytes : OLD_BYTES));
        EXPECT_EQ(names_in(folder), std::vector<std::string>({"out.spr"}));
        break;
      case LINK_TO_FILE:
        EXPECT_TRUE(std::filesystem::is_symlink(path("link.spr")));
        EXPECT_TRUE(read_bytes(path("out.spr")) == (whole ? bytes : OLD_BYTES));
        EXPECT_EQ(names_in(folder), std::vector<std::string>({"link.spr", "out.spr"}));
        break;
      case DANGLING_LINK:
        EXPECT_TRUE(std::filesystem::is_symlink(path("link.spr")));
        if (whole) {
          EXPECT_TRUE(read_bytes(path("new.spr")) == bytes);
          EXPECT_EQ(names_in(folder), std::vector<std::string>({"link.spr", "new.spr"}));
        } else {
          EXPECT_EQ(names_in(folder), std::vector<std::string>({"link.spr"}));  // nothing where it leads
        }
        break;
      case STDOUT_APPENDING:
      case STDOUT_IN_READ_ONLY_FOLDER: {
        const bool appending = row.kind == STDOUT_APPENDING;
        const std::string file = appending ? path("log.bin") : path("locked/shot.bin");
        const std::string before = appending ? KEPT_BYTES : "";
        EXPECT_EQ(inode_of(file), inode) << "the file was replaced, not written through the descriptor";
        const std::string got = read_bytes(file);
        EXPECT_EQ(got.substr(0, before.size()), before) << "what the file held before is lost";
        const std::string written = got.substr(std::min(before.size(), got.size()));
        if (whole) {
          EXPECT_TRUE(written == bytes) << written.size() << " bytes written";
        } else {
          EXPECT_LT(written.size(), bytes.size());
          EXPECT_TRUE(written == bytes.substr(0, written.size())) << "not the start of the output";
        }
        EXPECT_EQ(names_in(folder), appending ? std::vector<std::string>({"log.bin", "to-stdout"})
                                              : std::vector<std::string>({"locked"}));
        if (!appending) {
          EXPECT_EQ(names_in(path("locked")), std::vector<std::string>({"shot.bin"}));
        }
        break;
      }
      case STDOUT_PIPE:
        if (whole) {
          EXPECT_TRUE(piped == bytes) << piped.size() << " bytes through the pipe";
        }
        EXPECT_TRUE(names_in(folder).empty());
        break;
      case FULL_DEVICE:
        EXPECT_TRUE(names_in(folder).empty());
        break;
    }
  }
}

// Two outputs to /dev/stdout after a banner still in stdout's buffer, with descriptor 1 a file opened
// truncated (as `>` does): the banner, then each output after the one before.
TEST_F(OutputFileTest, SuccessiveOutputsThroughStdoutFollowEachOther) {
  write_bytes(path("both.bin"), OLD_BYTES);
  const int descriptor = open(path("both.bin").c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(descriptor, 0);
  const ChildPlan plan = {{"/dev/stdout", "/dev/fd/1"}, "banner ", descriptor, false};
  const ChildResult result = run_child(plan);
  EXPECT_TRUE(result.committed) << std::strerror(result.error);
  EXPECT_TRUE(read_bytes(path("both.bin")) == "banner " + payload() + payload());
}

// A descriptor name whose descriptor is closed, or open only for reading, cannot be written.
TEST_F(OutputFileTest, ClosedOrReadOnlyDescriptorIsRefused) {
  write_bytes(path("in.bin"), OLD_BYTES);
  const int reading = open(path("in.bin").c_str(), O_RDONLY);
  ASSERT_GE(reading, 0);
  const std::string reading_name = "/dev/fd/" + std::to_string(reading);
  const int closed = dup(reading);
  close(closed);
  const std::string closed_name = "/proc/self/fd/" + std::to_string(closed);
  for (const std::string& name : {reading_name, closed_name}) {
    SCOPED_TRACE(name);
    OutputFile output;
    EXPECT_FALSE(output_open(&output, name.c_str()));
    EXPECT_EQ(output.failure, OUTPUT_CANNOT_CREATE);
    EXPECT_EQ(output.error, EBADF);
  }
  close(reading);
  EXPECT_EQ(read_bytes(path("in.bin")), OLD_BYTES);
  EXPECT_EQ(names_in(folder), std::vector<std::string>({"in.bin"}));
}

// A dangling link into a folder that does not exist cannot be created, and nothing is made.
TEST_F(OutputFileTest, DanglingLinkIntoNoFolderCannotBeCreated) {
  ASSERT_EQ(symlink("no/such/new.spr", path("link.spr").c_str()), 0);
  OutputFile output;
  EXPECT_FALSE(output_open(&output, path("link.spr").c_str()));
  EXPECT_EQ(output.failure, OUTPUT_CANNOT_CREATE);
  EXPECT_EQ(output.error, ENOENT);
  EXPECT_EQ(names_in(folder), std::vector<std::string>({"link.spr"}));
}

// Writes the payload to `name` in this process; true when it was committed.
bool write_output(const std::string& name) {
  OutputFile output;
  if (!output_open(&output, name.c_str())) return false;
  const std::string bytes = payload();
  std::fwrite(bytes.data(), 1, bytes.size(), output.stream);
  return output_commit(&output);
}

// As root, another user's file stays theirs, with its mode, set-user-ID bit included.
TEST_F(OutputFileTest, ReplacedFileKeepsItsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  constexpr uid_t OTHER_USER = 65534;
  constexpr gid_t OTHER_GROUP = 65534;
  write_bytes(path("theirs.spr"), OLD_BYTES);
  ASSERT_EQ(chown(path("theirs.spr").c_str(), OTHER_USER, OTHER_GROUP), 0);
  ASSERT_EQ(chmod(path("theirs.spr").c_str(), 04750), 0);
  ASSERT_TRUE(write_output(path("theirs.spr")));
  struct stat info {};
  ASSERT_EQ(stat(path("theirs.spr").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, OTHER_USER);
  EXPECT_EQ(info.st_gid, OTHER_GROUP);
  EXPECT_EQ(info.st_mode & 07777, 04750u);
  EXPECT_TRUE(read_bytes(path("theirs.spr")) == payload());
  EXPECT_EQ(names_in(folder), std::vector<std::string>({"theirs.spr"}));
}

// A user who may not keep the owner and group (here nobody, over root's writable file) gets the file
// without its set-user-ID and set-group-ID bits.
TEST_F(OutputFileTest, SetIdBitsGoWhenTheOwnerCannotStay) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make another user's set-ID file and to become nobody";
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  write_bytes(path("roots.spr"), OLD_BYTES);
  ASSERT_EQ(chmod(path("roots.spr").c_str(), 06666), 0);
  const std::string name = path("roots.spr");
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
    _exit(write_output(name) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  struct stat info {};
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_mode & 07777, 0666u);
  EXPECT_TRUE(read_bytes(name) == payload());
}

// Names up to the 255-byte limit are written, their temporary names cut to fit.
TEST_F(OutputFileTest, NamesUpToTheLimitAreWritten) {
  for (const size_t length : {248u, 252u, 255u}) {
    SCOPED_TRACE(length);
    TearDown();
    SetUp();
    const std::string name(length, 'n');
    EXPECT_TRUE(write_output(path(name)));
    EXPECT_TRUE(read_bytes(path(name)) == payload());
    EXPECT_EQ(names_in(folder), std::vector<std::string>({name}));
  }
}

}  // namespace

namespace {

// What a child, as the unprivileged user nobody when the test runs as root, made of opening one output.
struct RefusedOpen {
  bool started;         // the child could become that user
  bool opened;
  bool folder_refused;
  std::string cause;    // describe_output_cause's words
};

// Opens `name` in a forked child that first moves to `working_folder` (when not empty) and, as root,
// becomes nobody, so that permissions bind it; the child reports back through a pipe.
RefusedOpen open_as_unprivileged(const std::string& name, const std::string& working_folder) {
  int report[2];
  if (pipe(report) != 0) return {};
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    const bool dropped = geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0);
    if (!dropped || (!working_folder.empty() && chdir(working_folder.c_str()) != 0)) _exit(3);
    static OutputFile output;
    const bool opened = output_open(&output, name.c_str());
    if (opened) output_abandon(&output);
    char cause[OUTPUT_CAUSE_CAPACITY];
    describe_output_cause(&output, cause, sizeof cause);
    const char flags[2] = {opened ? '1' : '0', output.folder_refused ? '1' : '0'};
    if (write(report[1], flags, 2) != 2 || write(report[1], cause, std::strlen(cause)) < 0) _exit(4);
    _exit(0);
  }
  close(report[1]);
  std::string got;
  char buffer[512];
  for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(n));
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || got.size() < 2) return {};
  return {true, got[0] == '1', got[1] == '1', got.substr(2)};
}

// A folder that may not be written is the cause, named as the output's name gives it (the current
// folder by its path for a bare name), whether the file is new or exists and may be written; a file that
// may not be written itself keeps the system's words.
TEST_F(OutputFileTest, FolderThatRefusesTheFileIsNamedAsTheCause) {
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(path("locked").c_str(), 0755), 0);
  write_bytes(path("locked/old.spr"), OLD_BYTES);
  ASSERT_EQ(chmod(path("locked/old.spr").c_str(), 0666), 0);
  ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
  ASSERT_EQ(mkdir(path("open").c_str(), 0777), 0);
  ASSERT_EQ(chmod(path("open").c_str(), 0777), 0);
  write_bytes(path("open/read-only.spr"), OLD_BYTES);
  ASSERT_EQ(chmod(path("open/read-only.spr").c_str(), 0444), 0);
  const std::string locked_cause = "the folder \"" + path("locked") + "\" is not writable";
  const struct {
    const char* label;
    std::string name;
    std::string working_folder;
    bool folder_refused;
    std::string cause;
  } cases[] = {
      {"a new file", path("locked/new.spr"), "", true, locked_cause},
      {"a file that may be written", path("locked/old.spr"), "", true, locked_cause},
      {"a bare name in the current folder", "new.spr", path("locked"), true, locked_cause},
      {"a relative name", "locked/new.spr", folder, true, "the folder \"locked\" is not writable"},
      {"a file that may not be written", path("open/read-only.spr"), "", false, "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const RefusedOpen result = open_as_unprivileged(c.name, c.working_folder);
    if (!result.started) GTEST_SKIP() << "the child could not become the unprivileged user nobody";
    EXPECT_FALSE(result.opened);
    EXPECT_EQ(result.folder_refused, c.folder_refused);
    EXPECT_EQ(result.cause, c.cause);
  }
  EXPECT_EQ(names_in(path("locked")), std::vector<std::string>({"old.spr"}));
  EXPECT_EQ(read_bytes(path("locked/old.spr")), OLD_BYTES);
  EXPECT_EQ(names_in(path("open")), std::vector<std::string>({"read-only.spr"}));
}

}  // namespace
