// The frame-pass benchmark's passes: the demo's own, the direct ones written here, and the peer libraries'.
#include "bench/compose_scenes.h"

#include <cstdio>
#include <cstring>

#include "bench/peers.h"
#include "bench/sprite_pictures.h"
#include "demo/assets.h"
#include "demo/draw.h"
#include "demo/frame_loop.h"
#include "demo/machine/pc/pc.h"
#include "demo/platform/services.h"
#include "demo/present.h"
#include "demo/span_buffer.h"

const Scene SCENES[SCENE_COUNT] = {
    {"centre", 320, 100, false, 1},  {"top_left", 0, 0, false, 1}, {"bottom_right", 639, 199, false, 1},
    {"sweep", 0, 0, true, 1},        {"grids1", 320, 100, false, 1}, {"grids2", 320, 100, false, 2},
    {"grids4", 320, 100, false, 4},
};

constexpr int MAX_SPRITES = 25 * MAX_GRID_REPEATS;  // sprites one pass draws at most

// The frames the direct methods compose into, and the pictures the pixel-testing method reads.
struct DirectFrames {
  alignas(64) uint8_t span[SCREEN_BYTES];
  alignas(64) uint8_t floor[SCREEN_BYTES];
  alignas(64) uint8_t naive[SCREEN_BYTES];
  alignas(64) uint8_t rle[SCREEN_BYTES];
  uint8_t lists_sink;  // where the reading of the span lists leaves one byte of what it read
  SpritePictures pictures;
};

static DirectFrames direct;

const char* method_name(ComposeMethod method) {
  switch (method) {
    case METHOD_FLOOR: return "floor";
    case METHOD_SPAN: return "span";
    case METHOD_SPAN_COMPOSE: return "span_compose";
    case METHOD_SPAN_PRESENT: return "span_present";
    case METHOD_SPAN_WALK: return "span_walk";
    case METHOD_SPAN_LISTS: return "span_lists";
    case METHOD_NAIVE: return "naive";
    case METHOD_RLE: return "rle";
    case METHOD_SDL2: return "sdl2";
    case METHOD_ALLEGRO4: return "allegro4";
    default: return "?";
  }
}

bool open_compose_bench(const char* data_dir) {
  if (!alloc_span_buffer()) {
    std::fprintf(stderr, "compose_bench: no memory for the span buffer\n");
    return false;
  }
  AssetError error;
  if (!load_assets_from(data_dir, &error)) {
    std::fprintf(stderr, "compose_bench: %s/%s: %s\n", data_dir, error.file, error.reason);
    return false;
  }
  pc_power_on();
  display_frame = direct.span;
  decode_sprite_pictures(demo_assets.sprite_sheet, &direct.pictures);
  if (!open_sdl2_peer(demo_assets.background, direct.pictures)) {
    std::fprintf(stderr, "compose_bench: SDL2 refused its surfaces\n");
    return false;
  }
  if (!open_allegro4_peer(demo_assets.background, direct.pictures)) {
    std::fprintf(stderr, "compose_bench: Allegro 4 did not start\n");
    return false;
  }
  return true;
}

void close_compose_bench() {
  close_sdl2_peer();
  close_allegro4_peer();
}

// Puts the emulated mouse where the scene's pass `step` wants it, as the headless host does.
static void place_mouse(const Scene& scene, int step) {
  if (scene.sweep) {
    pc.mouse.raw_x = step * 639 / (SWEEP_STEPS - 1);
    pc.mouse.raw_y = step * 199 / (SWEEP_STEPS - 1);
  } else {
    pc.mouse.raw_x = scene.mouse_x;
    pc.mouse.raw_y = scene.mouse_y;
  }
}

