// Fuzz target: any bytes as "sprite.bin", checked with check_sheet and loaded from memory with the
// demo's own loader next to a fixed background and palette. Both must refuse exactly the sheets a plain
// walk of every frame refuses, check_sheet naming the first such frame; a sheet they accept is drawn at
// fixed and input-chosen positions and presented, and the frame must equal a plain painting of the
// sprites (unless a line ran out of spans). Every frame is also shown by the frame pass, its grid around
// fixed and input-chosen mouse positions: a frame whose grid needs no more spans on a line than fit
// (grid_line_span_need) must lose no run.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/sprite_sheet.h"
#include "demo/assets.h"
#include "demo/draw.h"
#include "demo/frame_loop.h"
#include "demo/machine/pc/pc.h"
#include "demo/platform/services.h"
#include "demo/present.h"
#include "demo/span_buffer.h"
#include "fuzz/fuzz_check.h"

namespace {

constexpr int NO_FRAME = -1;             // the plain walk's answer when every frame fits
constexpr int FIXED_POSITIONS = 7;
constexpr int16_t FIXED_X[FIXED_POSITIONS] = {0, -125, 200, 300, -30000, 32700, 100};
constexpr int16_t FIXED_Y[FIXED_POSITIONS] = {0, -125, 150, -20, 100, 32700, 190};
constexpr int MAX_INPUT_POSITIONS = 8;   // more positions, 4 bytes each, from the bytes past the sheet
// Mouse positions of the grid passes in driver units; the first input-chosen position follows them,
// clamped by the mouse driver.
constexpr int GRID_MICE = 2;
constexpr int32_t GRID_MOUSE_X[GRID_MICE] = {320, 101};
constexpr int32_t GRID_MOUSE_Y[GRID_MICE] = {100, 37};

// Everything the target keeps between executions.
struct FuzzWorld {
  bool ready;
  std::vector<uint8_t> background;
  std::vector<uint8_t> palette;
  std::vector<uint8_t> painted;
};

FuzzWorld world;

// Starts the emulated PC that load_palette writes to, takes the span buffer once and makes the
// background and palette that every load finds.
void ready_world() {
  if (world.ready) return;
  pc_power_on();
  FUZZ_CHECK(alloc_span_buffer());
  world.background.resize(BACKGROUND_SIZE);
  for (int32_t i = 0; i < BACKGROUND_SIZE; i++) world.background[i] = static_cast<uint8_t>(i * 5 + i / 320);
  world.palette.resize(PALETTE_SIZE);
  for (int32_t i = 0; i < PALETTE_SIZE; i++) world.palette[i] = static_cast<uint8_t>(i % 64);
  world.ready = true;
}

// Whether the slot's bytes begin with a whole sprite within the demo's limits, walked with full fields
// (a limit above what the demo draws shows when the accepted sprites are drawn and compared below).
bool plain_fits(const uint8_t* slot, int32_t size) {
  if (size < 2) return false;
  int32_t rows = read_u16_le(slot);
  if (rows > SPRITE_WALK_LIMIT) return false;
  int32_t at = 2;
  for (int32_t r = 0; r < rows; r++) {
    if (at + 1 > size) return false;
    int32_t runs = slot[at++];
    int32_t column = 0;
    for (int32_t k = 0; k < runs; k++) {
      if (at + 4 > size) return false;
      column += read_u16_le(slot + at);
      int32_t length = read_u16_le(slot + at + 2);
      at += 4;
      if (column > SPRITE_WALK_LIMIT || length > SPRITE_WALK_LIMIT || at + length > size) return false;
      at += length;
      column += length;
    }
  }
  return true;
}

// Paints a sprite (one that fits) at (x, y) pixel by pixel; its rows and run starts land at 16-bit sums.
void paint_sprite(const uint8_t* sprite, int16_t x, int16_t y) {
  int32_t rows = read_u16_le(sprite);
  int32_t at = 2;
  for (int32_t r = 0; r < rows; r++) {
    int32_t runs = sprite[at++];
    int32_t column = 0;
    int16_t line = static_cast<int16_t>(y + r);
    for (int32_t k = 0; k < runs; k++) {
      column += read_u16_le(sprite + at);
      int32_t length = read_u16_le(sprite + at + 2);
      at += 4;
      int32_t first = static_cast<int16_t>(x + column);
      for (int32_t i = 0; i < length; i++) {
        int32_t pixel = first + i;
        if (line >= 0 && line < SCREEN_HEIGHT && pixel >= 0 && pixel < SCREEN_WIDTH) {
          world.painted[line * SCREEN_WIDTH + pixel] = sprite[at + i];
        }
      }
      at += length;
      column += length;
    }
  }
}

// Draws every frame of the loaded sheet at each position over the background, presents it and
// compares the shown frame with the painting.
void draw_every_frame(const int16_t* xs, const int16_t* ys, int count) {
  for (int k = 0; k < FRAME_COUNT; k++) {
    const uint8_t* sprite = frame_sprite(demo_assets.sprite_sheet, k);
    const uint64_t dropped = span_dropped_inserts();
    draw_image_rows(0, 0, demo_assets.background, SCREEN_WIDTH, SCREEN_HEIGHT);
    world.painted.assign(demo_assets.background, demo_assets.background + BACKGROUND_SIZE);
    for (int i = 0; i < count; i++) {
      draw_sprite(xs[i], ys[i], sprite);
      paint_sprite(sprite, xs[i], ys[i]);
    }
    present_frame();
    if (span_dropped_inserts() == dropped) {
      FUZZ_CHECK(memcmp(display_frame, world.painted.data(), SCREEN_BYTES) == 0);
    }
  }
}

// Runs the frame pass over every frame whose grid the bound says fits, with the mouse at each position:
// no insertion may be dropped.
void run_grid_passes(const int32_t* raw_x, const int32_t* raw_y, int count) {
  for (uint16_t k = 0; k < FRAME_COUNT; k++) {
    if (grid_line_span_need(demo_assets.sprite_sheet, k) > MAX_SPANS) continue;
    for (int i = 0; i < count; i++) {
      pc.mouse.raw_x = raw_x[i];
      pc.mouse.raw_y = raw_y[i];
      const uint64_t dropped = span_dropped_inserts();
      FUZZ_CHECK(run_pass(k) == (k + 1) % FRAME_COUNT);
      FUZZ_CHECK(span_dropped_inserts() == dropped);
    }
  }
}

// The first frame of the input that is not a whole sprite within its slot and the demo's limits, or
// NO_FRAME; an input shorter than the sheet fails at the first slot it does not hold whole. The slots
// are worked out here from the table, apart from frame_slot.
int plain_first_unfit_frame(const uint8_t* data, size_t size) {
  for (int k = 0; k < FRAME_COUNT; k++) {
    int32_t end = k + 1 < FRAME_COUNT ? FRAME_OFFSETS[k + 1] : SPRITE_SHEET_SIZE;
    if (size < static_cast<size_t>(end) || !plain_fits(data + FRAME_OFFSETS[k], end - FRAME_OFFSETS[k])) return k;
  }
  return NO_FRAME;
}

}  // namespace

