// The host that feeds and shows the machine, chosen once at start from the environment among the kinds
// in HOST_KINDS: its settings, its kinds and its record. Its duties (open, close, the hooks) are listed
// in demo/platform/host_hooks.h; host.cpp does them for every kind on every build, reaching the machine
// through its adapter (demo/platform/machine_adapter.h), and they do nothing while none is open.
#pragma once

#include <cstdint>

#include "common/output_file.h"
#include "demo/platform/host_hooks.h"
#include "demo/platform/machine.h"
#include "demo/host/pictures/recording.h"
#include "demo/host/shown_picture.h"

constexpr int HOST_MESSAGE_CAPACITY = 512;       // bytes of host_error's line, its end included
constexpr int MOUSE_SCRIPT_CAPACITY = 1024;      // positions that SPANDEMO_MOUSE may list
constexpr int SCREENSHOT_PATH_CAPACITY = 4096;   // bytes of SPANDEMO_SCREENSHOT, its end included
constexpr uint32_t PASSES_MAX = 2147483647;      // largest SPANDEMO_PASSES
constexpr uint32_t DEFAULT_PASSES = 1;
constexpr uint16_t DEFAULT_MOUSE_X = MOUSE_START_X;  // default SPANDEMO_MOUSE, in mouse-driver units: the
constexpr uint16_t DEFAULT_MOUSE_Y = MOUSE_START_Y;  // pointer where the driver puts it at power-on
constexpr uint32_t DISPLAY_REFRESH_RATE = 70;    // refreshes per second of the 320 x 200 mode: a window's
                                                 // pace, and the most pictures it shows a second unpaced
constexpr uint32_t RATE_MIN = 1;                 // SPANDEMO_RATE's range, in passes per second
constexpr uint32_t RATE_MAX = 1000;
constexpr uint32_t RATE_UNPACED = 0;             // SPANDEMO_RATE=max: passes as fast as they run
constexpr int RECORD_PATH_CAPACITY = 4096;       // bytes of SPANDEMO_RECORD, its end included

// One scripted mouse position in the mouse driver's range.
struct MousePosition {
  uint16_t x;  // 0 to 639
  uint16_t y;  // 0 to 199
};

struct HostKind;

// What the environment asked for.
struct HostSettings {
  const HostKind* kind;                           // the entry of HOST_KINDS that SPANDEMO_HOST names
  uint32_t passes;                                // scripted input: key checks answered "no key"
  MousePosition mouse[MOUSE_SCRIPT_CAPACITY];     // scripted input: positions polled in turn
  int mouse_count;
  bool screenshot;                                // a picture is written at the switch to text mode
  char screenshot_path[SCREENSHOT_PATH_CAPACITY];
  uint32_t rate;                                  // passes per second the pace allows, or RATE_UNPACED;
                                                  // the kind's default_rate unless SPANDEMO_RATE says
                                                  // otherwise
  bool record;                                    // the pictures shown are written as an animated GIF
  char record_path[RECORD_PATH_CAPACITY];
};

// A kind of host: the name SPANDEMO_HOST gives it and the steps in which hosts differ. Each lives in a
// file of its own; HOST_KINDS lists them.
struct HostKind {
  const char* name;
  // Opens the host; false with a one-line reason in `message` when it cannot be.
  bool (*open)(char* message, int capacity);
  // At every key check: takes in input, shows `picture` (null while the display shows none, and for a kind
  // that shows none) and keeps the pace; true when it showed the picture, which the recording then takes.
  bool (*key_check)(const HostSettings* settings, const ShownPicture* picture);
  // Before the mouse driver's position call: may move the mouse.
  void (*mouse_call)(const HostSettings* settings);
  // Closes what open opened.
  void (*close)();
  uint32_t default_rate;   // the pace without SPANDEMO_RATE, or RATE_UNPACED
  uint32_t max_rate = RATE_MAX;  // the fastest pace SPANDEMO_RATE may ask for
  const char* max_rate_reason = nullptr;  // why it is below RATE_MAX, said after the refusal of a faster one
  bool scripted_input;     // takes its input from SPANDEMO_PASSES and SPANDEMO_MOUSE, which others check only
  bool cleans_up_on_signals;  // SIGINT, SIGTERM and SIGHUP remove the outputs' temporary files and end the
                              // program (output_handle_signals); otherwise the host's own library has them
  // Where the installed data lies when not in the current folder (host_installed_data); null for a kind
  // that knows no installed place.
  bool (*installed_data)(char* shown, int capacity) = nullptr;
  bool shows_picture = false;  // key_check is given the picture shown; otherwise it is taken only for a recording
};

// The kinds of host (host_kinds.cpp, or the web's or DOS's file). Adding a host is its file and a line there.
extern const HostKind HOST_KINDS[];
extern const int HOST_KIND_COUNT;

// The host's environment variables as given: each value, or null when the variable is unset.
struct HostVariables {
  const char* host = nullptr;        // SPANDEMO_HOST
  const char* passes = nullptr;      // SPANDEMO_PASSES
  const char* mouse = nullptr;       // SPANDEMO_MOUSE
  const char* screenshot = nullptr;  // SPANDEMO_SCREENSHOT
  const char* rate = nullptr;        // SPANDEMO_RATE
  const char* record = nullptr;      // SPANDEMO_RECORD
};

// The kind of host when SPANDEMO_HOST is unset, from the other variables: the first of HOST_KINDS
// natively and on the web (where the page names the kind itself), and on DOS the scripted kind when
// SPANDEMO_PASSES is given, the live one otherwise. Defined beside HOST_KINDS.
const HostKind* host_default_kind(const HostVariables* variables);

// The host: its settings once open, the screenshot and the recording being written, and what went wrong.
struct Host {
  bool open;                  // host_open succeeded and host_close has not run since
  HostSettings settings;      // valid while open
  bool screenshot_pending;    // the screenshot's output is open and its picture not yet taken
  OutputFile screenshot;      // that output, opened by host_open, finished at the switch to text mode
  bool screenshot_failed;
  Recording* recording;       // the recording being written, made by host_open when SPANDEMO_RECORD is set and
                              // given back at the switch to text mode; null otherwise
  bool recording_failed;
  bool recording_stopped_demo;  // its first failed write has pushed the key that ends the frame loop
  bool graphics_key_checked;  // a key check has seen graphics mode since one last saw it otherwise
  ShownPicture picture;       // what the display shows, taken at each key check and at the switch to text mode
  char message[HOST_MESSAGE_CAPACITY];
};

extern Host host;

// Parses `variables` into `settings`: the kind that SPANDEMO_HOST names (host_default_kind when
// unset), and the other values or their defaults. Every value is checked for every kind; SPANDEMO_PASSES
// and SPANDEMO_MOUSE are kept only for a kind with scripted input, the others keep the defaults. HOST_OK,
// or HOST_BAD_SETTING with a line naming the variable in `message`.
int host_parse_settings(const HostVariables* variables, HostSettings* settings, char* message, int capacity);

// Reads the environment (SPANDEMO_HOST, SPANDEMO_PASSES, SPANDEMO_MOUSE, SPANDEMO_SCREENSHOT,
// SPANDEMO_RATE, SPANDEMO_RECORD) and parses it as host_parse_settings does.
int host_read_settings(HostSettings* settings, char* message, int capacity);

// Puts the line of an output that failed at `step` ("create" or "write") into `message`: the variable
// that names it, the file `path` (control bytes as '?') and the cause; a line cut short ends in "...".
void format_output_failure(const char* variable, const char* path, const char* step, const char* cause,
                           char* message, int capacity);
