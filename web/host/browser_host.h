// The browser host: the picture the emulated PC's display shows, drawn on the page's canvas #screen;
// the pointer over it and the page's keys fed into the PC's mouse driver and keyboard buffer, or the
// headless host's script of passes and mouse positions; the pace kept on the browser's clock.
#pragma once

#include <cstdint>

#include "demo/host/host.h"
#include "demo/host/pc/pace.h"
#include "demo/host/shown_picture.h"

constexpr const char* BROWSER_CANVAS = "#screen";  // the page's 320 x 200 canvas

// What the browser host keeps between key checks.
struct BrowserHost {
  uint64_t key_checks;       // key_pending calls seen
  uint64_t mouse_polls;      // poll_mouse calls seen
  Pace pace;                 // paced: when each pass may end, started at the first key check
  PaceRefresh refresh;       // unpaced: when the page last had its turn, on the browser's clock
  bool mouse_marked;         // live: the page's data-mouse holds the position below
  uint16_t marked_mouse_x;   // the driver's position written there last
  uint16_t marked_mouse_y;
};

extern BrowserHost browser_host;

// Keeps the canvas and its context, registers the pointer and key callbacks and marks the page running;
// never fails.
bool browser_host_open(char* message, int capacity);
// Live input: at a key check, draws `picture` on the canvas, then lets the page run (its events come in
// then) until the pass may end at settings->rate; unpaced, only once a refresh of the display has passed
// since the page last ran. Scripted input (browser-script): the headless host's script, Esc just before
// the check after settings->passes, whose picture is always drawn. True when it drew the picture.
bool browser_host_key_check(const HostSettings* settings, const ShownPicture* picture);
bool browser_script_key_check(const HostSettings* settings, const ShownPicture* picture);
// Before the mouse driver's position call: live, writes the position that call returns (the pointer
// callback has put it in place) to the page's data-mouse, "X,Y", when it has changed; scripted, poll k
// (from 0) puts position k modulo their number on the mouse.
void browser_host_mouse_call(const HostSettings* settings);
void browser_script_mouse_call(const HostSettings* settings);
// Removes the callbacks; the canvas keeps the last picture drawn.
void browser_host_close();
