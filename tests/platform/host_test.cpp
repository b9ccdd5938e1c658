// The hosts: the settings parsed from given values and read from the environment, the kinds of host,
// the headless host's passes and mouse script, the screenshot PNG read back with libpng, the recording
// read back with giflib, a window that cannot open, and the window host's key and pointer mapping and
// its scaled picture.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "demo/host/kinds/headless_host.h"
#include "demo/host/host.h"
#include "demo/machine/pc/pc.h"
#include "demo/host/pc_keys.h"
#include "demo/platform/services.h"
#include "demo/host/kinds/window_host.h"
#include "tests/platform/recorded_gif.h"

namespace {

const char* const HOST_VARIABLES[] = {"SPANDEMO_HOST",       "SPANDEMO_PASSES", "SPANDEMO_MOUSE",
                                      "SPANDEMO_SCREENSHOT", "SPANDEMO_RATE",   "SPANDEMO_RECORD"};
// Variables that the window tests change to keep SDL from finding a display.
const char* const DISPLAY_VARIABLES[] = {"SDL_VIDEODRIVER", "XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"};
constexpr int SAVED_VARIABLES = std::size(HOST_VARIABLES) + std::size(DISPLAY_VARIABLES);

// Sets `name` to `value`, or removes it when `value` is null.
void put_env(const char* name, const char* value) {
  if (value == nullptr) {
    unsetenv(name);
  } else {
    setenv(name, value, 1);
  }
}

// One environment variable as it was before a test: its value, or unset.
struct SavedVariable {
  const char* name;
  bool set;
  std::string value;
};

// Each test starts with none of the host's variables set, closes whatever it opened and leaves the
// environment as it found it, the display's variables included.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int n = 0;
    for (const char* name : HOST_VARIABLES) save(name, &saved_[n++]);
    for (const char* name : DISPLAY_VARIABLES) save(name, &saved_[n++]);
    for (const char* name : HOST_VARIABLES) unsetenv(name);
    mouse_x = 0;
    mouse_y = 0;
  }
  void TearDown() override {
    host_close();
    for (const SavedVariable& v : saved_) put_env(v.name, v.set ? v.value.c_str() : nullptr);
  }
  static void save(const char* name, SavedVariable* out) {
    const char* value = std::getenv(name);
    *out = {name, value != nullptr, value != nullptr ? value : ""};
  }
  // A file name in the test's temporary folder, removed first.
  std::string temp_file(const char* name) {
    std::string path = testing::TempDir() + "platform_host_test_" +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + "_" + name;
    std::remove(path.c_str());
    return path;
  }
 private:
  SavedVariable saved_[SAVED_VARIABLES];
};

// Parses `variables` into a settings record of the test's own; the status, with the line in `message`.
int parse(const HostVariables& variables, HostSettings* settings, std::string* message) {
  char text[HOST_MESSAGE_CAPACITY] = "";
  const int status = host_parse_settings(&variables, settings, text, HOST_MESSAGE_CAPACITY);
  *message = text;
  return status;
}

// The kind of host named `name` in the table, or null.
const HostKind* kind_named(const char* name) {
  for (int i = 0; i < HOST_KIND_COUNT; ++i) {
    if (std::strcmp(HOST_KINDS[i].name, name) == 0) return &HOST_KINDS[i];
  }
  return nullptr;
}

