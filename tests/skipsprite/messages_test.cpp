// What skipconv and skipsprite tell besides their outputs: a report on standard output that cannot be
// written is status 1 and one line saying why, and a name in a message stays on the message's one line.
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <string>
#include <vector>

#include "tests/skipsprite/skipsprite_test_support.h"

namespace {

using ProgramMessages = TempFolderTest;

// The 4 x 3 picture 255 255 255 255 / 1 2 255 255 / 255 255 255 4 and its whole sprite.
const Bytes SMALL_INDICES = {255, 255, 255, 255, 1, 2, 255, 255, 255, 255, 255, 4};
const Bytes SMALL_SPRITE = {0x03, 0x00, 0x00, 0x01, 0x00, 0x00, 0x02, 0x00,
                            0x01, 0x02, 0x01, 0x03, 0x00, 0x01, 0x00, 0x04};

const std::string NO_SPACE = "No space left on device";
const std::string BROKEN_PIPE = "Broken pipe";

TEST_F(ProgramMessages, LostReportOnStandardOutputIsStatus1AndOneLineWithTheCause) {
  write_file(path("pic.pcx"), encode_pcx_picture(SMALL_INDICES, 4, 3));
  write_file(path("pic.spr"), SMALL_SPRITE);
  write_file(path("sprite.bin"), read_file(std::string(DEMO_DATA_DIR) + "/sprite.bin"));
  const std::string skipsprite_lost = "skipsprite: cannot write the report: ";
  const std::string skipconv_lost = "skipconv: cannot write the report: ";
  const struct {
    const char* name;
    const char* program;
    std::vector<std::string> args;
    StandardOutputTarget target;
    int status;
    std::string errors;  // all of standard error
    bool converts;       // out.spr is written, the sprite of pic.pcx
  } cases[] = {
      {"info", SKIPSPRITE_PATH, {"info", "pic.spr"}, STDOUT_TO_FULL_DEVICE, 1, skipsprite_lost + NO_SPACE + "\n", false},
      {"info --sheet", SKIPSPRITE_PATH, {"info", "--sheet", "sprite.bin"}, STDOUT_TO_FULL_DEVICE, 1,
       skipsprite_lost + NO_SPACE + "\n", false},
      {"info --sheet, reader gone", SKIPSPRITE_PATH, {"info", "--sheet", "sprite.bin"}, STDOUT_TO_CLOSED_PIPE, 1,
       skipsprite_lost + BROKEN_PIPE + "\n", false},
      {"--help", SKIPSPRITE_PATH, {"--help"}, STDOUT_TO_FULL_DEVICE, 1, skipsprite_lost + NO_SPACE + "\n", false},
      // Nothing is written on standard output, so nothing is lost.
      {"convert", SKIPSPRITE_PATH, {"convert", "pic.pcx", "out.spr"}, STDOUT_TO_FULL_DEVICE, 0, "", true},
      {"refusal", SKIPSPRITE_PATH, {"info", "missing.spr"}, STDOUT_TO_FULL_DEVICE, 1,
       "skipsprite: missing.spr: cannot open: No such file or directory\n", false},
      // A closed descriptor is opened on /dev/null, which takes the report.
      {"info, stdout closed", SKIPSPRITE_PATH, {"info", "pic.spr"}, STDOUT_CLOSED, 0, "", false},
      {"skipconv's banner", SKIPCONV_PATH, {"pic.pcx", "out.spr"}, STDOUT_TO_FULL_DEVICE, 1,
       skipconv_lost + NO_SPACE + "\n", true},
      {"skipconv's banner, reader gone", SKIPCONV_PATH, {"pic.pcx", "out.spr"}, STDOUT_TO_CLOSED_PIPE, 1,
       skipconv_lost + BROKEN_PIPE + "\n", true},
      {"skipconv's usage keeps status 2", SKIPCONV_PATH, {}, STDOUT_TO_FULL_DEVICE, 2,
       skipconv_lost + NO_SPACE + "\n", false},
      {"skipconv's File error. keeps status 1", SKIPCONV_PATH, {"missing.pcx", "out.spr"}, STDOUT_TO_FULL_DEVICE, 1,
       "skipconv: missing.pcx: cannot open: No such file or directory\n" + skipconv_lost + NO_SPACE + "\n", false},
      {"skipconv, stdout closed", SKIPCONV_PATH, {"pic.pcx", "out.spr"}, STDOUT_CLOSED, 0, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(path("out.spr").c_str());
    const ProgramRun run = run_program(c.program, folder, c.args, c.target);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, c.errors);
    if (c.converts) {
      EXPECT_EQ(read_file(path("out.spr")), SMALL_SPRITE);
    } else {
      EXPECT_FALSE(file_exists(path("out.spr")));
    }
  }
}

// `name` with each control byte as the messages show it.
std::string shown(const std::string& name) {
  std::string text = name;
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

TEST_F(ProgramMessages, NameWithControlBytesStaysOnTheMessagesLineAndIsUsedAsGiven) {
  const std::vector<std::string> names = {"no\nsuch.pcx", "tab\tand\rreturn.pcx", "esc\x1b[2J.pcx", "del\x7f.pcx",
                                          "caf\xc3\xa9.pcx"};
  const std::string no_such_file = ": cannot open: No such file or directory\n";
  const std::string no_folder = ": cannot create: No such file or directory\n";
  const std::string banner = " [ Format Converter ] : PCX To Zero-Skippin'-Sprite\nFile error.\n";
  write_file(path("pic.pcx"), encode_pcx_picture(SMALL_INDICES, 4, 3));
  write_file(path("pic.spr"), SMALL_SPRITE);
  for (const std::string& name : names) {
    SCOPED_TRACE(shown(name));
    const std::string in_no_folder = "missing/" + name;
    const struct {
      const char* what;
      const char* program;
      std::vector<std::string> args;
      std::string output;
      std::string first_error_line;
    } cases[] = {
        {"skipconv's input", SKIPCONV_PATH, {name, "out.spr"}, banner, "skipconv: " + shown(name) + no_such_file},
        {"skipconv's output", SKIPCONV_PATH, {"pic.pcx", in_no_folder}, banner,
         "skipconv: " + shown(in_no_folder) + no_folder},
        {"skipsprite info", SKIPSPRITE_PATH, {"info", name}, "", "skipsprite: " + shown(name) + no_such_file},
        {"skipsprite convert's output", SKIPSPRITE_PATH, {"convert", "pic.pcx", in_no_folder}, "",
         "skipsprite: " + shown(in_no_folder) + no_folder},
        {"skipsprite show's --scale", SKIPSPRITE_PATH, {"show", "pic.spr", "out.png", "--scale", name}, "",
         "skipsprite: --scale takes a whole number from 1 to 64, not \"" + shown(name) + "\"\n"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      const ProgramRun run = run_program(c.program, folder, c.args);
      EXPECT_EQ(run.output, c.output);
      EXPECT_EQ(run.errors.substr(0, run.errors.find('\n') + 1), c.first_error_line);
    }
  }
  // The name goes to the system as given: a file of that name is read.
  const std::string name = names[0];
  write_file(path(name), SMALL_SPRITE);
  const ProgramRun run = run_skipsprite(folder, {"info", name});
  EXPECT_EQ(run.status, 0) << run.errors;
  ASSERT_EQ(run_skipconv(folder, {"pic.pcx", name + ".spr"}).status, 0);
  EXPECT_EQ(read_file(path(name + ".spr")), SMALL_SPRITE);
}

// A folder that refuses writing is named as the cause, by skipconv and by skipsprite alike: by the name
// given, or by the current folder's path for a bare name; so is one that holds read-only old files, which
// it would refuse to replace were they writable. A read-only file in a writable folder is its own cause.
// Run as nobody when the test is root's, since permissions do not bind root.
TEST_F(ProgramMessages, FolderThatRefusesWritingIsNamedAsTheCause) {
  write_file(path("pic.pcx"), encode_pcx_picture(SMALL_INDICES, 4, 3));
  write_file(path("pic.spr"), SMALL_SPRITE);
  // A background and a frame for data: a 320 x 200 grey picture and a 2 x 2 RGBA one.
  write_file(path("back.png"), make_true_colour_png(Bytes(320 * 200 * 3, 90), 320, 200, false));
  write_file(path("frame.png"), make_true_colour_png(Bytes(2 * 2 * 4, 200), 2, 2, true));
  const std::vector<std::string> frames(10, "frame.png");
  std::vector<std::string> data_args = {"data", "back.png"};
  data_args.insert(data_args.end(), frames.begin(), frames.end());
  std::vector<std::string> data_kept_args = data_args;
  std::vector<std::string> data_new_args = data_args;
  data_new_args.push_back("locked/mine");
  data_args.push_back("locked");
  data_kept_args.push_back("kept");
  // Folders holding read-only old outputs: one that may not be written, one that may.
  for (const char* holder : {"kept", "open"}) {
    ASSERT_EQ(mkdir(path(holder).c_str(), 0777), 0);
    for (const char* old : {"sprite.bin", "back.bin", "palette.bin", "w.spr"}) {
      const std::string file = path(std::string(holder) + "/" + old);
      write_file(file, {'o', 'l', 'd'});
      ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    }
  }
  ASSERT_EQ(chmod(path("kept").c_str(), 0555), 0);
  ASSERT_EQ(chmod(path("open").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(path("locked").c_str(), 0555), 0);
  ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
  ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
  char canonical[PATH_MAX];
  ASSERT_NE(realpath(path("locked").c_str(), canonical), nullptr);
  const std::string by_name = ": cannot create: the folder \"locked\" is not writable\n";
  const std::string by_path = std::string(": cannot create: the folder \"") + canonical + "\" is not writable\n";
  const struct {
    const char* program;
    std::vector<std::string> args;
    std::string working_folder;  // inside the test's folder, "" for the folder itself
    std::string errors;
  } cases[] = {
      {SKIPCONV_PATH, {"pic.pcx", "locked/w.spr"}, "", "skipconv: locked/w.spr" + by_name},
      {SKIPCONV_PATH, {"../pic.pcx", "w.spr"}, "locked", "skipconv: w.spr" + by_path},
      {SKIPSPRITE_PATH, {"convert", "pic.pcx", "locked/w.spr"}, "", "skipsprite: locked/w.spr" + by_name},
      {SKIPSPRITE_PATH, {"show", "pic.spr", "locked/w.png"}, "", "skipsprite: locked/w.png" + by_name},
      {SKIPSPRITE_PATH, {"convert", "../pic.pcx", "w.spr"}, "locked", "skipsprite: w.spr" + by_path},
      {SKIPSPRITE_PATH, data_args, "", "skipsprite: locked/sprite.bin" + by_name},
      // A folder to be made in one that refuses it: that one is named.
      {SKIPSPRITE_PATH, data_new_args, "",
       "skipsprite: locked/mine: cannot make the folder: the folder \"locked\" is not writable\n"},
      {SKIPSPRITE_PATH, data_kept_args, "", "skipsprite: kept/sprite.bin: cannot create: the folder \"kept\" is not writable\n"},
      {SKIPSPRITE_PATH, {"convert", "pic.pcx", "kept/w.spr"}, "", "skipsprite: kept/w.spr: cannot create: the folder \"kept\" is not writable\n"},
      {SKIPCONV_PATH, {"pic.pcx", "kept/w.spr"}, "", "skipconv: kept/w.spr: cannot create: the folder \"kept\" is not writable\n"},
      {SKIPSPRITE_PATH, {"convert", "pic.pcx", "open/w.spr"}, "", "skipsprite: open/w.spr: cannot create: Permission denied\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.args.back());
    std::vector<std::string> args = c.args;
    std::string program = c.program;
    if (geteuid() == 0) {
      args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", c.program});
      program = "/usr/bin/setpriv";
    }
    const ProgramRun run = run_program(program, c.working_folder.empty() ? folder : path(c.working_folder), args);
    if (run.status == 127) GTEST_SKIP() << "setpriv could not run the program as nobody";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, c.errors);
  }
  EXPECT_TRUE(list_folder(path("locked")).empty());
  EXPECT_EQ(read_file(path("kept/sprite.bin")), Bytes({'o', 'l', 'd'}));
  EXPECT_EQ(list_folder(path("kept")).size(), 4u);
  EXPECT_EQ(list_folder(path("open")).size(), 4u);
  chmod(path("kept").c_str(), 0755);  // so that the test's folder can be removed by whoever runs it
}

}  // namespace
