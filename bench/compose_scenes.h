// The frame-pass benchmark's scenes and methods: where the mouse stands on each pass, how many grids are
// drawn, and one pass of every method that composes the demo's frame from its real data files.
#pragma once

#include <cstdint>

#include "common/screen.h"

// The ways of composing a frame that the benchmark compares.
enum ComposeMethod : uint8_t {
  METHOD_FLOOR,         // one copy of the background: the least any method can do
  METHOD_SPAN,          // the demo's own pass: span lists, then presentation
  METHOD_SPAN_COMPOSE,  // the demo's pass without its presentation
  METHOD_SPAN_PRESENT,  // the demo's presentation of lists composed beforehand
  METHOD_SPAN_WALK,     // the demo's sprite walk alone: every sprite below the screen, each run refused at once
  METHOD_SPAN_LISTS,    // the presentation's reading of lists composed beforehand, no byte copied
  METHOD_NAIVE,         // every sprite pixel tested and written unless transparent
  METHOD_RLE,           // every sprite run copied straight from the sprite file, clipped
  METHOD_SDL2,          // SDL2 colour-keyed RLE surfaces blitted onto the frame
  METHOD_ALLEGRO4,      // Allegro 4 RLE sprites drawn onto a memory bitmap
  METHOD_COUNT
};

constexpr int SWEEP_STEPS = 320;        // passes of the sweep along the screen's diagonal
constexpr int MAX_GRID_REPEATS = 4;     // most grids one pass draws
constexpr int16_t GRID_REPEAT_DX = 3;   // each further grid lies this far right of the one before
constexpr int16_t GRID_REPEAT_DY = 2;   // and this far down

// One scene: the mouse positions its passes use in turn, and how many grids each pass draws.
struct Scene {
  const char* name;
  uint16_t mouse_x;  // driver units, 0 to 639; the first position of a sweep
  uint16_t mouse_y;  // driver units, 0 to 199
  bool sweep;        // the mouse moves along the diagonal from (0,0) to (639,199) over SWEEP_STEPS passes
  int grids;         // grids drawn per pass, 1 to MAX_GRID_REPEATS
};

constexpr int SCENE_COUNT = 7;
extern const Scene SCENES[SCENE_COUNT];

// Where a method's pass stands: the step within its scene and the animation frame.
struct PassState {
  int step;               // pass number within the scene's positions
  uint16_t frame_number;  // animation frame, 0 to FRAME_COUNT - 1
};

// Loads the demo's data from `data_dir` and readies the span buffer and every peer; false, with a line on
// standard error, when anything is missing.
bool open_compose_bench(const char* data_dir);
// Releases the peers' surfaces and bitmaps.
void close_compose_bench();

// The printable name of a method, as used in benchmark names.
const char* method_name(ComposeMethod method);

// Makes one pass of `method` for `scene` at `state`, then advances the state to the next pass.
void compose_pass(ComposeMethod method, const Scene& scene, PassState* state);

// Prepares METHOD_SPAN_PRESENT and METHOD_SPAN_LISTS: composes the lists of `scene` at `state` without
// presenting them.
void prepare_present_only(const Scene& scene, const PassState& state);

// What one pass of a scene asks of the demo, averaged over its passes: every animation frame at every position.
struct PassWork {
  double runs;          // sprite runs walked
  double drawn_runs;    // runs with a pixel on the screen: the sprite insertions kept, and the runs a blitter draws
  double spans;         // spans in the composed lists: the spans presented
};

// Counts the work of `scene`'s passes, composing its lists on the way (call it before timing, not during).
PassWork pass_work(const Scene& scene);

// The last frame `method` composed, 64,000 colour indices as the demo shows them.
void method_frame(ComposeMethod method, uint8_t frame[SCREEN_BYTES]);

// Outcome of comparing the methods' frames with the demo's.
struct AgreementReport {
  bool agree[METHOD_COUNT];         // every frame of the scene matched, byte for byte
  int first_step[METHOD_COUNT];     // where each method's first mismatch lay: the pass, or -1
  int first_frame[METHOD_COUNT];    // its animation frame
  int first_offset[METHOD_COUNT];   // its first differing byte of the frame
  uint64_t span_dropped;     // insertions the demo dropped at MAX_SPANS during the scene's passes
};

// Runs every pass of `scene` (each position with each animation frame) for every composing method and
// compares its frame with a reference: the demo's frame for one grid, a plain painting of every sprite
// pixel for more (the demo may drop insertions there).
AgreementReport check_scene(const Scene& scene);