// The sprite positions of a pass around the polled mouse: each grid as the frame loop lays it out, the
// further grids shifted by the repeat offsets. Returns how many there are.
static int sprite_positions(int grids, int16_t* xs, int16_t* ys) {
  int count = 0;
  for (int g = 0; g < grids; ++g) {
    for (int16_t gy = 0; gy < GRID_SIZE; gy++) {
      const int16_t y = static_cast<int16_t>(mouse_y + GRID_PITCH * gy - GRID_OFFSET + GRID_REPEAT_DY * g);
      for (int16_t gx = 0; gx < GRID_SIZE; gx++) {
        xs[count] = static_cast<int16_t>(mouse_x + GRID_PITCH * gx - GRID_OFFSET + GRID_REPEAT_DX * g);
        ys[count] = y;
        ++count;
      }
    }
  }
  return count;
}

// The demo's insertions of one pass: the background, the mouse poll and every grid's sprites.
static void span_compose(int grids, uint16_t frame_number) {
  draw_image_rows(0, 0, demo_assets.background, SCREEN_WIDTH, SCREEN_HEIGHT);
  poll_mouse();
  int16_t xs[MAX_SPRITES];
  int16_t ys[MAX_SPRITES];
  const int count = sprite_positions(grids, xs, ys);
  const uint8_t* sprite = frame_sprite(demo_assets.sprite_sheet, frame_number);
  for (int k = 0; k < count; ++k) draw_sprite(xs[k], ys[k], sprite);
}

// Far enough below the screen that every row of a sprite drawn there lies off it.
constexpr int16_t BELOW_SCREEN = 400;

// The demo's sprite walk with nothing inserted: every grid's sprites drawn below the screen, where span_insert
// refuses each run at its first test.
static void span_walk(int grids, uint16_t frame_number) {
  poll_mouse();
  int16_t xs[MAX_SPRITES];
  int16_t ys[MAX_SPRITES];
  const int count = sprite_positions(grids, xs, ys);
  const uint8_t* sprite = frame_sprite(demo_assets.sprite_sheet, frame_number);
  for (int k = 0; k < count; ++k) draw_sprite(xs[k], static_cast<int16_t>(ys[k] + BELOW_SCREEN), sprite);
}

// Reads every line's spans as present_frame does, up to the one that reaches SCREEN_WIDTH, and copies nothing;
// returns how many spans it read.
static int read_span_lists() {
  int spans = 0;
  uintptr_t sources = 0;
  for (int y = 0; y < SCREEN_HEIGHT; ++y) {
    const Span* span = span_buffer.lines[y]->spans;
    for (int32_t covered = 0; covered < SCREEN_WIDTH; ++span, ++spans) {
      covered += span->length;
      sources += reinterpret_cast<uintptr_t>(span->source);
    }
  }
  // One byte of the sum is kept, so that the reads cannot be left out.
  direct.lists_sink = static_cast<uint8_t>(sources);
  return spans;
}

// Runs of the sprite at (x, y), and those of them with a pixel on the screen.
static void count_sprite_runs(const uint8_t* sprite, int x, int y, int* runs, int* drawn) {
  const int rows = sprite[0];
  const uint8_t* read = sprite + 2;
  for (int row = 0; row < rows; ++row) {
    int left = *read++;
    int position = x;
    const bool on_line = y + row >= 0 && y + row < SCREEN_HEIGHT;
    for (; left > 0; --left) {
      position += read[0];
      const int length = read[2];
      read += 4 + length;
      *runs += 1;
      if (on_line && length > 0 && position < SCREEN_WIDTH && position + length > 0) *drawn += 1;
      position += length;
    }
  }
}

// Every opaque pixel of the picture tested and written, clipped to the screen.
static void naive_sprite(uint8_t* frame, const uint8_t* pixels, int width, int height, int x, int y) {
  const int top = y < 0 ? -y : 0;
  const int bottom = y + height > SCREEN_HEIGHT ? SCREEN_HEIGHT - y : height;
  const int left = x < 0 ? -x : 0;
  const int right = x + width > SCREEN_WIDTH ? SCREEN_WIDTH - x : width;
  for (int row = top; row < bottom; ++row) {
    const uint8_t* in = pixels + row * width;
    uint8_t* out = frame + (y + row) * SCREEN_WIDTH + x;
    for (int col = left; col < right; ++col) {
      if (in[col] != 255) out[col] = in[col];
    }
  }
}

