// The DOS host: the demo on the PC itself, input from the mouse driver and the keyboard, or from the
// settings' script (SPANDEMO_PASSES, SPANDEMO_MOUSE) when the environment gives it, put in their place;
// unpaced, or with SPANDEMO_RATE at most 70, paced by the VGA's vertical retrace.
#pragma once

#include <cstdint>

#include "common/output_file.h"
#include "demo/host/host.h"
#include "demo/host/shown_picture.h"

// host_open's result on a machine without a VGA: the status of the start-up's refusals (a CPU before the
// 386), which end the program before it has done anything.
constexpr int HOST_NEEDS_VGA = 3;

// The host on DOS: the parts of Host (host.h) that it uses, with nothing of the recording, so that the
// whole program stays in conventional memory; and what it has counted since it was opened.
struct DosHost {
  bool open;                  // host_open succeeded and host_close has not run since
  HostSettings settings;      // valid while open
  bool screenshot_pending;    // the screenshot's output is open and its picture not yet taken
  OutputFile screenshot;      // that output, opened by host_open, finished at the switch to text mode
  bool screenshot_failed;
  ShownPicture picture;       // the display at the switch to text mode
  char message[HOST_MESSAGE_CAPACITY];
  uint64_t key_checks;        // key_pending calls seen
  uint64_t mouse_polls;       // poll_mouse calls seen
};

extern DosHost dos_host;

// Starts the counts from zero; the keys are scripted when SPANDEMO_PASSES is set, the mouse when
// SPANDEMO_MOUSE is; the mouse driver is asked only when int 33h has a handler; the presentation keeps
// the settings' rate by the retrace (none when unpaced). Never fails.
bool dos_host_open(char* message, int capacity);
// Before int 16h: with scripted keys, the first settings->passes checks find none; Esc waits from the next
// on. The display shows the frame already (the core presents into video memory); true.
bool dos_host_key_check(const HostSettings* settings, const ShownPicture* picture);
// Before the mouse driver's position call: with a scripted mouse, poll k (from 0) gets position k modulo
// their number.
void dos_host_mouse_call(const HostSettings* settings);
// Leaves the presentation unpaced.
void dos_host_close();
