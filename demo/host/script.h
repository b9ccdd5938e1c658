// The scripted input of SPANDEMO_PASSES and SPANDEMO_MOUSE, as every host that takes it plays it: the
// passes before Esc arrives, and the mouse positions polled in turn.
#pragma once

#include <cstdint>

#include "demo/host/host.h"

// Counts a key check in *key_checks; true for the check after settings->passes of them, the one that
// Esc arrives just before.
bool script_passes_done(uint64_t* key_checks, const HostSettings* settings);

// The position for poll k (from 0): position k modulo their number; the polls are counted in *mouse_polls.
MousePosition script_next_mouse(uint64_t* mouse_polls, const HostSettings* settings);

// Puts the position for poll k on the machine's mouse (script_next_mouse, then machine_set_mouse; host.cpp).
void script_mouse_call(uint64_t* mouse_polls, const HostSettings* settings);
