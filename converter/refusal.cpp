// The texts of the refusals, and the run count check that refuses a picture before it is written.
#include "converter/refusal.h"

#include <cstdio>
#include <cstring>

#include "common/count_text.h"
#include "common/sprite_format.h"
#include "converter/pcx_reader.h"

// Takes 64-bit sizes, so a caller whose format allows sides beyond the 16 bits of a Refusal can
// quote them unclipped; %llu needs the casts to match on every platform.
void describe_too_large(uint64_t width, uint64_t height, char* text, int capacity) {
  // Checked before the cast to size_t, which would turn a negative capacity into a huge one and
  // let snprintf write past text.
  if (capacity <= 0) return;
  char cap[COUNT_TEXT_CAPACITY];
  format_count(MAX_PICTURE_PIXELS, cap);
  snprintf(text, static_cast<size_t>(capacity), "%llu x %llu pixels is too large (at most %s in all)",
           static_cast<unsigned long long>(width), static_cast<unsigned long long>(height), cap);
}

void describe_refusal(const Refusal* refusal, char* text, int capacity) {
  if (capacity <= 0) return;
  const size_t size = static_cast<size_t>(capacity);
  // Leaves an empty string for REFUSAL_NONE and for a kind that no case handles, so the caller can
  // print text either way.
  text[0] = '\0';
  switch (refusal->kind) {
    case REFUSAL_NONE:
      break;
    case REFUSAL_CANNOT_OPEN:
      snprintf(text, size, "cannot open: %s", strerror(refusal->error));
      break;
    case REFUSAL_IS_FOLDER:
      snprintf(text, size, "is a folder");
      break;
    case REFUSAL_CANNOT_READ:
      snprintf(text, size, "cannot read: %s", strerror(refusal->error));
      break;
    case REFUSAL_NO_PIXELS:
      snprintf(text, size, "%u x %u pixels holds no picture", refusal->width, refusal->height);
      break;
    case REFUSAL_TOO_LARGE:
      describe_too_large(refusal->width, refusal->height, text, capacity);
      break;
    case REFUSAL_NO_BUFFER:
      snprintf(text, size, "not enough memory for the %u-byte input buffer", PCX_INPUT_BUFFER_SIZE);
      break;
    case REFUSAL_NO_MEMORY:
      snprintf(text, size, "not enough memory for %u x %u pixels", refusal->width, refusal->height);
      break;
    case REFUSAL_TOO_MANY_RUNS:
      snprintf(text, size, "row %u needs %u runs, at most %d fit", refusal->row, refusal->runs, MAX_ROW_RUNS);
      break;
    case REFUSAL_CANNOT_CREATE:
      // The cause is preferred over the error number; it is only pointed at, so its buffer must
      // still hold the words when this runs.
      snprintf(text, size, "cannot create: %s", refusal->cause != nullptr ? refusal->cause : strerror(refusal->error));
      break;
    case REFUSAL_CANNOT_WRITE:
      snprintf(text, size, "cannot write: %s", refusal->cause != nullptr ? refusal->cause : strerror(refusal->error));
      break;
  }
}

bool check_row_runs(const uint8_t* pixels, uint16_t width, uint32_t height, Refusal* refusal) {
  uint32_t runs = 0;
  const uint32_t row = find_overfull_row(pixels, width, height, &runs);
  // A result equal to height means that no row is overfull, since rows run from 0 to height - 1;
  // *refusal is then left untouched.
  if (row == height) return true;
  *refusal = Refusal{};
  // Set after the reset above, so no size, error or cause from an earlier refusal lingers in the
  // record.
  refusal->kind = REFUSAL_TOO_MANY_RUNS;
  refusal->row = row;
  refusal->runs = runs;
  return false;
}