TEST(HostSettingsParse, RefusesValuesThatDoNotParseWithOneLineNamingTheVariable) {
  const std::string host = " is not a host; use \"window\" or \"headless\"";
  const std::string passes = " is not a number of passes from 0 to 2147483647";
  const std::string mouse =
      " is not a list of X,Y positions separated by spaces, X from 0 to 639 and Y from 0 to 199";
  const std::string rate = " is not a number of passes per second from 1 to 1000, or \"max\"";
  std::string long_value(5000, '7');
  long_value[10] = '\n';
  const std::string long_screenshot(SCREENSHOT_PATH_CAPACITY, 'p');
  const std::string long_record(RECORD_PATH_CAPACITY, 'r');
  std::string too_many;
  for (int i = 0; i <= MOUSE_SCRIPT_CAPACITY; ++i) too_many += std::to_string(i % 640) + "," + std::to_string(i % 200) + " ";
  const struct {
    HostVariables variables;
    std::string message;
  } cases[] = {
      {{.host = ""}, "SPANDEMO_HOST: \"\"" + host},
      {{.host = "Headless"}, "SPANDEMO_HOST: \"Headless\"" + host},
      {{.host = "headless "}, "SPANDEMO_HOST: \"headless \"" + host},
      {{.host = "sdl"}, "SPANDEMO_HOST: \"sdl\"" + host},
      // The host is named before anything else is looked at.
      {{.host = "sdl", .passes = "x", .screenshot = ""}, "SPANDEMO_HOST: \"sdl\"" + host},
      {{.host = "headless", .passes = ""}, "SPANDEMO_PASSES: \"\"" + passes},
      {{.host = "headless", .passes = "abc"}, "SPANDEMO_PASSES: \"abc\"" + passes},
      {{.host = "headless", .passes = "-1"}, "SPANDEMO_PASSES: \"-1\"" + passes},
      {{.host = "headless", .passes = "+3"}, "SPANDEMO_PASSES: \"+3\"" + passes},
      {{.host = "headless", .passes = " 3"}, "SPANDEMO_PASSES: \" 3\"" + passes},
      {{.host = "headless", .passes = "3 "}, "SPANDEMO_PASSES: \"3 \"" + passes},
      {{.host = "headless", .passes = "10x"}, "SPANDEMO_PASSES: \"10x\"" + passes},
      {{.host = "headless", .passes = "1.5"}, "SPANDEMO_PASSES: \"1.5\"" + passes},
      {{.host = "headless", .passes = "2147483648"}, "SPANDEMO_PASSES: \"2147483648\"" + passes},
      {{.host = "headless", .passes = "99999999999999999999999"},
       "SPANDEMO_PASSES: \"99999999999999999999999\"" + passes},
      {{.host = "headless", .mouse = ""}, "SPANDEMO_MOUSE: \"\"" + mouse},
      {{.host = "headless", .mouse = "   "}, "SPANDEMO_MOUSE: \"   \"" + mouse},
      {{.host = "headless", .mouse = "320"}, "SPANDEMO_MOUSE: \"320\"" + mouse},
      {{.host = "headless", .mouse = "320,"}, "SPANDEMO_MOUSE: \"320,\"" + mouse},
      {{.host = "headless", .mouse = ",100"}, "SPANDEMO_MOUSE: \",100\"" + mouse},
      {{.host = "headless", .mouse = "640,100"}, "SPANDEMO_MOUSE: \"640,100\"" + mouse},
      {{.host = "headless", .mouse = "639,200"}, "SPANDEMO_MOUSE: \"639,200\"" + mouse},
      {{.host = "headless", .mouse = "-1,5"}, "SPANDEMO_MOUSE: \"-1,5\"" + mouse},
      {{.host = "headless", .mouse = "1,-5"}, "SPANDEMO_MOUSE: \"1,-5\"" + mouse},
      {{.host = "headless", .mouse = "320, 100"}, "SPANDEMO_MOUSE: \"320, 100\"" + mouse},
      {{.host = "headless", .mouse = "320,100,5"}, "SPANDEMO_MOUSE: \"320,100,5\"" + mouse},
      {{.host = "headless", .mouse = "320,100x"}, "SPANDEMO_MOUSE: \"320,100x\"" + mouse},
      {{.host = "headless", .mouse = "320,100;0,0"}, "SPANDEMO_MOUSE: \"320,100;0,0\"" + mouse},
      // A control byte is shown as '?', so that the message stays on one line.
      {{.host = "headless", .mouse = "320,100\t0,0"}, "SPANDEMO_MOUSE: \"320,100?0,0\"" + mouse},
      {{.host = "headless", .mouse = "0,0 9,9 abc"}, "SPANDEMO_MOUSE: \"0,0 9,9 abc\"" + mouse},
      // A long value is cut short.
      {{.host = "headless", .mouse = long_value.c_str()},
       "SPANDEMO_MOUSE: \"" + std::string(10, '7') + "?" + std::string(49, '7') + "...\"" + mouse},
      {{.host = "headless", .mouse = too_many.c_str()}, "SPANDEMO_MOUSE: more than 1024 positions"},
      // A host without scripted input refuses them all the same, the default host too.
      {{.host = "window", .passes = "7x"}, "SPANDEMO_PASSES: \"7x\"" + passes},
      {{.host = "window", .mouse = "abc"}, "SPANDEMO_MOUSE: \"abc\"" + mouse},
      {{.passes = "12", .mouse = "abc"}, "SPANDEMO_MOUSE: \"abc\"" + mouse},
      {{.host = "window", .mouse = too_many.c_str()}, "SPANDEMO_MOUSE: more than 1024 positions"},
      {{.host = "headless", .screenshot = ""}, "SPANDEMO_SCREENSHOT: the file name is empty"},
      {{.host = "window", .screenshot = ""}, "SPANDEMO_SCREENSHOT: the file name is empty"},
      {{.screenshot = ""}, "SPANDEMO_SCREENSHOT: the file name is empty"},
      {{.screenshot = long_screenshot.c_str()}, "SPANDEMO_SCREENSHOT: the file name is longer than 4095 bytes"},
      {{.host = "window", .rate = "0"}, "SPANDEMO_RATE: \"0\"" + rate},
      {{.host = "window", .rate = "1001"}, "SPANDEMO_RATE: \"1001\"" + rate},
      {{.host = "headless", .rate = ""}, "SPANDEMO_RATE: \"\"" + rate},
      {{.host = "headless", .rate = "Max"}, "SPANDEMO_RATE: \"Max\"" + rate},
      {{.host = "headless", .rate = "70 "}, "SPANDEMO_RATE: \"70 \"" + rate},
      {{.host = "headless", .rate = "-5"}, "SPANDEMO_RATE: \"-5\"" + rate},
      {{.host = "headless", .rate = "12.5"}, "SPANDEMO_RATE: \"12.5\"" + rate},
      {{.host = "headless", .record = ""}, "SPANDEMO_RECORD: the file name is empty"},
      {{.host = "window", .record = long_record.c_str()}, "SPANDEMO_RECORD: the file name is longer than 4095 bytes"},
  };
  static HostSettings settings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.substr(0, 120));
    std::string message;
    EXPECT_EQ(parse(c.variables, &settings, &message), HOST_BAD_SETTING);
    EXPECT_EQ(message, c.message);
  }
}

TEST(HostSettingsParse, AcceptedValuesGiveTheirSettings) {
  std::string full;
  for (int i = 0; i < MOUSE_SCRIPT_CAPACITY; ++i) full += std::to_string(i % 640) + "," + std::to_string(i % 200) + " ";
  const std::string longest_path(SCREENSHOT_PATH_CAPACITY - 1, 'p');
  const struct {
    HostVariables variables;
    const char* kind;
    uint32_t passes;
    int mouse_count;
    MousePosition first, last;
    uint32_t rate;
    const char* screenshot;  // the path, or null when none is asked for
    const char* record;
  } cases[] = {
      {{}, "window", 1, 1, {320, 100}, {320, 100}, 70, nullptr, nullptr},
      {{.host = "window"}, "window", 1, 1, {320, 100}, {320, 100}, 70, nullptr, nullptr},
      {{.host = "headless"}, "headless", 1, 1, {320, 100}, {320, 100}, RATE_UNPACED, nullptr, nullptr},
      {{.host = "headless", .passes = "0", .mouse = "0,0"}, "headless", 0, 1, {0, 0}, {0, 0}, RATE_UNPACED, nullptr,
       nullptr},
      {{.host = "headless", .passes = "10", .mouse = "639,199"}, "headless", 10, 1, {639, 199}, {639, 199},
       RATE_UNPACED, nullptr, nullptr},
      {{.host = "headless", .passes = "007", .mouse = "007,008"}, "headless", 7, 1, {7, 8}, {7, 8}, RATE_UNPACED,
       nullptr, nullptr},
      {{.host = "headless", .passes = "2147483647", .mouse = "1,2 3,4"}, "headless", 2147483647u, 2, {1, 2}, {3, 4},
       RATE_UNPACED, nullptr, nullptr},
      {{.host = "headless", .passes = "11", .mouse = "  320,100   0,0 639,199 "}, "headless", 11, 3, {320, 100},
       {639, 199}, RATE_UNPACED, nullptr, nullptr},
      {{.host = "headless", .mouse = full.c_str()}, "headless", 1, MOUSE_SCRIPT_CAPACITY, {0, 0},
       {(MOUSE_SCRIPT_CAPACITY - 1) % 640, (MOUSE_SCRIPT_CAPACITY - 1) % 200}, RATE_UNPACED, nullptr, nullptr},
      // The scripted input is the headless host's: a window checks it and keeps its own defaults.
      {{.host = "window", .passes = "12", .mouse = "5,6 7,8"}, "window", 1, 1, {320, 100}, {320, 100}, 70, nullptr,
       nullptr},
      {{.host = "headless", .rate = "1"}, "headless", 1, 1, {320, 100}, {320, 100}, 1, nullptr, nullptr},
      {{.host = "window", .rate = "1000"}, "window", 1, 1, {320, 100}, {320, 100}, 1000, nullptr, nullptr},
      {{.host = "window", .rate = "max", .record = "run.gif"}, "window", 1, 1, {320, 100}, {320, 100}, RATE_UNPACED,
       nullptr, "run.gif"},
      {{.host = "headless", .screenshot = "shot.png", .rate = "35", .record = "run.gif"}, "headless", 1, 1,
       {320, 100}, {320, 100}, 35, "shot.png", "run.gif"},
      {{.screenshot = longest_path.c_str()}, "window", 1, 1, {320, 100}, {320, 100}, 70, longest_path.c_str(),
       nullptr},
  };
  static HostSettings settings;
  for (const auto& c : cases) {
    const HostVariables& v = c.variables;
    SCOPED_TRACE(testing::Message() << "HOST=" << (v.host ? v.host : "(unset)") << " PASSES="
                                    << (v.passes ? v.passes : "(unset)") << " MOUSE="
                                    << (v.mouse ? std::string(v.mouse).substr(0, 40) : "(unset)")
                                    << " RATE=" << (v.rate ? v.rate : "(unset)"));
    std::string message;
    ASSERT_EQ(parse(v, &settings, &message), HOST_OK) << message;
    EXPECT_EQ(settings.kind, kind_named(c.kind));
    EXPECT_EQ(settings.passes, c.passes);
    ASSERT_EQ(settings.mouse_count, c.mouse_count);
    EXPECT_EQ(settings.mouse[0].x, c.first.x);
    EXPECT_EQ(settings.mouse[0].y, c.first.y);
    EXPECT_EQ(settings.mouse[c.mouse_count - 1].x, c.last.x);
    EXPECT_EQ(settings.mouse[c.mouse_count - 1].y, c.last.y);
    EXPECT_EQ(settings.rate, c.rate);
    EXPECT_EQ(settings.screenshot, c.screenshot != nullptr);
    EXPECT_STREQ(settings.screenshot_path, c.screenshot != nullptr ? c.screenshot : "");
    EXPECT_EQ(settings.record, c.record != nullptr);
    EXPECT_STREQ(settings.record_path, c.record != nullptr ? c.record : "");
  }
}

