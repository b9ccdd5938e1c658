// The headless host: no display; the keyboard and the mouse fed from the script of the settings
// (SPANDEMO_PASSES, SPANDEMO_MOUSE), the calls it has seen counted, and the passes unpaced unless
// SPANDEMO_RATE sets a pace.
#pragma once

#include <cstdint>

#include "demo/host/host.h"
#include "demo/host/pc/pace.h"
#include "demo/host/shown_picture.h"

// What the headless host has counted since it was opened.
struct HeadlessHost {
  uint64_t key_checks;   // key_pending calls seen
  uint64_t mouse_polls;  // poll_mouse calls seen
  Pace pace;             // when settings->rate sets a pace: when each pass may end
};

extern HeadlessHost headless_host;

// Starts the counts from zero; never fails, so `message` is left as it is.
bool headless_host_open(char* message, int capacity);
// Before int 16h: the first settings->passes checks find the buffer empty; Esc arrives just before the next.
// At a pace (settings->rate not RATE_UNPACED), each check first sleeps until its pass may end. There is
// no display to show `picture` on; true: every picture counts as shown.
bool headless_host_key_check(const HostSettings* settings, const ShownPicture* picture);
// Before the mouse driver's position call: poll k (from 0) puts position k modulo their number on the mouse.
void headless_host_mouse_call(const HostSettings* settings);
// Nothing to close.
void headless_host_close();
