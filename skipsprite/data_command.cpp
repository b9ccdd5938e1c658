// skipsprite data: the demo's three data files made from eleven pictures of any kind on one palette.
#include "skipsprite/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/count_text.h"
#include "common/data_files.h"
#include "common/output_file.h"
#include "common/screen.h"
#include "common/sprite_sheet.h"
#include "skipsprite/command_line.h"
#include "skipsprite/demo_data.h"
#include "skipsprite/frame_shrink.h"
#include "skipsprite/rgba_pictures.h"
#include "skipsprite/shared_palette.h"

// Prints why a frame of width x height pixels cannot go into the sheet (FRAME_TOO_LARGE, or FRAME_TOO_BIG
// for its slot), against the frame's name; a frame over its slot is told of --shrink unless it was given.
static void refuse_misfit(const char* name, const FrameProblem* misfit, uint32_t width, uint32_t height,
                          bool shrink_given) {
  char reason[256];
  if (misfit->fault == FRAME_TOO_LARGE) {
    std::snprintf(reason, sizeof reason, "frame %d is %u x %u pixels; a frame may be at most %d x %d", misfit->frame,
                  width, height, SPRITE_WALK_LIMIT, SPRITE_WALK_LIMIT);
  } else {
    char size[COUNT_TEXT_CAPACITY], slot[COUNT_TEXT_CAPACITY], excess[COUNT_TEXT_CAPACITY];
    format_count(static_cast<uint64_t>(misfit->size), size);
    format_count(static_cast<uint64_t>(misfit->slot), slot);
    format_count(static_cast<uint64_t>(misfit->excess), excess);
    std::snprintf(reason, sizeof reason, "frame %d, %u x %u pixels, takes %s bytes as a sprite, %s %s over its %s-byte slot%s",
                  misfit->frame, width, height, size, excess, misfit->excess == 1 ? "byte" : "bytes",
                  slot, shrink_given ? "" : "; --shrink scales all ten frames down until they fit");
  }
  refuse(name, reason);
}

// Prints why the data made fails the demo's own check; returns the refusal status.
static int refuse_failed_check(const char* folder, const DataProblem* problem) {
  char reason[192];
  if (problem->fault == DATA_SHEET_REFUSED)
    std::snprintf(reason, sizeof reason,
                  "the sheet made fails the demo's check: frame %d is not a sprite it draws within its slot",
                  problem->sheet.frame);
  else
    std::snprintf(reason, sizeof reason, "the palette made fails the demo's check: byte %d is %u, above %u",
                  problem->byte, problem->value, DAC_MAX);
  return refuse(folder, reason);
}

// Prints why the data could not be written; returns the refusal status.
static int refuse_data_write(const DataWriteFailure* failure) {
  if (failure->folder) {
    static char reason[OUTPUT_CAUSE_CAPACITY + 32];
    if (failure->error == ENOTDIR) {
      std::snprintf(reason, sizeof reason, "not a folder");
    } else if (failure->parent_refused) {
      // The folder that was to hold it is named, as for a file it refuses.
      char cause[OUTPUT_CAUSE_CAPACITY];
      describe_refused_folder(failure->parent, failure->error, cause, sizeof cause);
      std::snprintf(reason, sizeof reason, "cannot make the folder: %s", cause);
    } else {
      std::snprintf(reason, sizeof reason, "cannot make the folder: %s", std::strerror(failure->error));
    }
    return refuse(failure->name, reason);
  }
  return refuse_output(failure->name, &failure->output);
}