TEST(HostSettingsParse, EveryKindIsNamedByItsNameAndStartsAtItsOwnPace) {
  ASSERT_GE(HOST_KIND_COUNT, 2);
  static HostSettings settings;
  for (int i = 0; i < HOST_KIND_COUNT; ++i) {
    SCOPED_TRACE(HOST_KINDS[i].name);
    std::string message;
    ASSERT_EQ(parse({.host = HOST_KINDS[i].name}, &settings, &message), HOST_OK) << message;
    EXPECT_EQ(settings.kind, &HOST_KINDS[i]);
    EXPECT_EQ(settings.rate, HOST_KINDS[i].default_rate);
  }
  EXPECT_EQ(kind_named("window")->default_rate, DISPLAY_REFRESH_RATE);
  EXPECT_EQ(kind_named("headless")->default_rate, RATE_UNPACED);
}

// The settings come from the environment itself: each variable reaches its setting, and host_open takes
// them or, refusing one, opens nothing.
using HostEnvironment = HostTest;

TEST_F(HostEnvironment, EachVariableIsReadFromTheEnvironment) {
  static HostSettings settings_record;
  HostSettings* settings = &settings_record;
  char message[HOST_MESSAGE_CAPACITY] = "";
  ASSERT_EQ(host_read_settings(settings, message, HOST_MESSAGE_CAPACITY), HOST_OK) << message;
  EXPECT_EQ(settings->kind, &HOST_KINDS[0]);
  EXPECT_FALSE(settings->screenshot);
  EXPECT_FALSE(settings->record);
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "12");
  put_env("SPANDEMO_MOUSE", "5,6 7,8");
  put_env("SPANDEMO_SCREENSHOT", "shot.png");
  put_env("SPANDEMO_RATE", "35");
  put_env("SPANDEMO_RECORD", "run.gif");
  ASSERT_EQ(host_read_settings(settings, message, HOST_MESSAGE_CAPACITY), HOST_OK) << message;
  EXPECT_EQ(settings->kind, kind_named("headless"));
  EXPECT_EQ(settings->passes, 12u);
  ASSERT_EQ(settings->mouse_count, 2);
  EXPECT_EQ(settings->mouse[1].x, 7);
  EXPECT_EQ(settings->mouse[1].y, 8);
  EXPECT_STREQ(settings->screenshot_path, "shot.png");
  EXPECT_EQ(settings->rate, 35u);
  EXPECT_STREQ(settings->record_path, "run.gif");
}

TEST_F(HostEnvironment, OpenTakesTheSettingsOrRefusingOneOpensNothing) {
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "1.5");
  EXPECT_EQ(host_open(), HOST_BAD_SETTING);
  EXPECT_FALSE(host.open);
  EXPECT_EQ(std::string(host_error()).rfind("SPANDEMO_PASSES: ", 0), 0u) << host_error();
  put_env("SPANDEMO_PASSES", "4");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  EXPECT_TRUE(host.open);
  EXPECT_EQ(host.settings.kind, kind_named("headless"));
  EXPECT_EQ(host.settings.passes, 4u);
  EXPECT_EQ(host_close(), HOST_OK);
  EXPECT_FALSE(host.open);
}

TEST_F(HostEnvironment, EveryKindRefusesAValueThatDoesNotParseWithTheSameLine) {
  const struct {
    const char* name;
    const char* value;
  } bad[] = {{"SPANDEMO_PASSES", "7x"}, {"SPANDEMO_MOUSE", "abc"}, {"SPANDEMO_MOUSE", "640,0"},
             {"SPANDEMO_RATE", "fast"}};
  for (const auto& b : bad) {
    SCOPED_TRACE(std::string(b.name) + "=" + b.value);
    put_env(b.name, b.value);
    std::string first;
    for (int i = 0; i < HOST_KIND_COUNT; ++i) {
      SCOPED_TRACE(HOST_KINDS[i].name);
      put_env("SPANDEMO_HOST", HOST_KINDS[i].name);
      // Refused before anything is opened: a window kind needs no display for it.
      EXPECT_EQ(host_open(), HOST_BAD_SETTING);
      EXPECT_FALSE(host.open);
      const std::string line = host_error();
      EXPECT_EQ(line.rfind(std::string(b.name) + ": \"" + b.value + "\"", 0), 0u) << line;
      if (i == 0) first = line;
      EXPECT_EQ(line, first);
    }
    put_env(b.name, nullptr);
  }
}

