// A small program over the services and the host: graphics mode, a test palette, a picture with a
// marker at the mouse position, redrawn until a key waits; then prints the key and the last position.
#include <cstdio>
#include <cstring>

#include "demo/host/host.h"
#include "demo/platform/services.h"

namespace {

constexpr uint8_t LEFT = 1;    // left half of the upper picture
constexpr uint8_t RIGHT = 2;   // right half
constexpr uint8_t MARKER = 3;  // 9 x 9 square centred on the mouse
constexpr uint8_t FOOT = 4;    // the bottom 20 lines, a colour that shows the 6-to-8-bit widening
constexpr int MARKER_HALF = 4;
constexpr int FOOT_LINES = 20;

// Paints the test picture with the marker at (mouse_x, mouse_y).
void paint() {
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    uint8_t* line = display_frame + y * SCREEN_WIDTH;
    if (y >= SCREEN_HEIGHT - FOOT_LINES) {
      std::memset(line, FOOT, SCREEN_WIDTH);
    } else {
      std::memset(line, LEFT, SCREEN_WIDTH / 2);
      std::memset(line + SCREEN_WIDTH / 2, RIGHT, SCREEN_WIDTH / 2);
    }
  }
  for (int y = mouse_y - MARKER_HALF; y <= mouse_y + MARKER_HALF; ++y) {
    for (int x = mouse_x - MARKER_HALF; x <= mouse_x + MARKER_HALF; ++x) {
      if (x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_HEIGHT) display_frame[y * SCREEN_WIDTH + x] = MARKER;
    }
  }
}

}  // namespace

// Runs the picture until a key waits; exit status 0, or the host's status when it fails.
int main() {
  const int opened = host_open();
  if (opened != HOST_OK) {
    std::fprintf(stderr, "window_smoke: %s\n", host_error());
    return opened;
  }
  set_graphics_mode();
  uint8_t palette[PALETTE_ENTRIES * 3] = {};
  const uint8_t colours[][3] = {{0, 0, 0}, {63, 0, 0}, {0, 63, 0}, {63, 63, 63}, {32, 16, 8}};
  std::memcpy(palette, colours, sizeof colours);
  load_palette(palette);
  int16_t key = 0;
  while ((key = key_pending()) == 0) {
    poll_mouse();
    paint();
  }
  std::printf("key %04X mouse %d %d\n", static_cast<uint16_t>(key), mouse_x, mouse_y);
  set_text_mode();
  const int closed = host_close();
  if (closed != HOST_OK) std::fprintf(stderr, "window_smoke: %s\n", host_error());
  return closed;
}
