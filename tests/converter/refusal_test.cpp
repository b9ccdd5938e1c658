// Tests of the refusal texts that skipconv and skipsprite print, and of the run count check behind one.
#include "converter/refusal.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "common/sprite_format.h"
#include "tests/converter/converter_test_support.h"

namespace {

// The fill leaves no zero in the buffer, so the returned string ends where describe_refusal put
// its own. The capacity must therefore be from 1 to REFUSAL_TEXT_CAPACITY: with 0 nothing is
// written and the string would run past the array.
std::string describe(const Refusal& refusal, int capacity = REFUSAL_TEXT_CAPACITY) {
  char text[REFUSAL_TEXT_CAPACITY];
  std::fill(text, text + sizeof text, 'x');
  describe_refusal(&refusal, text, capacity);
  return text;
}

TEST(RefusalText, EachKindHasItsOneText) {
  struct TextCase {
    Refusal refusal;
    const char* text;
  };
  // After the kind come width, height, row, runs, the errno value and the cause in words. Each
  // text draws only on the fields its kind needs, so the others stay 0.
  const TextCase cases[] = {
      {{REFUSAL_NONE, 0, 0, 0, 0, 0, nullptr}, ""},
      {{REFUSAL_CANNOT_OPEN, 0, 0, 0, 0, ENOENT, nullptr}, "cannot open: No such file or directory"},
      {{REFUSAL_IS_FOLDER, 0, 0, 0, 0, 0, nullptr}, "is a folder"},
      {{REFUSAL_CANNOT_READ, 0, 0, 0, 0, EIO, nullptr}, "cannot read: Input/output error"},
      {{REFUSAL_NO_PIXELS, 0, 5, 0, 0, 0, nullptr}, "0 x 5 pixels holds no picture"},
      {{REFUSAL_TOO_LARGE, 65535, 300, 0, 0, 0, nullptr}, "65535 x 300 pixels is too large (at most 16,777,216 in all)"},
      {{REFUSAL_NO_BUFFER, 0, 0, 0, 0, 0, nullptr}, "not enough memory for the 65536-byte input buffer"},
      {{REFUSAL_NO_MEMORY, 4096, 4096, 0, 0, 0, nullptr}, "not enough memory for 4096 x 4096 pixels"},
      {{REFUSAL_TOO_MANY_RUNS, 0, 0, 12, 129, 0, nullptr}, "row 12 needs 129 runs, at most 128 fit"},
      {{REFUSAL_CANNOT_CREATE, 0, 0, 0, 0, EISDIR, nullptr}, "cannot create: Is a directory"},
      {{REFUSAL_CANNOT_WRITE, 0, 0, 0, 0, ENOSPC, nullptr}, "cannot write: No space left on device"},
      // The output writer's words for the cause, when it gives some, take the place of the system's.
      {{REFUSAL_CANNOT_CREATE, 0, 0, 0, 0, EACCES, "the folder \"locked\" is not writable"},
       "cannot create: the folder \"locked\" is not writable"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(describe(c.refusal), c.text);
  }
}

TEST(RefusalText, IsCutShortToTheCapacity) {
  const Refusal refusal = {REFUSAL_TOO_MANY_RUNS, 0, 0, 12, 129, 0, nullptr};
  // The capacity includes the terminating zero: 8 leaves room for seven characters, and 1 for the
  // zero alone.
  EXPECT_EQ(describe(refusal, 8), "row 12 ");
  EXPECT_EQ(describe(refusal, 1), "");
  char untouched = 'x';
  // Capacity 0 must write nothing, not even a zero, so this goes round the helper, which needs a
  // terminated text.
  describe_refusal(&refusal, &untouched, 0);
  EXPECT_EQ(untouched, 'x');
}

TEST(RefusalRowRuns, NamesTheFirstCrowdedRowAndItsRuns) {
  const uint16_t width = 300;
  Bytes picture(static_cast<size_t>(width) * 4, 7);
  // Filled with unrelated values, so that a write by a passing check would show.
  Refusal refusal = {REFUSAL_CANNOT_OPEN, 1, 2, 3, 4, 5, nullptr};
  EXPECT_TRUE(check_row_runs(picture.data(), width, 4, &refusal));
  EXPECT_EQ(refusal.kind, REFUSAL_CANNOT_OPEN);  // left alone when every row fits
  // Every second pixel turns transparent, leaving the 150 even positions from 0 to 298 as runs of
  // one pixel each. Transparent stretches do not count, or the row would need 300.
  for (uint32_t x = 1; x < width; x += 2) picture[2 * width + x] = TRANSPARENT_INDEX;
  for (uint32_t x = 1; x < width; x += 3) picture[3 * width + x] = TRANSPARENT_INDEX;
  EXPECT_FALSE(check_row_runs(picture.data(), width, 4, &refusal));
  EXPECT_EQ(describe(refusal), "row 2 needs 150 runs, at most 128 fit");
}

}  // namespace