TEST_F(HostEnvironment, WindowThatCannotOpenNamesTheHeadlessHost) {
  const struct {
    const char* host;
    const char* video_driver;
    const char* runtime_dir;
  } cases[] = {
      {nullptr, "x11", nullptr},
      {"window", "x11", nullptr},
      {nullptr, nullptr, nullptr},
      {nullptr, nullptr, "/tmp"},  // SDL would fall back to a driver that shows nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "HOST=" << (c.host ? c.host : "(unset)") << " SDL_VIDEODRIVER="
                                    << (c.video_driver ? c.video_driver : "(unset)")
                                    << " XDG_RUNTIME_DIR=" << (c.runtime_dir ? c.runtime_dir : "(unset)"));
    put_env("SPANDEMO_HOST", c.host);
    put_env("SDL_VIDEODRIVER", c.video_driver);
    put_env("XDG_RUNTIME_DIR", c.runtime_dir);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(host_open(), HOST_FAILED);
    const std::string message = host_error();
    EXPECT_NE(message.find("SPANDEMO_HOST=headless"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_FALSE(host.open);
    EXPECT_EQ(pc.video.mode, MODE_TEXT_03H);
  }
}

using HeadlessHost = HostTest;

TEST_F(HeadlessHost, KeyPendingIsZeroForTheFirstPassesThenEscOnEveryCall) {
  for (const char* passes : {"0", "1", "3"}) {
    SCOPED_TRACE(passes);
    put_env("SPANDEMO_HOST", "headless");
    put_env("SPANDEMO_PASSES", passes);
    ASSERT_EQ(host_open(), HOST_OK) << host_error();
    const int n = std::atoi(passes);
    for (int call = 0; call < n; ++call) EXPECT_EQ(key_pending(), 0) << "call " << call;
    for (int call = n; call < n + 4; ++call) EXPECT_EQ(key_pending(), KEY_ESC) << "call " << call;
    EXPECT_EQ(pc.keys.count, 1);  // pushed once, never taken
    host_close();
  }
}

TEST_F(HeadlessHost, DefaultIsOnePass) {
  put_env("SPANDEMO_HOST", "headless");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  EXPECT_EQ(key_pending(), 0);
  EXPECT_EQ(key_pending(), KEY_ESC);
}

TEST_F(HeadlessHost, PollNumberKGivesPositionKModuloTheirNumber) {
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_MOUSE", "320,100 0,0 639,199");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  const struct {
    int16_t x, y;
  } expected[] = {{160, 100}, {0, 0}, {319, 199}, {160, 100}, {0, 0}, {319, 199}, {160, 100}};
  for (const auto& e : expected) {
    poll_mouse();
    EXPECT_EQ(mouse_x, e.x);
    EXPECT_EQ(mouse_y, e.y);
  }
  EXPECT_EQ(headless_host.mouse_polls, 7u);
}

TEST_F(HeadlessHost, DefaultMouseIsTheCentre) {
  put_env("SPANDEMO_HOST", "headless");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  poll_mouse();
  EXPECT_EQ(mouse_x, 160);
  EXPECT_EQ(mouse_y, 100);
}

TEST_F(HeadlessHost, AfterCloseTheServicesActAsTheBareMachine) {
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "0");
  put_env("SPANDEMO_MOUSE", "0,0");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  host_close();
  EXPECT_EQ(key_pending(), 0);
  pc.mouse.raw_x = 50;
  poll_mouse();
  EXPECT_EQ(mouse_x, 25);
}

// What the test reads back from a PNG file.
struct PngContents {
  png_uint_32 width, height;
  int bit_depth, colour_type, palette_count;
  png_color palette[256];
  uint8_t pixels[SCREEN_BYTES];
};

// Reads a 320 x 200 palette PNG with libpng; false when it is not one.
bool read_png(const char* path, PngContents* out) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &out->width, &out->height, &out->bit_depth, &out->colour_type, nullptr, nullptr, nullptr);
    png_colorp palette = nullptr;
    out->palette_count = 0;
    if (png_get_PLTE(png, info, &palette, &out->palette_count) != 0) {
      std::memcpy(out->palette, palette, sizeof(png_color) * static_cast<size_t>(out->palette_count));
    }
    if (out->width == SCREEN_WIDTH && out->height == SCREEN_HEIGHT && out->bit_depth == 8) {
      png_bytep rows[SCREEN_HEIGHT];
      for (int y = 0; y < SCREEN_HEIGHT; ++y) rows[y] = out->pixels + y * SCREEN_WIDTH;
      png_read_image(png, rows);
      png_read_end(png, nullptr);
      ok = true;
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}

using Screenshot = HostTest;

