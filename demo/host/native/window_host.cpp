// The window host over SDL2: the picture shown scaled into the window's own surface in its 8-bit
// colours, letterboxed at 4:3, the keyboard and pointer mapped to what the PC's BIOS and mouse driver see, and the
// pace kept by sleeping in SDL's event wait.
#include "demo/host/native/window_host.h"

#include <SDL.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "demo/host/host.h"
#include "demo/host/pc/pace.h"
#include "demo/host/pc/pc_keys.h"
#include "demo/platform/machine_adapter.h"

namespace {

// The open window and its drawing state.
struct WindowHost {
  SDL_Window* window;
  SDL_Surface* surface;        // the window surface drawn into last; SDL makes a new one after a resize
  int surface_width;           // its size when drawn into last, in pixels
  int surface_height;
  bool bars_due;               // the whole surface is to be cleared and shown: a new surface, or an expose
  PaceRefresh refresh;         // unpaced: when the last picture was shown
  Pace pace;                   // paced: when each pass may end, started at the first key check
  bool sdl_started;            // SDL_Init succeeded and SDL_Quit is still due
};

WindowHost window_host;

// SDL's scancodes are the USB HID usage ids that the PC keyboard's table is keyed on.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_KP_ENTER == 88);

// Writes "cannot open a window" with SDL's reason into `message`, on one line.
void report_no_window(char* message, int capacity) {
  std::snprintf(message, capacity, "cannot open a window (SDL: %s); set SPANDEMO_HOST=headless to run without one",
                SDL_GetError());
  for (char* c = message; *c != '\0'; ++c) {
    if (static_cast<unsigned char>(*c) < 0x20) *c = ' ';
  }
}

// Takes in one window event: keys and closing into the keyboard buffer; true when the pointer may have moved.
bool take_event(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:  // the window was closed: the demo leaves as if Esc were pressed
      machine_push_key(KEY_ESC);
      return false;
    case SDL_KEYDOWN: {
      const uint16_t code = pc_key_code(event.key.keysym.scancode, event.key.keysym.mod);
      if (code != 0) machine_push_key(code);
      return false;
    }
    case SDL_MOUSEMOTION:
      return true;
    case SDL_WINDOWEVENT:
      // A resized or uncovered window shows its bars again; the picture is drawn anyway.
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        window_host.bars_due = true;
      }
      return event.window.event == SDL_WINDOWEVENT_ENTER;
    default:
      return false;
  }
}

// Puts the pointer's place over the window into the mouse driver's position.
void take_pointer() {
  int window_x = 0;
  int window_y = 0;
  SDL_GetMouseState(&window_x, &window_y);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window_host.window, &width, &height);
  float logical_x = 0;
  float logical_y = 0;
  window_point_to_logical(width, height, window_x, window_y, &logical_x, &logical_y);
  int32_t horizontal = 0;
  int32_t vertical = 0;
  logical_point_to_mouse(logical_x, logical_y, &horizontal, &vertical);
  machine_set_mouse(static_cast<uint16_t>(horizontal), static_cast<uint16_t>(vertical));
}

// Takes in every waiting window event: keys and closing into the keyboard buffer, the pointer into the
// mouse; `moved` when an event already taken has moved the pointer.
void take_events(bool moved) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) moved = take_event(event) || moved;
  if (moved) take_pointer();
}

// Now, on SDL's performance counter, in nanoseconds.
uint64_t now_ns() { return pace_ticks_to_ns(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency()); }

// Sleeps until `deadline_ns`, taking in each event as it arrives: SDL's wait sleeps for a slice of whole
// milliseconds and wakes at once for an event; under a millisecond before the deadline, a plain sleep.
void wait_taking_events(uint64_t deadline_ns) {
  for (;;) {
    const PaceWait wait = pace_wait(now_ns(), deadline_ns);
    if (wait.slice_ms > 0) {
      SDL_Event event;
      if (SDL_WaitEventTimeout(&event, static_cast<int>(wait.slice_ms)) == 1) take_events(take_event(event));
    } else if (wait.rest_ns > 0) {
      const timespec rest = {0, static_cast<long>(wait.rest_ns)};
      nanosleep(&rest, nullptr);
    } else {
      return;
    }
  }
}

