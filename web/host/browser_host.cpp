// The browser host under ASYNCIFY: each key check draws the picture with putImageData and sleeps, in
// emscripten_sleep or until a message to itself, so that the page runs (draws, takes events) while the
// demo's loop stays as it is.
#include "web/host/browser_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include "demo/host/pc/logical_area.h"
#include "demo/host/pc/pc_keys.h"
#include "demo/host/script.h"
#include "demo/platform/machine_adapter.h"

BrowserHost browser_host;

namespace {

// Finds the canvas that `selector` names and keeps its 2D context and a 320 x 200 ImageData in the
// program's Module, for every picture after; none kept when the page has no such canvas.
EM_JS(void, find_canvas, (const char* selector), {
  var canvas = document.querySelector(UTF8ToString(selector));
  Module.screenContext = canvas ? canvas.getContext("2d") : null;
  Module.screenImage = canvas ? Module.screenContext.createImageData(320, 200) : null;
});

// Draws the 320 x 200 indices at `pixels` on the kept canvas through the 256 red, green, blue triples at
// `colours`.
EM_JS(void, draw_on_canvas, (const uint8_t* pixels, const uint8_t* colours), {
  var image = Module.screenImage;
  if (!image) return;
  var rgba = image.data;
  for (var i = 0, n = 320 * 200; i < n; ++i) {
    var c = colours + 3 * HEAPU8[pixels + i];
    rgba[4 * i] = HEAPU8[c];
    rgba[4 * i + 1] = HEAPU8[c + 1];
    rgba[4 * i + 2] = HEAPU8[c + 2];
    rgba[4 * i + 3] = 255;
  }
  Module.screenContext.putImageData(image, 0, 0);
});

// Paints the kept canvas black: the display shows no picture.
EM_JS(void, clear_canvas, (), {
  var context = Module.screenContext;
  if (!context) return;
  context.fillStyle = "#000";
  context.fillRect(0, 0, context.canvas.width, context.canvas.height);
});

// The page's state for whoever watches it: the demo is running.
EM_JS(void, mark_running, (), { document.documentElement.dataset.spandemo = "running"; });

// The mouse driver's position the demo was given last, for whoever watches the page: data-mouse "X,Y".
EM_JS(void, mark_mouse, (int x, int y), { document.documentElement.dataset.mouse = x + "," + y; });

// Sleeps (ASYNCIFY) for one turn of the page's event loop: a message posted to the page's own channel
// comes after the events waiting, where a zero timeout is held back about 4 ms. The wake-up goes through
// callUserCallback, as a timeout's would, so that the program's exit on waking ends the page's run.
EM_JS(void, yield_to_page, (), {
  Asyncify.handleSleep(function(wake_up) {
    if (!Module.yieldChannel) {
      Module.yieldChannel = new MessageChannel();
      Module.yieldChannel.port1.onmessage = function() { callUserCallback(Module.yieldWakeUp); };
    }
    Module.yieldWakeUp = wake_up;
    Module.yieldChannel.port2.postMessage(0);
  });
});

// Now, on the browser's clock, in nanoseconds.
uint64_t now_ns() { return static_cast<uint64_t>(emscripten_get_now() * 1e6); }

// Shows `picture` on the canvas, black when it is null.
void show_picture(const ShownPicture* picture) {
  if (picture == nullptr) {
    clear_canvas();
  } else {
    draw_on_canvas(picture->pixels, &picture->colours[0][0]);
  }
}

// Lets the page run until `deadline_ns`, or for one turn of its event loop when the deadline has come.
void let_page_run(uint64_t deadline_ns) {
  const uint64_t now = now_ns();
  const uint64_t left_ms = deadline_ns > now ? (deadline_ns - now + NS_PER_MS - 1) / NS_PER_MS : 0;
  if (left_ms == 0) {
    yield_to_page();
  } else {
    emscripten_sleep(static_cast<unsigned>(left_ms));
  }
  pace_refresh_shown(&browser_host.refresh, now_ns());
}

// Draws the picture and keeps the pace; unpaced, draws and yields once a display refresh has passed.
bool show_and_pace(const HostSettings* settings, const ShownPicture* picture, bool always_show) {
  BrowserHost& b = browser_host;
  if (settings->rate == RATE_UNPACED) {
    const bool due = pace_refresh_due(&b.refresh, now_ns(), DISPLAY_REFRESH_RATE);
    if (!due && !always_show) return false;
    show_picture(picture);
    if (due) let_page_run(0);
    return true;
  }
  if (!b.pace.started) pace_start(&b.pace, settings->rate);
  const uint64_t deadline = pace_deadline(&b.pace, now_ns());
  show_picture(picture);
  let_page_run(deadline);
  return true;
}

// The pointer over the canvas, in CSS pixels from its corner, into the mouse driver's position: the
// canvas shows the logical area whole, mapped as the window maps its logical area.
EM_BOOL take_pointer(int, const EmscriptenMouseEvent* event, void*) {
  double width = 0;
  double height = 0;
  if (emscripten_get_element_css_size(BROWSER_CANVAS, &width, &height) != EMSCRIPTEN_RESULT_SUCCESS || width <= 0 ||
      height <= 0) {
    return EM_FALSE;
  }
  const float logical_x = static_cast<float>(event->targetX * LOGICAL_WIDTH / width);
  const float logical_y = static_cast<float>(event->targetY * LOGICAL_HEIGHT / height);
  int32_t horizontal = 0;
  int32_t vertical = 0;
  logical_point_to_mouse(logical_x, logical_y, &horizontal, &vertical);
  machine_set_mouse(static_cast<uint16_t>(horizontal), static_cast<uint16_t>(vertical));
  return EM_FALSE;
}

// A key pressed anywhere on the page into the keyboard buffer: the PC keyboard's word for the key that
// KeyboardEvent.code names, and Esc for any key not on it, so that every key ends the demo.
EM_BOOL take_key(int, const EmscriptenKeyboardEvent* event, void*) {
  if (event->repeat) return EM_FALSE;
  const PcKey* key = pc_key_for_dom_code(event->code);
  // The event tells no Caps Lock; a letter's character does: a capital without Shift, or the other way.
  const char c = event->key[1] == '\0' ? event->key[0] : '\0';
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const bool caps = letter && (c <= 'Z') != static_cast<bool>(event->shiftKey);
  const unsigned held = (event->shiftKey ? PC_KEY_SHIFT : 0) | (event->ctrlKey ? PC_KEY_CTRL : 0) |
                        (event->altKey ? PC_KEY_ALT : 0) | (caps ? PC_KEY_CAPS : 0);
  const uint16_t word = pc_key_word(key, held);
  machine_push_key(word != 0 ? word : KEY_ESC);
  return EM_FALSE;
}

}  // namespace