// Every run of the sprite copied from the sprite file into the frame, clipped to the screen.
static void rle_sprite(uint8_t* frame, const uint8_t* sprite, int x, int y) {
  const int rows = sprite[0];
  const uint8_t* read = sprite + 2;
  for (int row = 0; row < rows; ++row) {
    int runs = *read++;
    const int line = y + row;
    if (line < 0 || line >= SCREEN_HEIGHT) {
      while (runs-- > 0) read += 4 + read[2];
      continue;
    }
    uint8_t* out = frame + line * SCREEN_WIDTH;
    int position = x;
    while (runs-- > 0) {
      position += read[0];
      int length = read[2];
      const uint8_t* pixels = read + 4;
      read += 4 + length;
      int start = position;
      position += length;
      if (start < 0) {
        pixels -= start;
        length += start;
        start = 0;
      }
      if (start + length > SCREEN_WIDTH) length = SCREEN_WIDTH - start;
      if (length > 0) std::memcpy(out + start, pixels, static_cast<size_t>(length));
    }
  }
}

void compose_pass(ComposeMethod method, const Scene& scene, PassState* state) {
  place_mouse(scene, state->step);
  const uint16_t frame_number = state->frame_number;
  int16_t xs[MAX_SPRITES];
  int16_t ys[MAX_SPRITES];
  int count = 0;
  switch (method) {
    case METHOD_FLOOR:
      std::memcpy(direct.floor, demo_assets.background, SCREEN_BYTES);
      break;
    case METHOD_SPAN:
      if (scene.grids == 1) {
        run_pass(frame_number);
      } else {
        span_compose(scene.grids, frame_number);
        present_frame();
      }
      break;
    case METHOD_SPAN_COMPOSE:
      span_compose(scene.grids, frame_number);
      break;
    case METHOD_SPAN_PRESENT:
      present_frame();
      break;
    case METHOD_SPAN_WALK:
      span_walk(scene.grids, frame_number);
      break;
    case METHOD_SPAN_LISTS:
      read_span_lists();
      break;
    case METHOD_NAIVE: {
      std::memcpy(direct.naive, demo_assets.background, SCREEN_BYTES);
      poll_mouse();
      count = sprite_positions(scene.grids, xs, ys);
      const SpritePictures& p = direct.pictures;
      for (int k = 0; k < count; ++k) {
        naive_sprite(direct.naive, p.pixels[frame_number], p.width[frame_number], p.height[frame_number], xs[k], ys[k]);
      }
      break;
    }
    case METHOD_RLE: {
      std::memcpy(direct.rle, demo_assets.background, SCREEN_BYTES);
      poll_mouse();
      count = sprite_positions(scene.grids, xs, ys);
      const uint8_t* sprite = frame_sprite(demo_assets.sprite_sheet, frame_number);
      for (int k = 0; k < count; ++k) rle_sprite(direct.rle, sprite, xs[k], ys[k]);
      break;
    }
    case METHOD_SDL2:
      poll_mouse();
      count = sprite_positions(scene.grids, xs, ys);
      sdl2_pass(frame_number, xs, ys, count);
      break;
    case METHOD_ALLEGRO4:
      poll_mouse();
      count = sprite_positions(scene.grids, xs, ys);
      allegro4_pass(frame_number, xs, ys, count);
      break;
    default:
      break;
  }
  const int steps = scene.sweep ? SWEEP_STEPS : 1;
  state->step = (state->step + 1) % steps;
  state->frame_number = static_cast<uint16_t>((frame_number + 1u) % FRAME_COUNT);
}