TEST_F(Screenshot, SwitchToTextModeWritesTheFrameAsAnIndexedPngOfTheWidenedDac) {
  const std::string path = temp_file("shot.png");
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_SCREENSHOT", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();

  // Palette bytes as loaded and the 8-bit colours the picture must carry for them; every other entry
  // holds 16, 16, 16, shown as 65, 65, 65.
  const struct {
    int entry;
    uint8_t loaded[3];
    uint8_t shown[3];
  } colours[] = {
      {0, {0, 1, 63}, {0, 4, 255}},
      {1, {200, 21, 42}, {32, 85, 170}},  // only the low six bits of 200 reach the DAC: 8
      {2, {32, 62, 64}, {130, 251, 0}},
      {128, {7, 15, 31}, {28, 60, 125}},
      {254, {255, 128, 33}, {255, 0, 134}},
      {255, {48, 47, 16}, {195, 190, 65}},
  };
  set_graphics_mode();
  uint8_t block[PALETTE_ENTRIES * 3];
  std::memset(block, 16, sizeof block);
  for (const auto& c : colours) std::memcpy(block + c.entry * 3, c.loaded, 3);
  load_palette(block);
  for (int i = 0; i < SCREEN_BYTES; ++i) display_frame[i] = static_cast<uint8_t>((i % SCREEN_WIDTH) ^ (i / 97));
  uint8_t expected_pixels[SCREEN_BYTES];
  std::memcpy(expected_pixels, display_frame, SCREEN_BYTES);
  EXPECT_FALSE(std::filesystem::exists(path));  // nothing before the switch

  set_text_mode();
  EXPECT_EQ(display_frame[12345], 0);  // the mode set cleared the frame after the picture was taken
  EXPECT_EQ(host_close(), HOST_OK) << host_error();

  static PngContents png;
  ASSERT_TRUE(read_png(path.c_str(), &png));
  EXPECT_EQ(png.width, 320u);
  EXPECT_EQ(png.height, 200u);
  EXPECT_EQ(png.bit_depth, 8);
  EXPECT_EQ(png.colour_type, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(png.palette_count, 256);
  uint8_t shown[256][3];
  std::memset(shown, 65, sizeof shown);
  for (const auto& c : colours) std::memcpy(shown[c.entry], c.shown, 3);
  for (int entry = 0; entry < 256; ++entry) {
    SCOPED_TRACE(entry);
    ASSERT_EQ(png.palette[entry].red, shown[entry][0]);
    ASSERT_EQ(png.palette[entry].green, shown[entry][1]);
    ASSERT_EQ(png.palette[entry].blue, shown[entry][2]);
  }
  EXPECT_EQ(std::memcmp(png.pixels, expected_pixels, SCREEN_BYTES), 0);
}

TEST_F(Screenshot, KeyWaitingAtOnceGivesTheClearedFrameUnderTheLoadedPalette) {
  const std::string path = temp_file("cleared.png");
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "0");
  put_env("SPANDEMO_SCREENSHOT", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  uint8_t block[PALETTE_ENTRIES * 3];
  std::memset(block, 63, sizeof block);
  load_palette(block);
  ASSERT_NE(key_pending(), 0);
  set_text_mode();
  EXPECT_EQ(host_close(), HOST_OK) << host_error();

  static PngContents png;
  ASSERT_TRUE(read_png(path.c_str(), &png));
  for (int i = 0; i < SCREEN_BYTES; ++i) ASSERT_EQ(png.pixels[i], 0) << i;
  EXPECT_EQ(png.palette[0].red, 255);
}

TEST_F(Screenshot, FileThatCannotBeCreatedIsRefusedAtOpen) {
  const struct {
    std::string path;
    const char* cause;
  } cases[] = {
      {testing::TempDir() + "no-such-folder/shot.png", "No such file or directory"},
      {testing::TempDir(), "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    put_env("SPANDEMO_HOST", "headless");
    put_env("SPANDEMO_SCREENSHOT", c.path.c_str());
    EXPECT_EQ(host_open(), HOST_FAILED);
    EXPECT_FALSE(host.open);
    const std::string message = host_error();
    EXPECT_EQ(message, "SPANDEMO_SCREENSHOT: cannot create \"" + c.path + "\": " + c.cause);
  }
}

TEST_F(Screenshot, WriteThatFailsIsReportedAtCloseWithTheCause) {
  // A device is written in place, and this one refuses every byte.
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_SCREENSHOT", "/dev/full");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  // Pixels that do not compress: the picture outgrows the stream's buffer while libpng writes it, so the
  // failure shows during the encoding, not only when the output is finished.
  uint32_t noise = 12345;
  for (int i = 0; i < SCREEN_BYTES; ++i) {
    noise = noise * 1103515245u + 12345u;
    display_frame[i] = static_cast<uint8_t>(noise >> 24);
  }
  set_text_mode();
  EXPECT_EQ(pc.video.mode, MODE_TEXT_03H);  // the switch happens all the same
  EXPECT_EQ(host_close(), HOST_FAILED);
  EXPECT_STREQ(host_error(), "SPANDEMO_SCREENSHOT: cannot write \"/dev/full\": No space left on device");
}

TEST_F(Screenshot, ClosedBeforeTextModeLeavesTheOldFileAndNoTemporaryFile) {
  const std::string path = temp_file("kept.png");
  std::FILE* old = std::fopen(path.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  std::fputs("old", old);
  std::fclose(old);
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_SCREENSHOT", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  EXPECT_EQ(host_close(), HOST_OK);
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string temporary_start = "." + std::filesystem::path(path).filename().string() + ".";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    EXPECT_NE(entry.path().filename().string().rfind(temporary_start, 0), 0u) << entry.path();
  }
  std::remove(path.c_str());
}

TEST_F(Screenshot, NoneWithoutTheVariable) {
  const std::string path = temp_file("unasked.png");
  put_env("SPANDEMO_HOST", "headless");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  set_text_mode();
  EXPECT_EQ(host_close(), HOST_OK);
  EXPECT_FALSE(std::filesystem::exists(path));
}

using Recording = HostTest;

// The names in the folder of `path` that look like the output writer's temporary files for it.
std::vector<std::string> temporaries_beside(const std::string& path) {
  std::vector<std::string> found;
  const std::filesystem::path file(path);
  const std::string start = "." + file.filename().string() + ".";
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(start, 0) == 0) found.push_back(name);
  }
  return found;
}

// A palette block of 6-bit intensities that differ from entry to entry, shifted by `seed`.
void make_palette(int seed, uint8_t block[PALETTE_ENTRIES * 3]) {
  for (int i = 0; i < PALETTE_ENTRIES * 3; ++i) block[i] = static_cast<uint8_t>((i * 5 + seed) & DAC_MAX);
}

TEST_F(Recording, EachKeyCheckAfterTheFirstInGraphicsModeAddsTheFrameThroughItsColours) {
  const std::string path = temp_file("run.gif");
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "100");
  put_env("SPANDEMO_RATE", "50");  // the fastest pace at which every pass is an image
  put_env("SPANDEMO_RECORD", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  EXPECT_EQ(key_pending(), 0);  // text mode: nothing is recorded
  set_graphics_mode();
  uint8_t first_palette[PALETTE_ENTRIES * 3];
  uint8_t other_palette[PALETTE_ENTRIES * 3];
  make_palette(0, first_palette);
  make_palette(17, other_palette);
  load_palette(first_palette);
  EXPECT_EQ(key_pending(), 0);  // the first check comes before any pass: nothing is recorded

  // What each pass leaves in the frame, and what the image written for it must be.
  enum Change : uint8_t { PATTERN, NOTHING, BOX, EVERY_INDEX };
  const struct {
    const char* name;
    Change change;
    const uint8_t* palette;  // loaded before the check, or null
    const uint8_t* shown;    // the palette in the DAC at the check
    int left, top, width, height;
    bool transparent;        // unchanged pixels are left transparent
    bool local;              // the image has a colour map of its own
  } passes[] = {
      {"first image: whole", PATTERN, nullptr, first_palette, 0, 0, 320, 200, false, false},
      {"nothing changed: one pixel", NOTHING, nullptr, first_palette, 0, 0, 1, 1, false, false},
      {"a box changed: that box", BOX, nullptr, first_palette, 100, 50, 40, 10, true, false},
      {"every index among the changes: no index left for transparency", EVERY_INDEX, nullptr, first_palette, 0, 120,
       320, 2, false, false},
      {"new colours: whole, a map of its own", NOTHING, other_palette, other_palette, 0, 0, 320, 200, false, true},
      {"the first colours again: whole, the global map", NOTHING, first_palette, first_palette, 0, 0, 320, 200, false,
       false},
      {"a box changed again", BOX, nullptr, first_palette, 100, 50, 40, 10, true, false},
  };
  std::vector<std::vector<uint8_t>> frames;
  uint8_t box_colour = 7;
  for (const auto& pass : passes) {
    switch (pass.change) {
      case PATTERN:
        for (int i = 0; i < SCREEN_BYTES; ++i) display_frame[i] = static_cast<uint8_t>((i % SCREEN_WIDTH) ^ (i / 97));
        break;
      case NOTHING:
        break;
      case BOX:
        for (int y = 50; y < 60; ++y) {
          for (int x = 100; x < 140; ++x) {
            if ((x + y) % 3 != 0) display_frame[y * SCREEN_WIDTH + x] = box_colour;  // a third stays as it was
          }
        }
        display_frame[50 * SCREEN_WIDTH + 100] = box_colour;  // the box's corners change
        display_frame[59 * SCREEN_WIDTH + 139] = box_colour;
        box_colour += 40;
        break;
      case EVERY_INDEX:
        for (int x = 0; x < SCREEN_WIDTH; ++x) {
          for (int y = 120; y < 122; ++y) {
            uint8_t& pixel = display_frame[y * SCREEN_WIDTH + x];
            pixel = static_cast<uint8_t>(pixel + 1 + (x + y) % 2);  // every pixel changes
          }
        }
        for (int i = 0; i < 256; ++i) display_frame[120 * SCREEN_WIDTH + i] = static_cast<uint8_t>(i);
        break;
    }
    if (pass.palette != nullptr) load_palette(pass.palette);
    frames.emplace_back(display_frame, display_frame + SCREEN_BYTES);
    EXPECT_EQ(key_pending(), 0);
  }
  set_text_mode();
  EXPECT_EQ(host_close(), HOST_OK) << host_error();

  static RecordedGif gif;
  ASSERT_EQ(read_recorded_gif(path, &gif), "");
  EXPECT_TRUE(gif.loops_for_ever);
  ASSERT_TRUE(gif.global_colours);
  ASSERT_EQ(gif.images.size(), std::size(passes));
  const int delays[] = {2, 2, 2, 2, 2, 2, 2};  // 1/50 s each
  for (size_t k = 0; k < std::size(passes); ++k) {
    SCOPED_TRACE(passes[k].name);
    const GifImage& image = gif.images[k];
    EXPECT_EQ(image.left, passes[k].left);
    EXPECT_EQ(image.top, passes[k].top);
    EXPECT_EQ(image.width, passes[k].width);
    EXPECT_EQ(image.height, passes[k].height);
    EXPECT_EQ(image.transparent != -1, passes[k].transparent);
    EXPECT_EQ(image.local_colours, passes[k].local);
    EXPECT_EQ(image.delay, delays[k]);
    EXPECT_TRUE(image.screen == frames[k]) << "the screen after the image is not the frame";
    for (int entry = 0; entry < 256; ++entry) {
      for (int c = 0; c < 3; ++c) {
        ASSERT_EQ(image.colours[entry][c], dac_to_8_bits(passes[k].shown[entry * 3 + c])) << entry;
      }
    }
  }
  // The global map is the first image's colours.
  for (int entry = 0; entry < 256; ++entry) {
    for (int c = 0; c < 3; ++c) ASSERT_EQ(gif.screen_colours[entry][c], dac_to_8_bits(first_palette[entry * 3 + c]));
  }
}