// The first of `shown` pixels whose centre lies over pixel `index` of `source` scaled onto them; `index` equal
// to `source` gives `shown`. Pixel c's centre lies over source pixel floor((c + 1/2) * source / shown).
int scaled_start(int index, int source, int shown) {
  return static_cast<int>((2 * int64_t{shown} * index + source - 1) / (2 * int64_t{source}));
}

// Writes `count` pixels of value `value`, `bytes_per_pixel` bytes each, from `at` on.
void fill_run(uint8_t* at, int count, uint32_t value, int bytes_per_pixel) {
  switch (bytes_per_pixel) {
    case 4:
      for (int i = 0; i < count; ++i) std::memcpy(at + 4 * i, &value, 4);
      break;
    case 3: {  // three bytes in the order SDL keeps them for this machine
      const uint8_t low = static_cast<uint8_t>(value);
      const uint8_t high = static_cast<uint8_t>(value >> 16);
      const uint8_t bytes[3] = {SDL_BYTEORDER == SDL_LIL_ENDIAN ? low : high, static_cast<uint8_t>(value >> 8),
                                SDL_BYTEORDER == SDL_LIL_ENDIAN ? high : low};
      for (int i = 0; i < count; ++i) std::memcpy(at + 3 * i, bytes, 3);
      break;
    }
    case 2: {
      const uint16_t pixel = static_cast<uint16_t>(value);
      for (int i = 0; i < count; ++i) std::memcpy(at + 2 * i, &pixel, 2);
      break;
    }
    default:
      std::memset(at, static_cast<uint8_t>(value), static_cast<size_t>(count));
      break;
  }
}

// Shows `picture` in the window's surface; plain black when it is null (text mode, where the demo writes
// nothing). Only the picture's rectangle goes to the screen, unless the bars are due too.
void show_picture(const ShownPicture* picture) {
  WindowHost& w = window_host;
  SDL_Surface* surface = SDL_GetWindowSurface(w.window);
  if (surface == nullptr) return;
  if (surface != w.surface || surface->w != w.surface_width || surface->h != w.surface_height) {
    w.surface = surface;
    w.surface_width = surface->w;
    w.surface_height = surface->h;
    w.bars_due = true;
  }
  const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
  if (w.bars_due) SDL_FillRect(surface, nullptr, black);
  const WindowArea area = logical_area(surface->w, surface->h);
  SDL_Rect rect = {area.x, area.y, area.width, area.height};
  if (picture != nullptr) {
    uint32_t colours[PALETTE_ENTRIES];
    for (int i = 0; i < PALETTE_ENTRIES; ++i) {
      const uint8_t* rgb = picture->colours[i];
      colours[i] = SDL_MapRGB(surface->format, rgb[0], rgb[1], rgb[2]);
    }
    // The window surface is plain memory, never locked.
    scale_picture(picture->pixels, colours, area, static_cast<uint8_t*>(surface->pixels), surface->pitch,
                  surface->format->BytesPerPixel);
  } else {
    SDL_FillRect(surface, &rect, black);
  }
  if (w.bars_due) {
    SDL_UpdateWindowSurface(w.window);
    w.bars_due = false;
  } else if (area.width > 0 && area.height > 0) {
    SDL_UpdateWindowSurfaceRects(w.window, &rect, 1);
  }
}

}  // namespace

uint16_t pc_key_code(int scancode, int modifiers) {
  const unsigned held = ((modifiers & KMOD_SHIFT) != 0 ? PC_KEY_SHIFT : 0) | ((modifiers & KMOD_CTRL) != 0 ? PC_KEY_CTRL : 0) |
                        ((modifiers & KMOD_ALT) != 0 ? PC_KEY_ALT : 0) | ((modifiers & KMOD_CAPS) != 0 ? PC_KEY_CAPS : 0);
  return pc_key_word(pc_key_for_usage(scancode), held);
}

