// Reading the host's settings from the environment, for every host over whichever machine: the kind,
// the scripted input, the files to write and the pace; and the line that reports a failed output.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/shown_name.h"
#include "demo/host/host.h"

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

// SPANDEMO_RATE: a whole number of passes per second from RATE_MIN to `highest`, or "max" (RATE_UNPACED).
bool parse_rate(const char* text, uint32_t highest, uint32_t* rate) {
  if (std::strcmp(text, "max") == 0) {
    *rate = RATE_UNPACED;
    return true;
  }
  const char* p = text;
  uint32_t value = 0;
  if (!read_number(&p, highest, &value) || *p != '\0' || value < RATE_MIN) return false;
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
  settings->kind = host_default_kind(variables);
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
  const uint32_t highest = settings->kind->max_rate;
  if (variables->rate != nullptr && !parse_rate(variables->rate, highest, &settings->rate)) {
    quote_value(variables->rate, quoted);
    const char* reason = settings->kind->max_rate_reason;
    std::snprintf(message, capacity,
                  "SPANDEMO_RATE: \"%s\" is not a number of passes per second from %u to %u, or \"max\"%s%s",
                  quoted, RATE_MIN, highest, reason != nullptr ? ": " : "", reason != nullptr ? reason : "");
    return HOST_BAD_SETTING;
  }

  // Every host refuses a value that does not parse, whether or not it takes its input from the script.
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
  // A host without scripted input takes its input from where it shows the display.
  if (!settings->kind->scripted_input) {
    settings->passes = DEFAULT_PASSES;
    settings->mouse[0] = {DEFAULT_MOUSE_X, DEFAULT_MOUSE_Y};
    settings->mouse_count = 1;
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

// The line of a failed output: `step` ("create" or "write"), the file and the cause.
void format_output_failure(const char* variable, const char* path, const char* step, const char* cause,
                           char* message, int capacity) {
  // The name is shown on the message's one line, control bytes as '?'.
  char shown[SHOWN_NAME_CAPACITY];
  show_name(path, shown, sizeof shown);
  const int length = std::snprintf(message, capacity, "%s: cannot %s \"%s\": %s", variable, step, shown, cause);
  // A very long name cuts the line short; it says so.
  if (length >= capacity) std::memcpy(message + capacity - 4, "...", 3);
}
