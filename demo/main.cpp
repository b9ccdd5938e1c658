// spandemo: loads its data, then shows the sprite grid over the background, following the mouse, until a key waits.
#include <cstdio>

#include "demo/assets.h"
#include "demo/frame_loop.h"
#include "demo/platform/host.h"
#include "demo/platform/services.h"
#include "demo/span_buffer.h"

int main() {
  // Everything that can fail happens here, while the display is still in text mode.
  int status = host_open();
  if (status != 0) {
    std::fprintf(stderr, "spandemo: %s\n", host_error());
    return status;
  }
  if (!alloc_span_buffer()) {
    std::fprintf(stderr, "spandemo: not enough memory for the span buffer\n");
    host_close();
    return 1;
  }
  AssetError error;
  if (!load_assets(&error)) {
    std::fprintf(stderr, "spandemo: %s: %s\n", error.file, error.reason);
    host_close();
    return 1;
  }

  set_graphics_mode();
  load_palette(demo_assets.palette);
  uint16_t frame_number = 0;
  while (key_pending() == 0) frame_number = run_pass(frame_number);
  // The keystroke that ended the loop stays in the keyboard buffer.
  set_text_mode();
  status = host_close();
  if (status != 0) std::fprintf(stderr, "spandemo: %s\n", host_error());
  return status;
}
