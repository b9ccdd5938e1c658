// Reading the settings, choosing, opening and closing the host, and the host hooks that the services
// call: each does nothing while no host is open, else hands over to the window or the headless host.
#include "demo/platform/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/output_file.h"
#include "demo/platform/headless_host.h"
#include "demo/platform/host_hooks.h"
#include "demo/platform/pc.h"
#include "demo/platform/screenshot.h"
#include "demo/platform/window_host.h"

Host host;

namespace {

constexpr int QUOTED_VALUE_CAPACITY = 64;  // bytes of a bad value repeated in a message

// Copies `value` into `out` for a message: control bytes become '?', a long value is cut with "...".
void quote_value(const char* value, char out[QUOTED_VALUE_CAPACITY]) {
  int n = 0;
  for (; value[n] != '\0' && n < QUOTED_VALUE_CAPACITY - 4; ++n) {
    const unsigned char c = static_cast<unsigned char>(value[n]);
    out[n] = (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
  }
  if (value[n] != '\0') {
    std::memcpy(out + n, "...", 3);
    n += 3;
  }
  out[n] = '\0';
}

// Reads decimal digits at `*p` into `*value`, moving `*p` past them; false when there are none or
// the number exceeds `max`.
bool read_number(const char** p, uint32_t max, uint32_t* value) {
  const char* s = *p;
  if (*s < '0' || *s > '9') return false;
  uint64_t v = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    v = v * 10 + static_cast<uint64_t>(*s - '0');
    if (v > max) return false;
  }
  *p = s;
  *value = static_cast<uint32_t>(v);
  return true;
}

// SPANDEMO_PASSES: one whole number from 0 to PASSES_MAX and nothing else.
bool parse_passes(const char* text, uint32_t* passes) {
  const char* p = text;
  return read_number(&p, PASSES_MAX, passes) && *p == '\0';
}

// SPANDEMO_MOUSE: "X,Y" positions separated by spaces; 1 when parsed, 0 when malformed,
// -1 when there are more than MOUSE_SCRIPT_CAPACITY.
int parse_mouse(const char* text, MousePosition* positions, int* count) {
  const char* p = text;
  int n = 0;
  while (*p == ' ') ++p;
  while (*p != '\0') {
    uint32_t x = 0;
    uint32_t y = 0;
    if (!read_number(&p, MOUSE_MAX_X, &x) || *p++ != ',' || !read_number(&p, MOUSE_MAX_Y, &y)) return 0;
    if (*p != ' ' && *p != '\0') return 0;
    if (n == MOUSE_SCRIPT_CAPACITY) return -1;
    positions[n++] = {static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
    while (*p == ' ') ++p;
  }
  if (n == 0) return 0;
  *count = n;
  return 1;
}

// Turns control bytes of the message into '?': it repeats a file name, and must stay on one line.
void keep_on_one_line(char* message) {
  for (char* c = message; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20) *c = '?';
  }
}

// Puts the failure of the output that `variable` names into host.message, unless an earlier failure is
// there already: `step` ("create" or "write"), the file and the cause.
void report_output_failure(const char* variable, const char* path, const char* step, const char* cause) {
  if (host.screenshot_failed || host.recording_failed) return;
  const int length =
      std::snprintf(host.message, HOST_MESSAGE_CAPACITY, "%s: cannot %s \"%s\": %s", variable, step, path, cause);
  // A very long name cuts the line short; it says so.
  if (length >= HOST_MESSAGE_CAPACITY) std::memcpy(host.message + HOST_MESSAGE_CAPACITY - 4, "...", 3);
  keep_on_one_line(host.message);
}

void report_screenshot_failure(const char* step, const char* cause) {
  report_output_failure("SPANDEMO_SCREENSHOT", host.settings.screenshot_path, step, cause);
  host.screenshot_failed = true;
}

void report_recording_failure(const char* step, const char* cause) {
  report_output_failure("SPANDEMO_RECORD", host.settings.record_path, step, cause);
  host.recording_failed = true;
}

// Gives up whatever outputs host_open has opened, their files as they were.
void abandon_outputs() {
  if (host.screenshot_pending) output_abandon(&host.screenshot);
  host.screenshot_pending = false;
  if (host.recording_pending) recording_abandon(&host.recording);
  host.recording_pending = false;
}

// SPANDEMO_RATE: a whole number of passes per second from RATE_MIN to RATE_MAX, or "max" (RATE_UNPACED).
bool parse_rate(const char* text, uint32_t* rate) {
  if (std::strcmp(text, "max") == 0) {
    *rate = RATE_UNPACED;
    return true;
  }
  const char* p = text;
  uint32_t value = 0;
  if (!read_number(&p, RATE_MAX, &value) || *p != '\0' || value < RATE_MIN) return false;
  *rate = value;
  return true;
}

// A file name from the environment variable `name` into `path` (capacity bytes); *given tells whether the
// variable is set. False, with a line naming the variable in `message`, for an empty or too long name.
bool read_file_setting(const char* name, char* path, int path_capacity, bool* given, char* message, int capacity) {
  *given = false;
  const char* value = std::getenv(name);
  if (value == nullptr) return true;
  const size_t length = std::strlen(value);
  if (length == 0) {
    std::snprintf(message, capacity, "%s: the file name is empty", name);
    return false;
  }
  if (length >= static_cast<size_t>(path_capacity)) {
    std::snprintf(message, capacity, "%s: the file name is longer than %d bytes", name, path_capacity - 1);
    return false;
  }
  std::memcpy(path, value, length + 1);
  *given = true;
  return true;
}

}  // namespace