void scale_picture(const uint8_t* indices, const uint32_t* colours, WindowArea area, uint8_t* surface, int pitch,
                   int bytes_per_pixel) {
  int column_start[SCREEN_WIDTH + 1];  // the surface columns of picture column x: column_start[x] up to x + 1's
  for (int x = 0; x <= SCREEN_WIDTH; ++x) column_start[x] = scaled_start(x, SCREEN_WIDTH, area.width);
  uint8_t* corner = surface + static_cast<ptrdiff_t>(area.y) * pitch + static_cast<ptrdiff_t>(area.x) * bytes_per_pixel;
  const size_t row_bytes = static_cast<size_t>(area.width) * bytes_per_pixel;
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    const int top = scaled_start(y, SCREEN_HEIGHT, area.height);
    const int bottom = scaled_start(y + 1, SCREEN_HEIGHT, area.height);
    if (top == bottom) continue;  // an area lower than the picture leaves this line out
    // The line's first surface row is drawn once, and copied to the rows that repeat it.
    uint8_t* row = corner + static_cast<ptrdiff_t>(top) * pitch;
    const uint8_t* line = indices + y * SCREEN_WIDTH;
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
      fill_run(row + column_start[x] * bytes_per_pixel, column_start[x + 1] - column_start[x], colours[line[x]],
               bytes_per_pixel);
    }
    for (int r = top + 1; r < bottom; ++r) std::memcpy(corner + static_cast<ptrdiff_t>(r) * pitch, row, row_bytes);
  }
}

bool window_host_open(char* message, int capacity) {
  const char* chosen = std::getenv("SDL_VIDEODRIVER");
  // Without a Wayland socket to look for, probing Wayland fails anyway and prints a line of its own.
  if (chosen == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr && std::getenv("XDG_RUNTIME_DIR") == nullptr) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,kmsdrm");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    report_no_window(message, capacity);
    SDL_Quit();
    return false;
  }
  window_host.sdl_started = true;
  // SDL falls back to drivers that show nothing; a window nobody sees is no window, unless asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (chosen == nullptr && driver != nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    SDL_SetError("no display found, only the %s driver", driver);
    report_no_window(message, capacity);
    window_host_close();
    return false;
  }
  // The window surface goes to the screen as it is, not through an OpenGL texture: without a graphics card,
  // OpenGL drawn in software takes many times the demo's own processor time.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  WindowHost& w = window_host;
  w.window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_WIDTH,
                              WINDOW_HEIGHT, SDL_WINDOW_RESIZABLE);
  if (w.window != nullptr) w.surface = SDL_GetWindowSurface(w.window);
  if (w.surface == nullptr) {
    report_no_window(message, capacity);
    window_host_close();
    return false;
  }
  SDL_ShowCursor(SDL_DISABLE);
  w.surface = nullptr;  // cleared and shown whole at the first picture
  w.refresh = PaceRefresh{};
  w.pace = Pace{};  // started at the first key check
  return true;
}

bool window_host_key_check(const HostSettings* settings, const ShownPicture* picture) {
  WindowHost& w = window_host;
  const uint32_t rate = settings->rate;
  if (w.window == nullptr) return false;
  if (rate == RATE_UNPACED) {
    const uint64_t now = now_ns();
    if (!pace_refresh_due(&w.refresh, now, DISPLAY_REFRESH_RATE)) return false;
    pace_refresh_shown(&w.refresh, now);
    take_events(false);
    show_picture(picture);
    return true;
  }
  // Paced, every pass is shown: the picture it has just finished, then the wait until the pass may end.
  if (!w.pace.started) pace_start(&w.pace, rate);
  const uint64_t deadline = pace_deadline(&w.pace, now_ns());
  take_events(false);
  show_picture(picture);
  wait_taking_events(deadline);
  return true;
}

void window_host_mouse_call(const HostSettings*) {}

void window_host_close() {
  WindowHost& w = window_host;
  const bool started = w.sdl_started;
  if (w.window != nullptr) SDL_DestroyWindow(w.window);
  w = WindowHost{};
  if (started) SDL_Quit();
}
