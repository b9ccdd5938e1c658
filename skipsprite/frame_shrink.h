// The ten frames scaled down together until they fit the sheet's slots (data --shrink): the one factor,
// the largest whole percent at most 100 at which every frame's sprite fits its slot, and the frames at it.
#pragma once

#include <cstdint>

#include "common/sprite_sheet.h"
#include "skipsprite/rgba_pictures.h"
#include "skipsprite/shared_palette.h"

constexpr int SHRINK_FULL_PERCENT = 100;  // the frames as they are
constexpr int SHRINK_LEAST_PERCENT = 1;   // the smallest factor tried

// What the search found; the fields after percent tell only why it failed.
struct FrameShrink {
  int percent;        // the factor, SHRINK_FULL_PERCENT when the frames fit as they are; 0 when none fits
  int frame;          // when none fits: a frame over its slot at SHRINK_LEAST_PERCENT; when memory ran
                      // out: the frame being scaled
  uint32_t width;     // that frame's size there
  uint32_t height;
  int64_t size;       // its sprite's bytes there
  int32_t slot;       // bytes of its slot
  bool no_memory;     // a scaled frame could not be had
};

// The size of a frame of width x height scaled by percent: each side times percent / 100, rounded to the
// nearest pixel (halves up), at least 1; an empty side stays empty.
void shrunk_size(uint32_t width, uint32_t height, int percent, uint32_t* shrunk_width, uint32_t* shrunk_height);

// The bytes the frame's sprite takes by the size rule, 2 + rows + 4 x runs + opaque pixels. Only which
// pixels are see-through counts (frame_pixel_see_through), so no palette is needed.
int64_t frame_sprite_bytes(const RgbaPicture* frame, const SeeThroughColour* see_through);

// Finds the largest percent, from SHRINK_FULL_PERCENT down to SHRINK_LEAST_PERCENT, at which every frame
// fitted to its shrunk_size (fit_rgba_picture) takes at most slots[k] bytes; every percent is tried in
// turn, since a smaller frame can take more bytes than a larger one. True with the percent in *shrink;
// false with shrink->percent 0 and the frame that does not fit, or with no_memory set.
bool find_shrink(const RgbaPicture frames[FRAME_COUNT], const SeeThroughColour* see_through,
                 const int32_t slots[FRAME_COUNT], FrameShrink* shrink);

// Why find_shrink found no percent, as one line for the frame's name to lead: no memory, or the frame
// over its slot even at SHRINK_LEAST_PERCENT with its size and bytes there.
void describe_no_shrink(const FrameShrink* shrink, char* reason, int capacity);

// find_shrink over the sheet's slots, then the frames made at the percent found: below
// SHRINK_FULL_PERCENT, for every frame whose size changes, scaled[k] is a new block (free_rgba_picture)
// and frames[k] that picture; the rest are left as they were (scaled[k] should come in empty). False
// with a one-line reason for frames[shrink->frame] when no percent fits or memory runs out.
bool shrink_frames(RgbaPicture frames[FRAME_COUNT], const SeeThroughColour* see_through,
                   RgbaPicture scaled[FRAME_COUNT], FrameShrink* shrink, char* reason, int capacity);