// The demo's data made in memory from the background (of the screen's size) and the frames (a frame too
// large for the demo holds its size and no pixels), then checked and written; the status to end with. The
// pictures' blocks stay with the caller.
static int make_data(const CommandLine* line, const RgbaPicture* background, const RgbaPicture frames[FRAME_COUNT]) {
  const char* const* frame_names = line->names + 1;
  const char* folder = line->names[FRAME_COUNT + 1];
  // A frame too large for the demo stands in as one see-through pixel, so that every other frame is
  // still measured against its slot and all misfits are told in one run.
  static uint8_t clear_pixel[4] = {0, 0, 0, 0};
  RgbaPicture given[FRAME_COUNT];
  bool too_large[FRAME_COUNT];
  int misfit_count = 0;
  for (int k = 0; k < FRAME_COUNT; ++k) {
    too_large[k] = !frame_size_drawn(frames[k].width, frames[k].height);
    given[k] = too_large[k] ? RgbaPicture{1, 1, clear_pixel} : frames[k];
    misfit_count += too_large[k] ? 1 : 0;
  }
  SharedPalette palette;
  IndexedImage back = {0, 0, nullptr};
  IndexedImage indexed[FRAME_COUNT] = {};
  char reason[RGBA_REASON_CAPACITY];
  int status = EXIT_DONE;
  static DemoData demo_data;
  // --shrink scales every frame by one percent, the largest at which all fit their slots.
  RgbaPicture scaled[FRAME_COUNT] = {};
  FrameShrink shrink = {SHRINK_FULL_PERCENT, 0, 0, 0, 0, 0, false};
  if (line->shrink && !shrink_frames(given, &line->see_through, scaled, &shrink, reason, sizeof reason)) {
    status = refuse(frame_names[shrink.frame], reason);
  } else if (!make_shared_palette(background, given, &line->see_through, &palette, &back, indexed, reason, sizeof reason)) {
    std::fprintf(stderr, "skipsprite: cannot make the pictures' palette: %s\n", reason);
    status = EXIT_REFUSED;
  } else {
    FrameProblem misfits[FRAME_COUNT];
    const int slot_misfits = lay_frames(indexed, demo_data.sheet, misfits);
    if (slot_misfits < 0) {
      status = refuse(folder, "not enough memory for the frames' sprites");
    } else if (misfit_count + slot_misfits > 0) {
      // Every frame that does not fit, in frame order; nothing is written.
      int next = 0;
      for (int k = 0; k < FRAME_COUNT; ++k) {
        if (too_large[k]) {
          const FrameProblem misfit = {k, FRAME_TOO_LARGE, {}, 0, 0, 0};
          refuse_misfit(frame_names[k], &misfit, frames[k].width, frames[k].height, line->shrink);
        } else if (next < slot_misfits && misfits[next].frame == k) {
          refuse_misfit(frame_names[k], &misfits[next++], indexed[k].width, indexed[k].height, line->shrink);
        }
      }
      status = EXIT_REFUSED;
    } else {
      std::memcpy(demo_data.back, back.pixels, SCREEN_BYTES);
      std::memcpy(demo_data.palette, palette.dac, PALETTE_SIZE);
      DataWriteFailure failure;
      DataProblem problem;
      if (check_demo_data(demo_data.sheet, demo_data.palette, &problem) != DATA_FITS) {
        status = refuse_failed_check(folder, &problem);
      } else {
        if (shrink.percent < SHRINK_FULL_PERCENT)
          std::fprintf(stderr, "skipsprite: frames scaled to %d%% to fit their slots\n", shrink.percent);
        if (palette.reduced) {
          char found[COUNT_TEXT_CAPACITY];
          format_count(static_cast<uint64_t>(palette.colours_found), found);
          std::fprintf(stderr, "skipsprite: the pictures hold %s colours; reduced to %d\n", found, SHARED_COLOURS);
        }
        if (!write_demo_data(folder, &demo_data, &failure)) status = refuse_data_write(&failure);
      }
    }
  }
  free_indexed_image(&back);
  for (int k = 0; k < FRAME_COUNT; ++k) {
    free_indexed_image(&indexed[k]);
    free_rgba_picture(&scaled[k]);
  }
  return status;
}

// Whether a background of width x height may be made the demo's: the screen's size, or any with --fit;
// false after printing why not.
static bool background_size_taken(const CommandLine* line, uint32_t width, uint32_t height) {
  if ((width == static_cast<uint32_t>(SCREEN_WIDTH) && height == static_cast<uint32_t>(SCREEN_HEIGHT)) || line->fit)
    return true;
  char reason[160];
  std::snprintf(reason, sizeof reason, "%u x %u pixels; the background must be %d x %d (--fit scales it to cover that)",
                width, height, SCREEN_WIDTH, SCREEN_HEIGHT);
  refuse(line->names[0], reason);
  return false;
}

