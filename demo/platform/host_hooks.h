// Every duty of a host, as each host library defines them (demo/host/host.cpp for every kind; the null
// host, host_null.cpp, defines the three hooks alone): what the demo's main calls, and the three moments
// at which the display and input services hand control to the host.
#pragma once

// Results of host_open and host_close, usable as the program's exit status.
constexpr int HOST_OK = 0;
constexpr int HOST_FAILED = 1;       // the host could not be opened (no window), or the screenshot or the
                                     // recording could not be created or written
constexpr int HOST_BAD_SETTING = 2;  // an environment value did not parse
constexpr int HOST_NEEDS_VGA = 3;    // the machine cannot run the demo (the real PC without a VGA): the status
                                     // of the start-up's refusals (a CPU before the 386), before anything is done

// Starts the machine (HOST_NEEDS_VGA when it cannot run the demo) and opens the host the environment names, the screenshot's output and then the
// recording's first (their temporary files are made beside them now, so that a file that cannot be
// created is known before the demo starts). HOST_OK when ready, else HOST_BAD_SETTING or HOST_FAILED with
// the reason in host_error(); nothing is opened or created then. Every host ignores SIGPIPE and SIGXFSZ,
// so that a failed write is reported; a kind that cleans up on signals also has SIGINT, SIGTERM and
// SIGHUP remove the temporary files before they end the program (output_handle_signals), while the window
// leaves those to SDL, which makes SIGINT and SIGTERM a closed window.
int host_open();
// Closes the host: HOST_OK, or HOST_FAILED with the reason in host_error() (the first failure's). A
// screenshot whose picture was never taken, or a recording never finished (the display never returned to
// text mode), is given up, the file as it was.
int host_close();
// The one-line reason for the last failed host_open or host_close; "" when there is none.
const char* host_error();
// For a data file that is missing: true with the folder where the installed data lies, shown for a
// message, when the open host knows one other than the current folder (the native hosts, from the
// program's own place); false on the other hosts and when there is none.
bool host_installed_data(char* shown, int capacity);

// key_pending, before int 16h: the host may take in input and show the display.
void host_on_key_check();
// poll_mouse, before the mouse driver's position call: the host may move the mouse.
void host_on_mouse_call();
// set_text_mode, before the mode set clears the display: the host may keep a picture of it.
void host_on_text_mode();