void prepare_present_only(const Scene& scene, const PassState& state) {
  place_mouse(scene, state.step);
  span_compose(scene.grids, state.frame_number);
}

PassWork pass_work(const Scene& scene) {
  PassWork work{0, 0, 0};
  const int steps = scene.sweep ? SWEEP_STEPS : 1;
  for (int pass = 0; pass < steps * FRAME_COUNT; ++pass) {
    const uint16_t frame_number = static_cast<uint16_t>(pass % FRAME_COUNT);
    prepare_present_only(scene, PassState{pass / FRAME_COUNT, frame_number});
    int16_t xs[MAX_SPRITES];
    int16_t ys[MAX_SPRITES];
    const int count = sprite_positions(scene.grids, xs, ys);
    int runs = 0;
    int drawn = 0;
    for (int k = 0; k < count; ++k) {
      count_sprite_runs(frame_sprite(demo_assets.sprite_sheet, frame_number), xs[k], ys[k], &runs, &drawn);
    }
    work.runs += runs;
    work.drawn_runs += drawn;
    work.spans += read_span_lists();
  }
  work.runs /= steps * FRAME_COUNT;
  work.drawn_runs /= steps * FRAME_COUNT;
  work.spans /= steps * FRAME_COUNT;
  return work;
}

void method_frame(ComposeMethod method, uint8_t frame[SCREEN_BYTES]) {
  switch (method) {
    case METHOD_FLOOR: std::memcpy(frame, direct.floor, SCREEN_BYTES); break;
    case METHOD_SPAN:
    case METHOD_SPAN_PRESENT: std::memcpy(frame, direct.span, SCREEN_BYTES); break;
    case METHOD_NAIVE: std::memcpy(frame, direct.naive, SCREEN_BYTES); break;
    case METHOD_RLE: std::memcpy(frame, direct.rle, SCREEN_BYTES); break;
    case METHOD_SDL2: std::memcpy(frame, sdl2_frame(), SCREEN_BYTES); break;
    case METHOD_ALLEGRO4: allegro4_frame(frame); break;
    default: std::memset(frame, 0, SCREEN_BYTES); break;
  }
}

// The methods that compose a whole frame and are compared.
static const ComposeMethod COMPARED[] = {METHOD_SPAN, METHOD_NAIVE, METHOD_RLE, METHOD_SDL2, METHOD_ALLEGRO4};

AgreementReport check_scene(const Scene& scene) {
  AgreementReport report{};
  for (ComposeMethod m : COMPARED) {
    report.agree[m] = true;
    report.first_step[m] = -1;
  }
  const ComposeMethod reference = scene.grids == 1 ? METHOD_SPAN : METHOD_NAIVE;
  static uint8_t expected[SCREEN_BYTES];
  static uint8_t got[SCREEN_BYTES];
  const int steps = scene.sweep ? SWEEP_STEPS : 1;
  const uint64_t dropped_before = span_dropped_inserts();
  for (int step = 0; step < steps; ++step) {
    for (uint16_t frame_number = 0; frame_number < FRAME_COUNT; ++frame_number) {
      PassState state{step, frame_number};
      compose_pass(reference, scene, &state);
      method_frame(reference, expected);
      for (ComposeMethod m : COMPARED) {
        if (m == reference) continue;
        state = PassState{step, frame_number};
        compose_pass(m, scene, &state);
        method_frame(m, got);
        if (std::memcmp(expected, got, SCREEN_BYTES) == 0) continue;
        if (report.agree[m]) {
          int offset = 0;
          while (expected[offset] == got[offset]) ++offset;
          report.first_step[m] = step;
          report.first_frame[m] = frame_number;
          report.first_offset[m] = offset;
        }
        report.agree[m] = false;
      }
    }
  }
  report.span_dropped = span_dropped_inserts() - dropped_before;
  return report;
}
