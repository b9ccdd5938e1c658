// The frames scaled together to fit their slots (see frame_shrink.h): a search from 100% down, each
// frame measured by its see-through pixels alone, and the frames made at the percent found.
#include "skipsprite/frame_shrink.h"

#include <cstdio>

#include "common/count_text.h"
#include "common/sprite_format.h"

void shrunk_size(uint32_t width, uint32_t height, int percent, uint32_t* shrunk_width, uint32_t* shrunk_height) {
  const uint64_t scale = static_cast<uint64_t>(percent);
  const uint64_t w = (static_cast<uint64_t>(width) * scale + 50) / 100;
  const uint64_t h = (static_cast<uint64_t>(height) * scale + 50) / 100;
  *shrunk_width = width == 0 ? 0 : w == 0 ? 1 : static_cast<uint32_t>(w);
  *shrunk_height = height == 0 ? 0 : h == 0 ? 1 : static_cast<uint32_t>(h);
}

int64_t frame_sprite_bytes(const RgbaPicture* frame, const SeeThroughColour* see_through) {
  int64_t bytes = SPRITE_HEADER_BYTES;
  for (uint32_t y = 0; y < frame->height; ++y) {
    bytes += ROW_HEADER_BYTES;
    // Every opaque pixel is stored, and every stretch of them starts a run.
    bool in_run = false;
    const uint8_t* row = frame->rgba + 4 * static_cast<size_t>(y) * frame->width;
    for (uint32_t x = 0; x < frame->width; ++x) {
      const bool opaque = !frame_pixel_see_through(row + 4 * x, see_through);
      if (opaque) bytes += in_run ? 1 : 1 + RUN_HEADER_BYTES;
      in_run = opaque;
    }
  }
  return bytes;
}

// The sprite bytes of the frame fitted to width x height, into *bytes; false when no memory can be had.
static bool measure_shrunk(const RgbaPicture* frame, uint32_t width, uint32_t height,
                           const SeeThroughColour* see_through, int64_t* bytes) {
  if (width == frame->width && height == frame->height) {
    *bytes = frame_sprite_bytes(frame, see_through);
    return true;
  }
  RgbaPicture shrunk;
  if (!fit_rgba_picture(frame, width, height, &shrunk)) return false;
  *bytes = frame_sprite_bytes(&shrunk, see_through);
  free_rgba_picture(&shrunk);
  return true;
}

bool find_shrink(const RgbaPicture frames[FRAME_COUNT], const SeeThroughColour* see_through,
                 const int32_t slots[FRAME_COUNT], FrameShrink* shrink) {
  *shrink = FrameShrink{0, 0, 0, 0, 0, 0, false};
  // Each frame's last size measured and its bytes: neighbouring percents often round to the same size.
  uint32_t measured_width[FRAME_COUNT] = {}, measured_height[FRAME_COUNT] = {};
  int64_t measured_bytes[FRAME_COUNT] = {};
  bool measured[FRAME_COUNT] = {};
  int first = 0;  // the frame that failed last is tried first: a percent less, it most likely fails again
  for (int percent = SHRINK_FULL_PERCENT; percent >= SHRINK_LEAST_PERCENT; --percent) {
    bool all_fit = true;
    for (int i = 0; i < FRAME_COUNT && all_fit; ++i) {
      const int k = (first + i) % FRAME_COUNT;
      uint32_t width = 0, height = 0;
      shrunk_size(frames[k].width, frames[k].height, percent, &width, &height);
      if (!measured[k] || width != measured_width[k] || height != measured_height[k]) {
        if (!measure_shrunk(&frames[k], width, height, see_through, &measured_bytes[k])) {
          *shrink = FrameShrink{0, k, width, height, 0, slots[k], true};
          return false;
        }
        measured[k] = true;
        measured_width[k] = width;
        measured_height[k] = height;
      }
      if (measured_bytes[k] > slots[k]) {
        all_fit = false;
        first = k;
        *shrink = FrameShrink{0, k, width, height, measured_bytes[k], slots[k], false};
      }
    }
    if (all_fit) {
      shrink->percent = percent;
      return true;
    }
  }
  return false;
}

void describe_no_shrink(const FrameShrink* shrink, char* reason, int capacity) {
  if (shrink->no_memory) {
    std::snprintf(reason, static_cast<size_t>(capacity), "not enough memory to scale frame %d to %u x %u pixels",
                  shrink->frame, shrink->width, shrink->height);
    return;
  }
  char size[COUNT_TEXT_CAPACITY], slot[COUNT_TEXT_CAPACITY], excess[COUNT_TEXT_CAPACITY];
  format_count(static_cast<uint64_t>(shrink->size), size);
  format_count(static_cast<uint64_t>(shrink->slot), slot);
  format_count(static_cast<uint64_t>(shrink->size - shrink->slot), excess);
  std::snprintf(reason, static_cast<size_t>(capacity),
                "frame %d fits its slot at no scale down to %d%%: there it is %u x %u pixels and takes %s bytes "
                "as a sprite, %s %s over its %s-byte slot",
                shrink->frame, SHRINK_LEAST_PERCENT, shrink->width, shrink->height, size, excess,
                shrink->size - shrink->slot == 1 ? "byte" : "bytes", slot);
}

bool shrink_frames(RgbaPicture frames[FRAME_COUNT], const SeeThroughColour* see_through,
                   RgbaPicture scaled[FRAME_COUNT], FrameShrink* shrink, char* reason, int capacity) {
  int32_t slots[FRAME_COUNT];
  for (int k = 0; k < FRAME_COUNT; ++k) {
    int32_t offset = 0;
    frame_slot(k, &offset, &slots[k]);
  }
  bool found = find_shrink(frames, see_through, slots, shrink);
  if (found && shrink->percent < SHRINK_FULL_PERCENT) {
    // All ten at the one percent, those that fitted as they were too.
    int made = 0;
    for (; made < FRAME_COUNT; ++made) {
      uint32_t width = 0, height = 0;
      shrunk_size(frames[made].width, frames[made].height, shrink->percent, &width, &height);
      if (width == frames[made].width && height == frames[made].height) continue;
      if (!fit_rgba_picture(&frames[made], width, height, &scaled[made])) {
        *shrink = FrameShrink{0, made, width, height, 0, slots[made], true};
        break;
      }
    }
    found = made == FRAME_COUNT;
    for (int k = 0; k < made; ++k) {
      if (scaled[k].rgba == nullptr) continue;
      if (found)
        frames[k] = scaled[k];
      else
        free_rgba_picture(&scaled[k]);
    }
  }
  if (!found) describe_no_shrink(shrink, reason, capacity);
  return found;
}