// Reads the background as the demo's: decoded, fitted to cover the screen when it is of another size and
// the full-size pixels given back at once; false after printing why it cannot be.
static bool read_background(const CommandLine* line, RgbaPicture* background) {
  char reason[RGBA_REASON_CAPACITY];
  if (!read_rgba_picture(line->names[0], background, reason, sizeof reason)) {
    refuse(line->names[0], reason);
    return false;
  }
  // The file may have changed since its header was read.
  if (!background_size_taken(line, background->width, background->height)) {
    free_rgba_picture(background);
    return false;
  }
  if (background->width == static_cast<uint32_t>(SCREEN_WIDTH) && background->height == static_cast<uint32_t>(SCREEN_HEIGHT))
    return true;
  RgbaPicture fitted;
  const bool fits = fit_rgba_picture(background, SCREEN_WIDTH, SCREEN_HEIGHT, &fitted);
  free_rgba_picture(background);
  if (!fits) {
    refuse(line->names[0], "not enough memory to fit it to the screen");
    return false;
  }
  *background = fitted;
  return true;
}

// data [--fit] [--shrink] [--transparent '#RRGGBB'] BACKGROUND FRAME0 ... FRAME9 FOLDER.
int run_data(const CommandLine* line) {
  if (line->name_count != FRAME_COUNT + 2)
    return usage_error("data takes a background, ten frames and the folder to write");
  // The eleven pictures' sizes from their headers, the background first, so that no picture is decoded
  // before all are known to be readable and a frame too large costs no decoding; the first that cannot
  // be read is refused.
  RgbaPicture frames[FRAME_COUNT];
  char reason[RGBA_REASON_CAPACITY];
  uint32_t width = 0;
  uint32_t height = 0;
  for (int i = 0; i < FRAME_COUNT + 1; ++i) {
    if (!read_rgba_picture_size(line->names[i], &width, &height, reason, sizeof reason))
      return refuse(line->names[i], reason);
    if (i == 0 && !background_size_taken(line, width, height)) return EXIT_REFUSED;
    if (i > 0) frames[i - 1] = RgbaPicture{width, height, nullptr};
  }
  // The background alone at full size, then the frames the demo can draw, each at most 255 x 255. When a
  // frame is too large nothing will be written, and a blank screen stands in for the background: the
  // other frames' sizes as sprites, told in the same run, do not depend on it.
  bool frame_too_large = false;
  for (int k = 0; k < FRAME_COUNT; ++k) frame_too_large |= !frame_size_drawn(frames[k].width, frames[k].height);
  RgbaPicture background = {SCREEN_WIDTH, SCREEN_HEIGHT, nullptr};
  if (frame_too_large) {
    background.rgba = static_cast<uint8_t*>(std::calloc(SCREEN_BYTES, 4));
    if (background.rgba == nullptr) return refuse(line->names[0], "not enough memory for the screen's pixels");
  } else if (!read_background(line, &background)) {
    return EXIT_REFUSED;
  }
  int read = 0;
  for (; read < FRAME_COUNT; ++read) {
    if (!frame_size_drawn(frames[read].width, frames[read].height)) continue;
    if (!read_rgba_picture(line->names[read + 1], &frames[read], reason, sizeof reason)) {
      refuse(line->names[read + 1], reason);
      break;
    }
    // A file changed since its header was read is held to its new size, without its pixels.
    if (!frame_size_drawn(frames[read].width, frames[read].height)) {
      const RgbaPicture header = {frames[read].width, frames[read].height, nullptr};
      free_rgba_picture(&frames[read]);
      frames[read] = header;
    }
  }
  const int status = read == FRAME_COUNT ? make_data(line, &background, frames) : EXIT_REFUSED;
  free_rgba_picture(&background);
  for (int k = 0; k < FRAME_COUNT; ++k) free_rgba_picture(&frames[k]);
  return status;
}
