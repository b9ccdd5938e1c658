// spandemo: loads its data, then shows the sprite grid over the background, following the mouse, until a key waits.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/shown_name.h"
#include "common/count_text.h"
#include "common/data_files.h"
#include "common/standard_streams.h"
#include "demo/assets.h"
#include "demo/frame_loop.h"
#include "demo/platform/host_hooks.h"
#include "demo/platform/services.h"
#include "demo/span_buffer.h"

// Warns about each frame of the loaded sheet whose grid can put more spans on a line than fit.
static void warn_of_overfull_frames() {
  for (int k = 0; k < FRAME_COUNT; ++k) {
    const int32_t need = grid_line_span_need(demo_assets.sprite_sheet, k);
    if (need <= MAX_SPANS) continue;
    std::fprintf(stderr,
                 "spandemo: %s: frame %d can need %d spans on a line of the grid, at most %d fit; "
                 "runs that do not fit are not drawn\n",
                 DATA_FILES[DATA_SHEET].name, k, static_cast<int>(need), MAX_SPANS);
  }
}

// Loads the data, runs the passes until a key waits and closes the host; the status to end with.
static int run_demo() {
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
  AssetError error = {};
  if (!load_assets(&error)) {
    char shown[SHOWN_NAME_CAPACITY];
    if (error.missing && host_installed_data(shown, sizeof shown)) {
      std::fprintf(stderr, "spandemo: %s: %s (the installed data lies in %s: run spandemo there)\n", error.file,
                   error.reason, shown);
    } else {
      std::fprintf(stderr, "spandemo: %s: %s\n", error.file, error.reason);
    }
    host_close();
    return 1;
  }
  warn_of_overfull_frames();

  set_graphics_mode();
  load_palette(demo_assets.palette);
  uint16_t frame_number = 0;
  while (key_pending() == 0) frame_number = run_pass(frame_number);
  // The keystroke that ended the loop stays in the keyboard buffer.
  set_text_mode();
  const uint64_t dropped = span_dropped_inserts();
  if (dropped != 0) {
    char count[COUNT_TEXT_CAPACITY];
    format_count(dropped, count);
    const bool one = dropped == 1;
    std::fprintf(stderr, "spandemo: %s sprite %s not fit %s line%s (at most %d spans a line) and %s not drawn\n",
                 count, one ? "run did" : "runs did", one ? "its" : "their", one ? "" : "s", MAX_SPANS,
                 one ? "was" : "were");
  }
  status = host_close();
  if (status != 0) std::fprintf(stderr, "spandemo: %s\n", host_error());
  return status;
}

int main(int, char**) {
  // A closed standard descriptor would otherwise go to the screenshot or the recording, which would then
  // receive the warnings meant for standard error.
  if (!open_standard_streams("spandemo")) return 1;
  const int status = run_demo();
  // Nothing is written on standard output; should anything be, its loss is told.
  return standard_output_finish("spandemo", status);
}