TEST_F(Recording, NoPassGivesOneImageOfThePictureAtTheSwitchToTextMode) {
  const std::string path = temp_file("none.gif");
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "0");
  put_env("SPANDEMO_RECORD", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  uint8_t block[PALETTE_ENTRIES * 3];
  make_palette(3, block);
  load_palette(block);
  ASSERT_NE(key_pending(), 0);
  set_text_mode();
  EXPECT_EQ(host_close(), HOST_OK) << host_error();
  static RecordedGif gif;
  ASSERT_EQ(read_recorded_gif(path, &gif), "");
  ASSERT_EQ(gif.images.size(), 1u);
  EXPECT_EQ(gif.images[0].delay, 0);
  EXPECT_TRUE(gif.images[0].screen == std::vector<uint8_t>(SCREEN_BYTES, 0));
  EXPECT_EQ(gif.screen_colours[1][0], dac_to_8_bits(block[3]));
}

TEST_F(Recording, FileThatCannotBeCreatedOrWrittenIsNamedWithTheCause) {
  const std::string shot = temp_file("beside.png");
  const std::string missing = testing::TempDir() + "no-such-folder/run.gif";
  const struct {
    std::string record;
    const char* screenshot;  // also asked for, or null
    int open_status;
    std::string message;
  } cases[] = {
      {missing, nullptr, HOST_FAILED,
       "SPANDEMO_RECORD: cannot create \"" + missing + "\": No such file or directory"},
      // The screenshot's output, opened first, is given up with it.
      {testing::TempDir(), shot.c_str(), HOST_FAILED,
       "SPANDEMO_RECORD: cannot create \"" + testing::TempDir() + "\": Is a directory"},
      {"/dev/full", nullptr, HOST_OK, "SPANDEMO_RECORD: cannot write \"/dev/full\": No space left on device"},
      // Both fail at the end: the screenshot, written first, is the one named.
      {"/dev/full", "/dev/full", HOST_OK, "SPANDEMO_SCREENSHOT: cannot write \"/dev/full\": No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record + (c.screenshot != nullptr ? std::string(" and ") + c.screenshot : ""));
    put_env("SPANDEMO_HOST", "headless");
    put_env("SPANDEMO_PASSES", "5");
    put_env("SPANDEMO_RECORD", c.record.c_str());
    put_env("SPANDEMO_SCREENSHOT", c.screenshot);
    ASSERT_EQ(host_open(), c.open_status);
    if (c.open_status != HOST_OK) {
      EXPECT_FALSE(host.open);
      EXPECT_EQ(host_error(), c.message);
      EXPECT_EQ(temporaries_beside(shot), std::vector<std::string>{});
      EXPECT_FALSE(std::filesystem::exists(shot));
      continue;
    }
    set_graphics_mode();
    for (int pass = 0; pass < 6; ++pass) {
      for (int i = 0; i < SCREEN_BYTES; ++i) display_frame[i] = static_cast<uint8_t>(i * 31 + pass * 7 + i / 320);
      key_pending();
    }
    set_text_mode();
    EXPECT_EQ(host_close(), HOST_FAILED);
    EXPECT_EQ(host_error(), c.message);
  }
}

// Fills lines `top` to `top + lines - 1` of the display frame with pixels that do not compress, so that
// each image of them outgrows the stream's buffer and reaches the file while the pass is recorded.
void fill_noisy_lines(int top, int lines, uint32_t seed) {
  for (int i = top * SCREEN_WIDTH; i < (top + lines) * SCREEN_WIDTH; ++i) {
    seed = seed * 1103515245u + 12345u;
    display_frame[i] = static_cast<uint8_t>(seed >> 24);
  }
}

TEST_F(Recording, FirstWriteThatFailsEndsTheDemoAtThatKeyCheckAndIsReportedAtClose) {
  // A FIFO is written in place: while its reader is open every write goes through, once it is closed every
  // write fails (a broken pipe).
  const std::string path = temp_file("pipe.gif");
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0) << std::strerror(errno);
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "1000");
  put_env("SPANDEMO_RECORD", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  set_graphics_mode();
  EXPECT_EQ(key_pending(), 0);
  size_t read_back = 0;
  for (int pass = 0; pass < 4; ++pass) {
    fill_noisy_lines(pass * 20, 20, static_cast<uint32_t>(pass + 1));
    EXPECT_EQ(key_pending(), 0) << "pass " << pass << ": its writes went through";
    char drained[1 << 16];
    for (ssize_t got; (got = read(reader, drained, sizeof drained)) > 0;) read_back += static_cast<size_t>(got);
  }
  EXPECT_GT(read_back, 0u) << "the passes before were written";
  ASSERT_EQ(host.recording->write_error, 0);
  close(reader);
  int failed_pass = -1;
  for (int pass = 4; pass < 10 && failed_pass < 0; ++pass) {
    fill_noisy_lines(pass * 20, 20, static_cast<uint32_t>(pass + 1));
    const int16_t key = key_pending();
    if (host.recording->write_error == 0) {
      EXPECT_EQ(key, 0) << "pass " << pass << ": no write has failed yet";
    } else {
      EXPECT_EQ(key, static_cast<int16_t>(KEY_ESC)) << "pass " << pass << ": the failed write ends the demo";
      failed_pass = pass;
    }
  }
  ASSERT_GE(failed_pass, 0) << "no write failed";
  EXPECT_NE(key_pending(), 0);
  EXPECT_EQ(pc.keys.count, 1);  // pushed once, though later images fail too
  set_text_mode();
  EXPECT_EQ(host_close(), HOST_FAILED);
  EXPECT_EQ(std::string(host_error()), "SPANDEMO_RECORD: cannot write \"" + path + "\": Broken pipe");
  std::remove(path.c_str());
}