bool browser_host_open(char*, int) {
  browser_host = BrowserHost{};
  find_canvas(BROWSER_CANVAS);
  emscripten_set_mousemove_callback(BROWSER_CANVAS, nullptr, EM_FALSE, take_pointer);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, take_key);
  mark_running();
  return true;
}

bool browser_host_key_check(const HostSettings* settings, const ShownPicture* picture) {
  ++browser_host.key_checks;
  return show_and_pace(settings, picture, false);
}

bool browser_script_key_check(const HostSettings* settings, const ShownPicture* picture) {
  const bool last = script_passes_done(&browser_host.key_checks, settings);
  const bool shown = show_and_pace(settings, picture, last);
  if (last) machine_push_key(KEY_ESC);
  return shown;
}

void browser_host_mouse_call(const HostSettings*) {
  BrowserHost& b = browser_host;
  uint16_t x = 0;
  uint16_t y = 0;
  machine_mouse(&x, &y);  // what the driver's call that follows returns
  if (b.mouse_marked && x == b.marked_mouse_x && y == b.marked_mouse_y) return;
  mark_mouse(x, y);
  b.mouse_marked = true;
  b.marked_mouse_x = x;
  b.marked_mouse_y = y;
}

void browser_script_mouse_call(const HostSettings* settings) { script_mouse_call(&browser_host.mouse_polls, settings); }

void browser_host_close() {
  emscripten_set_mousemove_callback(BROWSER_CANVAS, nullptr, EM_FALSE, nullptr);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE, nullptr);
  browser_host = BrowserHost{};
}
