// Why a conversion stopped: the reason record that the reader and the encoder fill in, and the one text
// for each reason, which skipconv and skipsprite print.
#pragma once

#include <cstdint>

#include "common/shown_name.h"

// What went wrong; REFUSAL_NONE while nothing has.
enum RefusalKind : uint8_t {
  REFUSAL_NONE,
  REFUSAL_CANNOT_OPEN,     // the picture file cannot be opened for reading
  REFUSAL_IS_FOLDER,       // the picture's name is a folder
  REFUSAL_CANNOT_READ,     // reading the picture file failed (its end is no failure)
  REFUSAL_NO_PIXELS,       // the header gives a width or a height of 0
  REFUSAL_TOO_LARGE,       // the header gives more than MAX_PICTURE_PIXELS pixels
  REFUSAL_NO_BUFFER,       // the file's input buffer cannot be allocated
  REFUSAL_NO_MEMORY,       // the pixel block cannot be allocated
  REFUSAL_TOO_MANY_RUNS,   // a row needs more runs than a sprite row can hold
  REFUSAL_CANNOT_CREATE,   // the output file cannot be created
  REFUSAL_CANNOT_WRITE,    // writing or closing the output failed
};

// One reason, with the numbers its message quotes; fields that the kind does not use stay 0.
struct Refusal {
  RefusalKind kind;
  uint16_t width;   // picture size, for REFUSAL_NO_PIXELS, REFUSAL_TOO_LARGE and REFUSAL_NO_MEMORY
  uint16_t height;
  uint32_t row;     // first row that needs too many runs, 0 at the top
  uint32_t runs;    // how many runs that row needs
  int error;        // the system's error number, for the kinds that open, read, create or write a file
  const char* cause;  // for the output's two kinds: the output writer's words for the cause
                      // (describe_output_cause), or null for the system's words for `error`
};

// Room for the longest text describe_refusal writes, a cause that names a folder included.
constexpr int REFUSAL_TEXT_CAPACITY = 256 + static_cast<int>(SHOWN_NAME_CAPACITY);

// Writes the one-line reason for refusal, without a program's or a file's name and without a line end,
// into text (capacity bytes, cut short to fit); "" for REFUSAL_NONE.
void describe_refusal(const Refusal* refusal, char* text, int capacity);

// The one text for a picture of more than MAX_PICTURE_PIXELS pixels, which every picture reader gives:
// "5000 x 4000 pixels is too large (at most 16,777,216 in all)", into text (capacity bytes).
void describe_too_large(uint64_t width, uint64_t height, char* text, int capacity);

// The one text for a picture file whose data end before its last pixel, for every format.
constexpr const char* CUT_SHORT_TEXT = "cut short: the file ends before the picture does";

// Whether every row of the picture (width x height pixels, rows end to end) fits a sprite row; if not,
// *refusal becomes REFUSAL_TOO_MANY_RUNS with the first row that does not and its run count.
bool check_row_runs(const uint8_t* pixels, uint16_t width, uint32_t height, Refusal* refusal);