TEST_F(Recording, ClosedBeforeTextModeLeavesTheOldFileAndNoTemporaryFile) {
  const std::string path = temp_file("kept.gif");
  std::FILE* old = std::fopen(path.c_str(), "wb");
  ASSERT_NE(old, nullptr);
  std::fputs("old", old);
  std::fclose(old);
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "10");
  put_env("SPANDEMO_RECORD", path.c_str());
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  EXPECT_EQ(temporaries_beside(path).size(), 1u);
  set_graphics_mode();
  for (int pass = 0; pass < 4; ++pass) key_pending();
  EXPECT_EQ(host_close(), HOST_OK);
  EXPECT_EQ(std::filesystem::file_size(path), 3u);
  EXPECT_EQ(temporaries_beside(path), std::vector<std::string>{});
  std::remove(path.c_str());
}

TEST(WindowKeys, PressesGiveThePcCodes) {
  const struct {
    SDL_Scancode scancode;
    int modifiers;
    uint16_t code;
  } cases[] = {
      {SDL_SCANCODE_A, KMOD_NONE, 0x1E61},     {SDL_SCANCODE_A, KMOD_LSHIFT, 0x1E41},
      {SDL_SCANCODE_A, KMOD_CAPS, 0x1E41},     {SDL_SCANCODE_A, KMOD_CAPS | KMOD_RSHIFT, 0x1E61},
      {SDL_SCANCODE_Z, KMOD_NONE, 0x2C7A},     {SDL_SCANCODE_Q, KMOD_NONE, 0x1071},
      {SDL_SCANCODE_1, KMOD_NONE, 0x0231},     {SDL_SCANCODE_1, KMOD_SHIFT, 0x0221},
      {SDL_SCANCODE_0, KMOD_NONE, 0x0B30},     {SDL_SCANCODE_1, KMOD_CAPS, 0x0231},
      {SDL_SCANCODE_ESCAPE, KMOD_NONE, 0x011B}, {SDL_SCANCODE_RETURN, KMOD_NONE, 0x1C0D},
      {SDL_SCANCODE_SPACE, KMOD_NONE, 0x3920}, {SDL_SCANCODE_UP, KMOD_NONE, 0x4800},
      {SDL_SCANCODE_DOWN, KMOD_NONE, 0x5000},  {SDL_SCANCODE_LEFT, KMOD_NONE, 0x4B00},
      {SDL_SCANCODE_RIGHT, KMOD_NONE, 0x4D00}, {SDL_SCANCODE_F1, KMOD_NONE, 0x3B00},
      {SDL_SCANCODE_F10, KMOD_NONE, 0x4400},   {SDL_SCANCODE_A, KMOD_LCTRL, 0x1E01},
      {SDL_SCANCODE_X, KMOD_LALT, 0x2D00},     {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0},
      {SDL_SCANCODE_RCTRL, KMOD_RCTRL, 0},     {SDL_SCANCODE_LALT, KMOD_LALT, 0},
      {SDL_SCANCODE_CAPSLOCK, KMOD_CAPS, 0},   {SDL_SCANCODE_LGUI, KMOD_LGUI, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << SDL_GetScancodeName(c.scancode) << " mod " << c.modifiers);
    EXPECT_EQ(pc_key_code(c.scancode, c.modifiers), c.code);
  }
}

TEST(PcKeys, TheWindowsScancodeAndThePagesCodeFindTheSameKey) {
  const struct {
    SDL_Scancode scancode;
    const char* dom_code;
    unsigned modifiers;
    uint16_t word;
  } cases[] = {
      {SDL_SCANCODE_A, "KeyA", 0, 0x1E61},
      {SDL_SCANCODE_M, "KeyM", PC_KEY_CAPS, 0x324D},
      {SDL_SCANCODE_0, "Digit0", PC_KEY_SHIFT, 0x0B29},
      {SDL_SCANCODE_APOSTROPHE, "Quote", PC_KEY_SHIFT, 0x2822},
      {SDL_SCANCODE_GRAVE, "Backquote", 0, 0x2960},
      {SDL_SCANCODE_BACKSLASH, "Backslash", 0, 0x2B5C},
      {SDL_SCANCODE_SLASH, "Slash", PC_KEY_SHIFT, 0x353F},
      {SDL_SCANCODE_ESCAPE, "Escape", 0, 0x011B},
      {SDL_SCANCODE_TAB, "Tab", PC_KEY_SHIFT, 0x0F00},
      {SDL_SCANCODE_KP_ENTER, "NumpadEnter", 0, 0x1C0D},
      {SDL_SCANCODE_F12, "F12", 0, 0x8600},
      {SDL_SCANCODE_DELETE, "Delete", 0, 0x5300},
      {SDL_SCANCODE_UP, "ArrowUp", 0, 0x4800},
      {SDL_SCANCODE_PAGEDOWN, "PageDown", PC_KEY_ALT, 0x5100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dom_code);
    const PcKey* key = pc_key_for_dom_code(c.dom_code);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(pc_key_for_usage(c.scancode), key);
    EXPECT_EQ(pc_key_word(key, c.modifiers), c.word);
  }
  // Keys that give the buffer nothing: modifiers alone and keys the PC keyboard lacks.
  for (const char* code : {"ShiftLeft", "CapsLock", "MetaLeft", "F13", "IntlBackslash", "keya", ""}) {
    EXPECT_EQ(pc_key_for_dom_code(code), nullptr) << code;
  }
  EXPECT_EQ(pc_key_for_usage(SDL_SCANCODE_LSHIFT), nullptr);
  EXPECT_EQ(pc_key_word(nullptr, 0), 0);
}

