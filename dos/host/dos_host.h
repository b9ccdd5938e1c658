// The DOS hosts: the demo on the PC itself, unpaced, or with SPANDEMO_RATE at most 70 paced by the VGA's
// vertical retrace; its input from the mouse driver and the keyboard (dos), or from the settings' script
// of SPANDEMO_PASSES and SPANDEMO_MOUSE, put in their place (dos-script).
#pragma once

#include <cstdint>

#include "demo/host/host.h"
#include "demo/host/shown_picture.h"

// What the DOS host has counted since it was opened.
struct DosHost {
  uint64_t key_checks;   // key_pending calls seen
  uint64_t mouse_polls;  // poll_mouse calls seen
};

extern DosHost dos_host;

// Starts the counts from zero; the machine's input from the host for the kind with scripted input, from
// its devices otherwise; the presentation keeps the settings' rate by the retrace (none when unpaced).
// Never fails.
bool dos_host_open(char* message, int capacity);
// Before int 16h: nothing to do, the keyboard answers. The display shows the frame already (the core
// presents into video memory); true.
bool dos_host_key_check(const HostSettings* settings, const ShownPicture* picture);
// Before int 16h: the first settings->passes checks find no key; Esc waits from the next on; true.
bool dos_script_key_check(const HostSettings* settings, const ShownPicture* picture);
// Before the mouse driver's position call: nothing to do, the driver answers.
void dos_host_mouse_call(const HostSettings* settings);
// Before the mouse position is read: poll k (from 0) gets position k modulo their number.
void dos_script_mouse_call(const HostSettings* settings);
// Leaves the presentation unpaced.
void dos_host_close();
