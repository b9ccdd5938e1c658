// Tests of the bound on the spans that the grid puts on one line: against sprites whose busiest lines
// are known, and against the frame pass itself, run around every vertical mouse position.
#include "demo/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "common/sprite_sheet.h"
#include "demo/assets.h"
#include "demo/machine/pc/pc.h"
#include "demo/platform/services.h"
#include "demo/span_buffer.h"
#include "tests/demo/compositor_test_support.h"

namespace {

// One run of a test sprite: its row, first column and length in pixels.
struct TestRun {
  int row;
  int column;
  int length;
};

// A transparent picture of `width` x `height` with the runs made opaque.
TestPicture picture_with_runs(int width, int height, const std::vector<TestRun>& runs) {
  TestPicture picture = {width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height, 255)};
  for (const TestRun& run : runs) {
    for (int i = 0; i < run.length; ++i) {
      picture.pixels[static_cast<size_t>(run.row) * width + run.column + i] = static_cast<uint8_t>(run.row + i);
    }
  }
  return picture;
}

// `runs` one-pixel runs, two columns apart, in every row from `first` to `last`.
std::vector<TestRun> rows_of_runs(int first, int last, int runs, int column) {
  std::vector<TestRun> all;
  for (int row = first; row <= last; ++row) {
    for (int k = 0; k < runs; ++k) all.push_back({row, column + 2 * k, 1});
  }
  return all;
}

// `a` followed by `b`.
std::vector<TestRun> joined(std::vector<TestRun> a, const std::vector<TestRun>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(GridLineSpanNeed, IsTheBackgroundSpanAndTwoForEveryRunOfTheBusiestLineThePassesReach) {
  const struct {
    const char* name;
    TestPicture picture;
    int32_t need;
  } cases[] = {
      {"no rows", {0, 0, {}}, 1},
      {"one pixel", picture_with_runs(1, 1, {{0, 0, 1}}), 11},
      {"6 runs a row", picture_with_runs(12, 30, rows_of_runs(0, 29, 6, 0)), 61},
      {"7 runs a row", picture_with_runs(14, 30, rows_of_runs(0, 29, 7, 0)), 71},
      // Rows 50 apart meet on a line, one from each of five grid rows: at most five of these six rows.
      {"one run in rows 0, 50, ..., 250",
       picture_with_runs(20, 251, {{0, 0, 1}, {50, 3, 1}, {100, 6, 1}, {150, 9, 1}, {200, 12, 1}, {250, 15, 1}}),
       51},
      // Rows 10 and 60 share lines (3 + 3 runs); row 35 alone holds 5.
      {"rows 10 and 60 against row 35",
       picture_with_runs(20, 61, joined(joined(rows_of_runs(10, 10, 3, 0), rows_of_runs(60, 60, 3, 7)),
                                        rows_of_runs(35, 35, 5, 0))),
       61},
  };
  ASSERT_NO_FATAL_FAILURE(ready_span_buffer());
  pc_power_on();
  std::vector<uint8_t> background = padded(make_test_background(5));
  std::vector<uint8_t> frame(SCREEN_BYTES);
  const DemoAssets saved_assets = demo_assets;
  uint8_t* const saved_frame = display_frame;
  display_frame = frame.data();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> sprite = c.picture.height == 0 ? std::vector<uint8_t>{0, 0}
                                                              : encode_test_sprite(c.picture);
    std::vector<uint8_t> sheet(SPRITE_SHEET_SIZE + SPAN_SOURCE_PADDING, 0);
    std::copy(sprite.begin(), sprite.end(), sheet.begin());
    SheetProblem problem;
    ASSERT_TRUE(check_sheet(sheet.data(), SPRITE_SHEET_SIZE, &problem));
    EXPECT_EQ(grid_line_span_need(sheet.data(), 0), c.need);

    // The runs of these sprites lie apart and every cell of a grid row is on the screen: some line of
    // some pass holds exactly as many spans as the bound says; above the capacity, lines fill up to
    // where the next run's two spans no longer fit, and runs are dropped.
    demo_assets.background = background.data();
    demo_assets.sprite_sheet = sheet.data();
    span_buffer.dropped_inserts = 0;
    size_t most = 0;
    for (int y = 0; y <= MOUSE_MAX_Y; ++y) {
      pc.mouse.raw_x = 320;
      pc.mouse.raw_y = y;
      run_pass(0);
      for (int line = 0; line < SCREEN_HEIGHT; ++line) most = std::max(most, line_spans(line).size());
    }
    if (c.need <= MAX_SPANS) {
      EXPECT_EQ(static_cast<int32_t>(most), c.need);
      EXPECT_EQ(span_buffer.dropped_inserts, 0u);
    } else {
      EXPECT_GE(most, static_cast<size_t>(MAX_SPANS - 1));
      EXPECT_GT(span_buffer.dropped_inserts, 0u);
    }
  }
  display_frame = saved_frame;
  demo_assets = saved_assets;
}

TEST(GridLineSpanNeed, DemoFramesAllFit) {
  AssetError error = {};
  ASSERT_TRUE(load_assets_from(DEMO_DATA_DIR, &error)) << error.file << ": " << error.reason;
  for (int k = 0; k < FRAME_COUNT; ++k) {
    SCOPED_TRACE(k);
    EXPECT_LE(grid_line_span_need(demo_assets.sprite_sheet, k), MAX_SPANS);
  }
  free_assets();
}

}  // namespace