int host_read_settings(HostSettings* settings, char* message, int capacity) {
  char quoted[QUOTED_VALUE_CAPACITY];
  settings->kind = HOST_WINDOW;
  settings->passes = DEFAULT_PASSES;
  settings->mouse[0] = {DEFAULT_MOUSE_X, DEFAULT_MOUSE_Y};
  settings->mouse_count = 1;
  settings->screenshot = false;
  settings->screenshot_path[0] = '\0';
  settings->record = false;
  settings->record_path[0] = '\0';

  const char* kind = std::getenv("SPANDEMO_HOST");
  if (kind != nullptr) {
    if (std::strcmp(kind, "window") == 0) {
      settings->kind = HOST_WINDOW;
    } else if (std::strcmp(kind, "headless") == 0) {
      settings->kind = HOST_HEADLESS;
    } else {
      quote_value(kind, quoted);
      std::snprintf(message, capacity, "SPANDEMO_HOST: \"%s\" is not a host; use \"window\" or \"headless\"", quoted);
      return HOST_BAD_SETTING;
    }
  }

  if (!read_file_setting("SPANDEMO_SCREENSHOT", settings->screenshot_path, SCREENSHOT_PATH_CAPACITY,
                         &settings->screenshot, message, capacity) ||
      !read_file_setting("SPANDEMO_RECORD", settings->record_path, RECORD_PATH_CAPACITY, &settings->record,
                         message, capacity)) {
    return HOST_BAD_SETTING;
  }

  // A window shows a pass per refresh of the display; headless passes run as fast as they go.
  settings->rate = settings->kind == HOST_WINDOW ? DISPLAY_REFRESH_RATE : RATE_UNPACED;
  const char* rate = std::getenv("SPANDEMO_RATE");
  if (rate != nullptr && !parse_rate(rate, &settings->rate)) {
    quote_value(rate, quoted);
    std::snprintf(message, capacity,
                  "SPANDEMO_RATE: \"%s\" is not a number of passes per second from %u to %u, or \"max\"", quoted,
                  RATE_MIN, RATE_MAX);
    return HOST_BAD_SETTING;
  }

  // The scripted input belongs to the headless host; the window host takes its input from the window.
  if (settings->kind != HOST_HEADLESS) return HOST_OK;

  const char* passes = std::getenv("SPANDEMO_PASSES");
  if (passes != nullptr && !parse_passes(passes, &settings->passes)) {
    quote_value(passes, quoted);
    std::snprintf(message, capacity, "SPANDEMO_PASSES: \"%s\" is not a number of passes from 0 to %u", quoted,
                  PASSES_MAX);
    return HOST_BAD_SETTING;
  }

  const char* mouse = std::getenv("SPANDEMO_MOUSE");
  if (mouse != nullptr) {
    const int parsed = parse_mouse(mouse, settings->mouse, &settings->mouse_count);
    if (parsed < 0) {
      std::snprintf(message, capacity, "SPANDEMO_MOUSE: more than %d positions", MOUSE_SCRIPT_CAPACITY);
      return HOST_BAD_SETTING;
    }
    if (parsed == 0) {
      quote_value(mouse, quoted);
      std::snprintf(message, capacity,
                    "SPANDEMO_MOUSE: \"%s\" is not a list of X,Y positions separated by spaces, "
                    "X from 0 to %u and Y from 0 to %u",
                    quoted, MOUSE_MAX_X, MOUSE_MAX_Y);
      return HOST_BAD_SETTING;
    }
  }
  return HOST_OK;
}

