// Reading the settings, choosing, opening and closing the host, and the host hooks that the services
// call: each does nothing while no host is open, else hands over to the open host's kind.
#include "demo/platform/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/output_file.h"
#include "common/shown_name.h"
#include "demo/platform/host_hooks.h"
#include "demo/platform/pc.h"
#include "demo/platform/screenshot.h"

Host host;

namespace {

constexpr int QUOTED_VALUE_CAPACITY = 64;  // bytes of a bad value repeated in a message

// Copies `value` into `out` for a message: control bytes become '?', a long value is cut with "...".
void quote_value(const char* value, char out[QUOTED_VALUE_CAPACITY]) { show_name(value, out, QUOTED_VALUE_CAPACITY); }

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

// Puts the failure of the output that `variable` names into host.message, unless an earlier failure is
// there already: `step` ("create" or "write"), the file and the cause.
void report_output_failure(const char* variable, const char* path, const char* step, const char* cause) {
  if (host.screenshot_failed || host.recording_failed) return;
  // The name is shown on the message's one line, control bytes as '?'.
  char shown[SHOWN_NAME_CAPACITY];
  show_name(path, shown, sizeof shown);
  const int length =
      std::snprintf(host.message, HOST_MESSAGE_CAPACITY, "%s: cannot %s \"%s\": %s", variable, step, shown, cause);
  // A very long name cuts the line short; it says so.
  if (length >= HOST_MESSAGE_CAPACITY) std::memcpy(host.message + HOST_MESSAGE_CAPACITY - 4, "...", 3);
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

// A file name `value` of the variable `name` into `path` (capacity bytes); *given tells whether the
// variable is set (`value` not null). False, with a line naming the variable in `message`, for an empty
// or too long name.
bool parse_file_setting(const char* name, const char* value, char* path, int path_capacity, bool* given,
                        char* message, int capacity) {
  *given = false;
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

// The kind of host named `name`, or null when there is none.
const HostKind* find_host_kind(const char* name) {
  for (int i = 0; i < HOST_KIND_COUNT; ++i) {
    if (std::strcmp(HOST_KINDS[i].name, name) == 0) return &HOST_KINDS[i];
  }
  return nullptr;
}

// The refusal of SPANDEMO_HOST's `value`, listing the kinds' names: use "a", "b" or "c".
void report_unknown_host(const char* value, char* message, int capacity) {
  char quoted[QUOTED_VALUE_CAPACITY];
  quote_value(value, quoted);
  int length = std::snprintf(message, capacity, "SPANDEMO_HOST: \"%s\" is not a host; use ", quoted);
  for (int i = 0; i < HOST_KIND_COUNT && length >= 0 && length < capacity; ++i) {
    const char* between = i == 0 ? "" : i == HOST_KIND_COUNT - 1 ? " or " : ", ";
    length += std::snprintf(message + length, static_cast<size_t>(capacity - length), "%s\"%s\"", between,
                            HOST_KINDS[i].name);
  }
}

}  // namespace

int host_parse_settings(const HostVariables* variables, HostSettings* settings, char* message, int capacity) {
  char quoted[QUOTED_VALUE_CAPACITY];
  settings->kind = &HOST_KINDS[0];
  settings->passes = DEFAULT_PASSES;
  settings->mouse[0] = {DEFAULT_MOUSE_X, DEFAULT_MOUSE_Y};
  settings->mouse_count = 1;
  settings->screenshot = false;
  settings->screenshot_path[0] = '\0';
  settings->record = false;
  settings->record_path[0] = '\0';

  if (variables->host != nullptr) {
    settings->kind = find_host_kind(variables->host);
    if (settings->kind == nullptr) {
      report_unknown_host(variables->host, message, capacity);
      return HOST_BAD_SETTING;
    }
  }

  if (!parse_file_setting("SPANDEMO_SCREENSHOT", variables->screenshot, settings->screenshot_path,
                          SCREENSHOT_PATH_CAPACITY, &settings->screenshot, message, capacity) ||
      !parse_file_setting("SPANDEMO_RECORD", variables->record, settings->record_path, RECORD_PATH_CAPACITY,
                          &settings->record, message, capacity)) {
    return HOST_BAD_SETTING;
  }

  settings->rate = settings->kind->default_rate;
  if (variables->rate != nullptr && !parse_rate(variables->rate, &settings->rate)) {
    quote_value(variables->rate, quoted);
    std::snprintf(message, capacity,
                  "SPANDEMO_RATE: \"%s\" is not a number of passes per second from %u to %u, or \"max\"", quoted,
                  RATE_MIN, RATE_MAX);
    return HOST_BAD_SETTING;
  }

  // A host without scripted input takes its input from where it shows the display.
  if (!settings->kind->scripted_input) return HOST_OK;

  if (variables->passes != nullptr && !parse_passes(variables->passes, &settings->passes)) {
    quote_value(variables->passes, quoted);
    std::snprintf(message, capacity, "SPANDEMO_PASSES: \"%s\" is not a number of passes from 0 to %u", quoted,
                  PASSES_MAX);
    return HOST_BAD_SETTING;
  }

  if (variables->mouse != nullptr) {
    const int parsed = parse_mouse(variables->mouse, settings->mouse, &settings->mouse_count);
    if (parsed < 0) {
      std::snprintf(message, capacity, "SPANDEMO_MOUSE: more than %d positions", MOUSE_SCRIPT_CAPACITY);
      return HOST_BAD_SETTING;
    }
    if (parsed == 0) {
      quote_value(variables->mouse, quoted);
      std::snprintf(message, capacity,
                    "SPANDEMO_MOUSE: \"%s\" is not a list of X,Y positions separated by spaces, "
                    "X from 0 to %u and Y from 0 to %u",
                    quoted, MOUSE_MAX_X, MOUSE_MAX_Y);
      return HOST_BAD_SETTING;
    }
  }
  return HOST_OK;
}

int host_read_settings(HostSettings* settings, char* message, int capacity) {
  const HostVariables variables = {.host = std::getenv("SPANDEMO_HOST"),
                                   .passes = std::getenv("SPANDEMO_PASSES"),
                                   .mouse = std::getenv("SPANDEMO_MOUSE"),
                                   .screenshot = std::getenv("SPANDEMO_SCREENSHOT"),
                                   .rate = std::getenv("SPANDEMO_RATE"),
                                   .record = std::getenv("SPANDEMO_RECORD")};
  return host_parse_settings(&variables, settings, message, capacity);
}

int host_open() {
  if (host.open) host_close();
  std::memset(&host, 0, sizeof host);
  pc_power_on();

  const int status = host_read_settings(&host.settings, host.message, HOST_MESSAGE_CAPACITY);
  if (status != HOST_OK) return status;
  const HostKind* kind = host.settings.kind;
  // Writes fail as writes. A kind that cleans up has a signal that ends the demo remove the outputs'
  // temporary files; the window leaves SIGINT and SIGTERM to SDL, which makes them a closed window.
  if (kind->cleans_up_on_signals) {
    output_handle_signals();
  } else {
    output_ignore_write_signals();
  }
  if (host.settings.screenshot) {
    if (!output_open(&host.screenshot, host.settings.screenshot_path)) {
      char cause[OUTPUT_CAUSE_CAPACITY];
      describe_output_cause(&host.screenshot, cause, sizeof cause);
      report_screenshot_failure("create", cause);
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
  if (!kind->open(host.message, HOST_MESSAGE_CAPACITY)) {
    abandon_outputs();
    return HOST_CANNOT_OPEN;
  }
  host.open = true;
  return HOST_OK;
}

int host_close() {
  if (host.open) host.settings.kind->close();
  abandon_outputs();
  host.open = false;
  if (host.screenshot_failed) return HOST_SCREENSHOT_FAILED;
  return host.recording_failed ? HOST_RECORDING_FAILED : HOST_OK;
}

const char* host_error() { return host.message; }

// A key check in graphics mode follows a pass, except the first: the recording takes the picture that the
// pass has just made when the host shows it (headless, every one), so that headless image k is what a
// screenshot after k + 1 passes shows, and a window's images are the pictures it showed. The first write
// of the recording that fails pushes Esc, as a closed window does, so that this very check ends the demo.
void host_on_key_check() {
  if (!host.open) return;
  const bool graphics = pc.video.mode == MODE_GRAPHICS_13H;
  const bool after_pass = graphics && host.graphics_key_checks++ != 0;
  if (!graphics) host.graphics_key_checks = 0;
  take_shown_picture(&host.picture);
  const bool shown = host.settings.kind->key_check(&host.settings, graphics ? &host.picture : nullptr);
  // The host has only taken in input and waited: the picture is still the pass's.
  if (after_pass && shown && host.recording_pending && !recording_add(&host.recording, &host.picture) &&
      !host.recording_stopped_demo) {
    host.recording_stopped_demo = true;  // the failure itself is reported when the recording ends
    bios_key_push(KEY_ESC);
  }
}

void host_on_mouse_call() {
  if (host.open) host.settings.kind->mouse_call(&host.settings);
}

// Every host keeps the same picture: the frame as it is just before the mode set clears it. It goes
// into the output opened at the start, which then replaces the file whole; a failure leaves it as it was.
// The recording ends here too, its last image the last pass's (or this picture when there was no pass).
void host_on_text_mode() {
  if (!host.open) return;
  take_shown_picture(&host.picture);
  char cause[HOST_MESSAGE_CAPACITY];
  if (host.screenshot_pending) {
    host.screenshot_pending = false;
    if (!write_screenshot(host.screenshot.stream, &host.picture, cause, sizeof cause)) {
      output_abandon(&host.screenshot);
      report_screenshot_failure("write", cause);
    } else if (!output_commit(&host.screenshot)) {
      describe_output_cause(&host.screenshot, cause, sizeof cause);
      report_screenshot_failure("write", cause);
    }
  }
  if (host.recording_pending) {
    host.recording_pending = false;
    if (!recording_finish(&host.recording, &host.picture, cause, sizeof cause)) {
      report_recording_failure("write", cause);
    }
  }
}
