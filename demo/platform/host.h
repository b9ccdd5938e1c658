// The host that feeds and shows the emulated PC, chosen once at start from the environment:
// a window (the default) or headless, scripted input. The driver opens it first and closes it last;
// opening it starts the machine. Linking the hosts defines the host hooks: they reach the open host
// and do nothing while none is open.
#pragma once

#include <cstdint>

#include "common/output_file.h"
#include "demo/platform/recording.h"

// Which host SPANDEMO_HOST names.
enum HostKind : uint8_t { HOST_WINDOW, HOST_HEADLESS };

// Results of host_open and host_close, usable as the program's exit status.
constexpr int HOST_OK = 0;
constexpr int HOST_NO_WINDOW = 1;           // the window could not be opened
constexpr int HOST_SCREENSHOT_FAILED = 1;   // the screenshot could not be created or written
constexpr int HOST_RECORDING_FAILED = 1;    // the recording could not be created or written
constexpr int HOST_BAD_SETTING = 2;         // an environment value did not parse

constexpr int HOST_MESSAGE_CAPACITY = 512;       // bytes of host_error's line, its end included
constexpr int MOUSE_SCRIPT_CAPACITY = 1024;      // positions that SPANDEMO_MOUSE may list
constexpr int SCREENSHOT_PATH_CAPACITY = 4096;   // bytes of SPANDEMO_SCREENSHOT, its end included
constexpr uint32_t PASSES_MAX = 2147483647;      // largest SPANDEMO_PASSES
constexpr uint32_t DEFAULT_PASSES = 1;
constexpr uint16_t DEFAULT_MOUSE_X = 320;        // default SPANDEMO_MOUSE, in mouse-driver units
constexpr uint16_t DEFAULT_MOUSE_Y = 100;
constexpr uint32_t DISPLAY_REFRESH_RATE = 70;    // refreshes per second of the 320 x 200 mode
constexpr uint32_t RATE_MIN = 1;                 // SPANDEMO_RATE's range, in passes per second
constexpr uint32_t RATE_MAX = 1000;
constexpr uint32_t RATE_UNPACED = 0;             // SPANDEMO_RATE=max: passes as fast as they run
constexpr int RECORD_PATH_CAPACITY = 4096;       // bytes of SPANDEMO_RECORD, its end included

// One scripted mouse position in the mouse driver's range.
struct MousePosition {
  uint16_t x;  // 0 to 639
  uint16_t y;  // 0 to 199
};

// What the environment asked for.
struct HostSettings {
  HostKind kind;
  uint32_t passes;                                // headless: key checks answered "no key"
  MousePosition mouse[MOUSE_SCRIPT_CAPACITY];     // headless: positions polled in turn
  int mouse_count;
  bool screenshot;                                // a picture is written at the switch to text mode
  char screenshot_path[SCREENSHOT_PATH_CAPACITY];
  uint32_t rate;                                  // passes per second the pace allows, or RATE_UNPACED;
                                                  // DISPLAY_REFRESH_RATE in a window and RATE_UNPACED
                                                  // headless unless SPANDEMO_RATE says otherwise
  bool record;                                    // the frames shown are written as an animated GIF
  char record_path[RECORD_PATH_CAPACITY];
};

// The host: its settings once open, the screenshot and the recording being written, and what went wrong.
struct Host {
  bool open;                  // host_open succeeded and host_close has not run since
  HostSettings settings;      // valid while open
  bool screenshot_pending;    // the screenshot's output is open and its picture not yet taken
  OutputFile screenshot;      // that output, opened by host_open, finished at the switch to text mode
  bool screenshot_failed;
  bool recording_pending;     // the recording is open: opened by host_open, finished at the switch to text mode
  Recording recording;
  bool recording_failed;
  uint64_t graphics_key_checks;  // key checks seen in graphics mode since it was last seen otherwise
  char message[HOST_MESSAGE_CAPACITY];
};

extern Host host;

// Reads the environment (SPANDEMO_HOST, SPANDEMO_PASSES, SPANDEMO_MOUSE, SPANDEMO_SCREENSHOT,
// SPANDEMO_RATE, SPANDEMO_RECORD) into
// `settings`; HOST_OK, or HOST_BAD_SETTING with a line naming the variable in `message`.
int host_read_settings(HostSettings* settings, char* message, int capacity);

// Starts the machine (pc_power_on) and opens the host the environment names, the screenshot's output
// and then the recording's first (their temporary files are made beside them now, so that a file that
// cannot be created is known before the demo starts). HOST_OK when ready, else HOST_BAD_SETTING,
// HOST_SCREENSHOT_FAILED, HOST_RECORDING_FAILED or HOST_NO_WINDOW with the reason in host_error();
// nothing is opened or created then. Both hosts ignore SIGPIPE and SIGXFSZ, so that a failed write is
// reported; the headless host also has SIGINT, SIGTERM and SIGHUP remove the temporary files before they
// end the program (output_handle_signals), while the window host leaves those to SDL, which makes SIGINT
// and SIGTERM a closed window.
int host_open();
// Closes the host: HOST_OK, or HOST_SCREENSHOT_FAILED or HOST_RECORDING_FAILED with the reason in
// host_error() (the first failure's). A screenshot whose picture was never taken, or a recording never
// finished (the display never returned to text mode), is given up, the file as it was.
int host_close();
// The one-line reason for the last failed host_open or host_close; "" when there is none.
const char* host_error();