int host_open() {
  if (host.open) host_close();
  std::memset(&host, 0, sizeof host);
  pc_power_on();

  const int status = host_read_settings(&host.settings, host.message, HOST_MESSAGE_CAPACITY);
  if (status != HOST_OK) return status;
  // Writes fail as writes. Headless, a signal that ends the demo removes the outputs' temporary files;
  // the window leaves SIGINT and SIGTERM to SDL, which makes them a closed window.
  if (host.settings.kind == HOST_HEADLESS) {
    output_handle_signals();
  } else {
    output_ignore_write_signals();
  }
  if (host.settings.screenshot) {
    if (!output_open(&host.screenshot, host.settings.screenshot_path)) {
      report_screenshot_failure("create", std::strerror(host.screenshot.error));
      return HOST_SCREENSHOT_FAILED;
    }
    host.screenshot_pending = true;
  }
  if (host.settings.record) {
    // Images at the pace's rate; run unpaced, a pass (or in a window, a picture) a refresh of the display.
    const uint32_t rate = host.settings.rate == RATE_UNPACED ? DISPLAY_REFRESH_RATE : host.settings.rate;
    char cause[HOST_MESSAGE_CAPACITY];
    if (!recording_open(&host.recording, host.settings.record_path, rate, cause, sizeof cause)) {
      abandon_outputs();
      report_recording_failure("create", cause);
      return HOST_RECORDING_FAILED;
    }
    host.recording_pending = true;
  }
  switch (host.settings.kind) {
    case HOST_WINDOW:
      if (!window_host_open(host.message, HOST_MESSAGE_CAPACITY)) {
        abandon_outputs();
        return HOST_NO_WINDOW;
      }
      break;
    case HOST_HEADLESS:
      headless_host_open();
      break;
  }
  host.open = true;
  return HOST_OK;
}

int host_close() {
  if (host.open && host.settings.kind == HOST_WINDOW) window_host_close();
  abandon_outputs();
  host.open = false;
  if (host.screenshot_failed) return HOST_SCREENSHOT_FAILED;
  return host.recording_failed ? HOST_RECORDING_FAILED : HOST_OK;
}

const char* host_error() { return host.message; }

// A key check in graphics mode follows a pass, except the first: the recording takes the frame that the
// pass has just made when the host shows it (headless, every one), so that headless image k is what a
// screenshot after k + 1 passes shows, and a window's images are the pictures it showed.
void host_on_key_check() {
  if (!host.open) return;
  const bool after_pass = pc.video.mode == MODE_GRAPHICS_13H && host.graphics_key_checks++ != 0;
  if (pc.video.mode != MODE_GRAPHICS_13H) host.graphics_key_checks = 0;
  bool shown = true;
  switch (host.settings.kind) {
    case HOST_WINDOW:
      shown = window_host_pump(host.settings.rate);
      break;
    case HOST_HEADLESS:
      headless_host_key_check(&host.settings);
      break;
  }
  // The host has only taken in input and waited: the frame is still the pass's.
  if (after_pass && shown && host.recording_pending) {
    recording_add(&host.recording, pc.video.frame, pc.video.dac);  // a failure is reported when it ends
  }
}

void host_on_mouse_call() {
  if (!host.open) return;
  switch (host.settings.kind) {
    case HOST_WINDOW:  // the pump has already put the pointer's position in place
      break;
    case HOST_HEADLESS:
      headless_host_mouse_call(&host.settings);
      break;
  }
}

// Both hosts keep the same picture: the frame as it is just before the mode set clears it. It goes
// into the output opened at the start, which then replaces the file whole; a failure leaves it as it was.
// The recording ends here too, its last image the last pass's (or this picture when there was no pass).
void host_on_text_mode() {
  if (!host.open) return;
  char cause[HOST_MESSAGE_CAPACITY];
  if (host.screenshot_pending) {
    host.screenshot_pending = false;
    if (!write_screenshot(host.screenshot.stream, pc.video.frame, pc.video.dac, cause, sizeof cause)) {
      output_abandon(&host.screenshot);
      report_screenshot_failure("write", cause);
    } else if (!output_commit(&host.screenshot)) {
      report_screenshot_failure("write", std::strerror(host.screenshot.error));
    }
  }
  if (host.recording_pending) {
    host.recording_pending = false;
    if (!recording_finish(&host.recording, pc.video.frame, pc.video.dac, cause, sizeof cause)) {
      report_recording_failure("write", cause);
    }
  }
}