TEST(PcKeys, NoTwoKeysShareAUsageOrAName) {
  for (int i = 0; i < PC_KEY_COUNT; ++i) {
    EXPECT_NE(PC_KEYS[i].scan, 0) << PC_KEYS[i].dom_code;
    for (int j = i + 1; j < PC_KEY_COUNT; ++j) {
      EXPECT_NE(PC_KEYS[i].usage, PC_KEYS[j].usage) << PC_KEYS[i].dom_code << " and " << PC_KEYS[j].dom_code;
      EXPECT_STRNE(PC_KEYS[i].dom_code, PC_KEYS[j].dom_code);
    }
  }
}

TEST(WindowPointer, LogicalPointsMapToTheDriverRangeClamped) {
  const struct {
    float lx, ly;
    int32_t h, v;
  } cases[] = {
      {0, 0, 0, 0},           {0.5f, 1.2f, 1, 1},       {160, 120, 320, 100},     {319.9f, 239.9f, 639, 199},
      {320, 240, 639, 199},   {-3, -40, 0, 0},          {500, 300, 639, 199},     {100.25f, 60, 200, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lx << "," << c.ly);
    int32_t h = -1, v = -1;
    logical_point_to_mouse(c.lx, c.ly, &h, &v);
    EXPECT_EQ(h, c.h);
    EXPECT_EQ(v, c.v);
  }
}

TEST(WindowPointer, LogicalAreaIsTheLargestCentredFourByThreeRectangle) {
  const struct {
    int width, height;
    WindowArea area;
  } cases[] = {
      {960, 720, {0, 0, 960, 720}},     {320, 240, {0, 0, 320, 240}},  {1280, 720, {160, 0, 960, 720}},
      {1000, 600, {100, 0, 800, 600}},  {600, 900, {0, 225, 600, 450}}, {640, 400, {53, 0, 533, 400}},
      {641, 480, {0, 0, 640, 480}},     {1, 1, {0, 0, 1, 0}},           {0, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    const WindowArea area = logical_area(c.width, c.height);
    EXPECT_EQ(area.x, c.area.x);
    EXPECT_EQ(area.y, c.area.y);
    EXPECT_EQ(area.width, c.area.width);
    EXPECT_EQ(area.height, c.area.height);
  }
}

TEST(WindowPointer, WindowPointsMapThroughTheLetterbox) {
  const struct {
    int width, height, x, y;
    float lx, ly;
  } cases[] = {
      {960, 720, 480, 360, 160, 120},    {960, 720, 0, 0, 0, 0},          {960, 720, 959, 719, 319.666f, 239.666f},
      {960, 720, 301, 254, 100.333f, 84.666f}, {320, 240, 17, 33, 17, 33},
      {1000, 600, 100, 0, 0, 0},         {1000, 600, 600, 150, 200, 60},   {1000, 600, 900, 600, 320, 240},
      {1000, 600, 50, 300, -20, 120},    {1000, 600, 950, 300, 340, 120},  {600, 900, 300, 225, 160, 0},
      {600, 900, 300, 100, 160, -66.666f}, {600, 900, 150, 675, 80, 240}, {0, 0, 5, 5, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " at " << c.x << "," << c.y);
    float lx = -1000, ly = -1000;
    window_point_to_logical(c.width, c.height, c.x, c.y, &lx, &ly);
    EXPECT_NEAR(lx, c.lx, 0.001f);
    EXPECT_NEAR(ly, c.ly, 0.001f);
  }
}

// The bytes of a `bytes_per_pixel` pixel of value `value`, as SDL keeps them.
void pixel_bytes(uint32_t value, int bytes_per_pixel, uint8_t* bytes) {
  for (int i = 0; i < bytes_per_pixel; ++i) {
    const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * i : 8 * (bytes_per_pixel - 1 - i);
    bytes[i] = static_cast<uint8_t>(value >> shift);
  }
}

TEST(WindowPicture, EachPixelShowsTheFramePixelUnderItsCentreAndNothingOutsideChanges) {
  const struct {
    int picture_width, picture_height, bytes_per_pixel;
    WindowArea area;
  } cases[] = {
      {960, 720, 4, {0, 0, 960, 720}},   {1000, 600, 4, {100, 0, 800, 600}}, {600, 900, 2, {0, 225, 600, 450}},
      {322, 242, 3, {1, 1, 320, 240}},   {170, 130, 1, {3, 5, 160, 120}},    {641, 481, 4, {1, 0, 640, 480}},
      {4, 4, 4, {2, 1, 1, 1}},           {4, 4, 4, {1, 1, 2, 0}},
  };
  static uint8_t frame[SCREEN_BYTES];
  for (int i = 0; i < SCREEN_BYTES; ++i) {
    frame[i] = static_cast<uint8_t>((i % SCREEN_WIDTH) * 7 + (i / SCREEN_WIDTH) * 13);
  }
  uint32_t colours[PALETTE_ENTRIES];
  for (uint32_t i = 0; i < PALETTE_ENTRIES; ++i) colours[i] = 0xFF000000u | (i ^ 0x5A) << 16 | (255 - i) << 8 | i;
  constexpr uint8_t UNTOUCHED = 0xAB;
  constexpr int ROW_PADDING = 5;  // bytes past each row's pixels, as a surface's pitch may have
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.area.width << " x " << c.area.height << " at " << c.area.x << ","
                                    << c.area.y << ", " << c.bytes_per_pixel << " bytes a pixel");
    const int pitch = c.picture_width * c.bytes_per_pixel + ROW_PADDING;
    std::vector<uint8_t> picture(static_cast<size_t>(pitch) * c.picture_height, UNTOUCHED);
    scale_picture(frame, colours, c.area, picture.data(), pitch, c.bytes_per_pixel);
    int wrong = 0;
    for (int y = 0; y < c.picture_height; ++y) {
      for (int x = 0; x < c.picture_width; ++x) {
        const uint8_t* at = picture.data() + y * pitch + x * c.bytes_per_pixel;
        uint8_t want[4] = {UNTOUCHED, UNTOUCHED, UNTOUCHED, UNTOUCHED};
        const int ax = x - c.area.x;
        const int ay = y - c.area.y;
        if (ax >= 0 && ax < c.area.width && ay >= 0 && ay < c.area.height) {
          const int fx = static_cast<int>((ax + 0.5) * SCREEN_WIDTH / c.area.width);
          const int fy = static_cast<int>((ay + 0.5) * SCREEN_HEIGHT / c.area.height);
          pixel_bytes(colours[frame[fy * SCREEN_WIDTH + fx]], c.bytes_per_pixel, want);
        }
        if (std::memcmp(at, want, c.bytes_per_pixel) != 0 && ++wrong <= 3) ADD_FAILURE() << "pixel " << x << "," << y;
      }
    }
    EXPECT_EQ(wrong, 0);
    for (int y = 0; y < c.picture_height; ++y) {
      for (int i = c.picture_width * c.bytes_per_pixel; i < pitch; ++i) EXPECT_EQ(picture[y * pitch + i], UNTOUCHED);
    }
  }
}

}  // namespace
