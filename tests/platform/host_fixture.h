// The hosts' tests' fixture: each test starts with none of the host's variables set, closes whatever it
// opened and leaves the environment as it found it, the display's variables included.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "demo/host/host.h"
#include "demo/platform/services.h"

inline const char* const HOST_VARIABLES[] = {"SPANDEMO_HOST",       "SPANDEMO_PASSES", "SPANDEMO_MOUSE",
                                      "SPANDEMO_SCREENSHOT", "SPANDEMO_RATE",   "SPANDEMO_RECORD"};
// Variables that the window tests change to keep SDL from finding a display.
inline const char* const DISPLAY_VARIABLES[] = {"SDL_VIDEODRIVER", "XDG_RUNTIME_DIR", "DISPLAY", "WAYLAND_DISPLAY"};
constexpr int SAVED_VARIABLES = std::size(HOST_VARIABLES) + std::size(DISPLAY_VARIABLES);

// Sets `name` to `value`, or removes it when `value` is null.
inline void put_env(const char* name, const char* value) {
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

// The kind of host named `name` in the table, or null.
inline const HostKind* kind_named(const char* name) {
  for (int i = 0; i < HOST_KIND_COUNT; ++i) {
    if (std::strcmp(HOST_KINDS[i].name, name) == 0) return &HOST_KINDS[i];
  }
  return nullptr;
}