// One input: the bytes of "sprite.bin"; bytes past the sheet's size, which the loader ignores, choose
// further drawing positions.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ready_world();
  const int unfit = plain_first_unfit_frame(data, size);
  const int32_t checked_size = size < static_cast<size_t>(SPRITE_SHEET_SIZE) ? static_cast<int32_t>(size)
                                                                              : SPRITE_SHEET_SIZE;
  SheetProblem problem = {};
  const bool fits = check_sheet(data, checked_size, &problem);
  FUZZ_CHECK(fits == (unfit == NO_FRAME));
  if (!fits) FUZZ_CHECK(problem.frame == unfit);

  const AssetBytes files = {data, size, world.background.data(), world.background.size(),
                            world.palette.data(), world.palette.size()};
  AssetError error = {};
  const bool loaded = load_assets_from_memory(&files, &error);
  FUZZ_CHECK(loaded == fits);
  if (!loaded) {
    FUZZ_CHECK(error.file != nullptr && std::strcmp(error.file, "sprite.bin") == 0);
    FUZZ_CHECK(error.reason[0] != '\0');
    free_assets();
    return 0;
  }
  FUZZ_CHECK(memcmp(demo_assets.sprite_sheet, data, SPRITE_SHEET_SIZE) == 0);

  int16_t xs[FIXED_POSITIONS + MAX_INPUT_POSITIONS];
  int16_t ys[FIXED_POSITIONS + MAX_INPUT_POSITIONS];
  int count = 0;
  for (; count < FIXED_POSITIONS; count++) {
    xs[count] = FIXED_X[count];
    ys[count] = FIXED_Y[count];
  }
  for (size_t at = SPRITE_SHEET_SIZE; at + 4 <= size && count < FIXED_POSITIONS + MAX_INPUT_POSITIONS; at += 4) {
    xs[count] = static_cast<int16_t>(data[at] | data[at + 1] << 8);
    ys[count] = static_cast<int16_t>(data[at + 2] | data[at + 3] << 8);
    count++;
  }
  load_palette(demo_assets.palette);
  draw_every_frame(xs, ys, count);

  int32_t mouse_x[GRID_MICE + 1];
  int32_t mouse_y[GRID_MICE + 1];
  for (int i = 0; i < GRID_MICE; i++) {
    mouse_x[i] = GRID_MOUSE_X[i];
    mouse_y[i] = GRID_MOUSE_Y[i];
  }
  int grid_mice = GRID_MICE;
  if (count > FIXED_POSITIONS) {
    mouse_x[grid_mice] = xs[FIXED_POSITIONS];
    mouse_y[grid_mice] = ys[FIXED_POSITIONS];
    grid_mice++;
  }
  run_grid_passes(mouse_x, mouse_y, grid_mice);
  free_assets();
  return 0;
}
