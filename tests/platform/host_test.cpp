// Opening the host from the environment itself: each variable reaches its setting, host_open takes them
// or, refusing one, opens nothing, every kind refuses alike, and a window that cannot open says so.
#include <gtest/gtest.h>

#include <string>

#include "demo/host/host.h"
#include "demo/machine/pc/pc.h"
#include "tests/platform/host_fixture.h"

namespace {

// The settings come from the environment itself: each variable reaches its setting, and host_open takes
// them or, refusing one, opens nothing.
using HostEnvironment = HostTest;

// Reads twice. The first time SetUp has removed all six variables, so the defaults must come out,
// with the first entry of HOST_KINDS as the kind. The second time each variable has a value of its
// own, so that one stored in the wrong setting would show.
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
  // An ASSERT, because the second position is read next and exists only if the count is right.
  ASSERT_EQ(settings->mouse_count, 2);
  EXPECT_EQ(settings->mouse[1].x, 7);
  EXPECT_EQ(settings->mouse[1].y, 8);
  EXPECT_STREQ(settings->screenshot_path, "shot.png");
  EXPECT_EQ(settings->rate, 35u);
  EXPECT_STREQ(settings->record_path, "run.gif");
}

// A refused open leaves nothing to close: the second host_open follows directly, with only the bad
// value corrected.
TEST_F(HostEnvironment, OpenTakesTheSettingsOrRefusingOneOpensNothing) {
  put_env("SPANDEMO_HOST", "headless");
  put_env("SPANDEMO_PASSES", "1.5");
  EXPECT_EQ(host_open(), HOST_BAD_SETTING);
  EXPECT_FALSE(host.open);
  // rfind with position 0 can match only at the start, so a result of 0 means that the line begins
  // with the variable's name.
  EXPECT_EQ(std::string(host_error()).rfind("SPANDEMO_PASSES: ", 0), 0u) << host_error();
  put_env("SPANDEMO_PASSES", "4");
  ASSERT_EQ(host_open(), HOST_OK) << host_error();
  EXPECT_TRUE(host.open);
  EXPECT_EQ(host.settings.kind, kind_named("headless"));
  EXPECT_EQ(host.settings.passes, 4u);
  // TearDown calls host_close once more, so closing a host that is already closed must do no harm.
  EXPECT_EQ(host_close(), HOST_OK);
  EXPECT_FALSE(host.open);
}

TEST_F(HostEnvironment, EveryKindRefusesAValueThatDoesNotParseWithTheSameLine) {
  const struct {
    const char* name;
    const char* value;
  } bad[] = {{"SPANDEMO_PASSES", "7x"}, {"SPANDEMO_MOUSE", "abc"}, {"SPANDEMO_MOUSE", "640,0"},
             {"SPANDEMO_RATE", "fast"}};
  // For each bad value, the line given by the first kind is kept and the other kinds must give
  // exactly the same one. It must also begin with the variable and the quoted value, such as
  // SPANDEMO_MOUSE: "640,0".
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
    // Removed before the next round; a leftover SPANDEMO_PASSES=7x would still cause a refusal
    // when another variable is being tested.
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
    // A null in the table removes the variable, so no case inherits a value from the one before.
    // The display variables are removed in every case, and TearDown puts them back.
    put_env("SPANDEMO_HOST", c.host);
    put_env("SDL_VIDEODRIVER", c.video_driver);
    put_env("XDG_RUNTIME_DIR", c.runtime_dir);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The settings themselves are valid, so the status is HOST_FAILED and not HOST_BAD_SETTING.
    EXPECT_EQ(host_open(), HOST_FAILED);
    const std::string message = host_error();
    EXPECT_NE(message.find("SPANDEMO_HOST=headless"), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    EXPECT_FALSE(host.open);
    // The failed open must leave the emulated machine in text mode.
    EXPECT_EQ(pc.video.mode, MODE_TEXT_03H);
  }
}

}  // namespace
