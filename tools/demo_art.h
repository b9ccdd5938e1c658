// The demo's pictures: the palette, the checkered background and the ten frames of a wobbling,
// spinning ring, each frame shaped so that its encoded sprite fills its slot in the sheet exactly.
#pragma once

#include <cstdint>

#include "common/sprite_format.h"
#include "demo/assets.h"

constexpr int32_t FRAME_WIDTH = 48;   // pixels across every animation frame
constexpr int32_t FRAME_HEIGHT = 48;  // rows of every animation frame
constexpr int32_t FRAME_PIXELS = FRAME_WIDTH * FRAME_HEIGHT;
// Most pixels a picture given to fit_sprite_size may have: those of the largest sprite the demo draws.
constexpr int32_t FIT_CAPACITY = SPRITE_WALK_LIMIT * SPRITE_WALK_LIMIT;

// Where the palette's ramps lie; each ramp runs from its darkest shade to its brightest.
constexpr int32_t RAMP_LENGTH = 32;         // shades in one ramp
constexpr int32_t BACK_DARK_FIRST = 0;      // the background's darker checker squares
constexpr int32_t BACK_LIGHT_FIRST = 32;    // the background's lighter checker squares
constexpr int32_t BACK_LINE_FIRST = 64;     // the background's grid lines
constexpr int32_t RING_GOLD_FIRST = 96;     // the ring's gold segments
constexpr int32_t RING_RED_FIRST = 128;     // the ring's red segments
constexpr int32_t GREY_FIRST = 160;         // spare grey shades from 160 up to 254

// One animation frame: FRAME_HEIGHT rows of FRAME_WIDTH colour indices, top row first.
struct FramePicture {
  uint8_t pixels[FRAME_PIXELS];
};

// The ring's orientation, in degrees: how far its axis leans away from the viewer, in which
// direction on the screen it leans, and how far the ring has turned about its own axis.
struct RingPose {
  double tilt;
  double azimuth;
  double spin;
};

// What drawing one frame took: the pose it was drawn at, the encoded size the drawing had
// and the rim pixels added or taken away to reach the slot's size.
struct FrameFit {
  RingPose pose;
  int32_t drawn_size;
  int32_t pixels_added;
  int32_t pixels_removed;
  bool fitted;  // false when the slot's size could not be reached
};

// Draws the shaded ring at pose into picture, every pixel it does not cover left transparent.
void render_ring(const RingPose& pose, FramePicture* picture);

// Adds opaque pixels at run ends or takes them off runs of two or more, one byte of encoded
// size (measure_sprite) each, spread along the rim, until the picture's sprite is target bytes; counts the changes
// in added and removed. Returns false when the picture is empty or has more than FIT_CAPACITY
// pixels, or (picture partly changed) when no such pixel is left before the target is reached.
bool fit_sprite_size(uint8_t* pixels, int32_t width, int32_t height, int32_t target, int32_t* added, int32_t* removed);

// Paints animation frame k of the ring into picture, shaped to the size of its slot.
FrameFit paint_ring_frame(int32_t frame, FramePicture* picture);

// Fills the 256-entry palette of 6-bit intensities.
void make_palette(uint8_t palette[PALETTE_SIZE]);

// Fills the SCREEN_WIDTH × SCREEN_HEIGHT background: a shaded checkerboard with grid lines, without
// TRANSPARENT_INDEX.
void make_background(uint8_t background[BACKGROUND_SIZE]);
