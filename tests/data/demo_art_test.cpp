// The demo's pictures: rim fitting to an exact size, the ten frames, palette and background.
#include "tools/demo_art.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr uint8_t T = TRANSPARENT_INDEX;

// The picture's sprite size as the fitting counts it.
int32_t sprite_bytes(const uint8_t* pixels, int32_t width, int32_t height) {
  return static_cast<int32_t>(measure_sprite(pixels, static_cast<uint16_t>(width), static_cast<uint32_t>(height)));
}

// A ring drawn at a middle tilt, as the frames are.
class RimFit : public testing::Test {
 protected:
  void SetUp() override {
    render_ring(RingPose{45.0, 30.0, 10.0}, &picture);
    drawn_size = sprite_bytes(picture.pixels, FRAME_WIDTH, FRAME_HEIGHT);
  }
  FramePicture picture{};
  int32_t drawn_size = 0;
};

TEST_F(RimFit, ReachesTheTargetChangingOnePixelPerByte) {
  const int32_t deltas[] = {-40, -5, -1, 0, 1, 4, 5, 40};
  for (int32_t delta : deltas) {
    SCOPED_TRACE(delta);
    FramePicture fitted = picture;
    int32_t added = -1, removed = -1;
    ASSERT_TRUE(fit_sprite_size(fitted.pixels, FRAME_WIDTH, FRAME_HEIGHT, drawn_size + delta, &added, &removed));
    EXPECT_EQ(sprite_bytes(fitted.pixels, FRAME_WIDTH, FRAME_HEIGHT), drawn_size + delta);
    EXPECT_EQ(added, delta > 0 ? delta : 0);
    EXPECT_EQ(removed, delta < 0 ? -delta : 0);
    int32_t changed = 0;
    for (int32_t y = 0; y < FRAME_HEIGHT; ++y)
      for (int32_t x = 0; x < FRAME_WIDTH; ++x) {
        const int32_t i = y * FRAME_WIDTH + x;
        if (fitted.pixels[i] == picture.pixels[i]) continue;
        ++changed;
        // Only the rim moves: a changed pixel sits next to a pixel of the row that stayed opaque.
        const bool left = x > 0 && picture.pixels[i - 1] != T && fitted.pixels[i - 1] != T;
        const bool right = x + 1 < FRAME_WIDTH && picture.pixels[i + 1] != T && fitted.pixels[i + 1] != T;
        EXPECT_TRUE(left || right) << "pixel " << x << "," << y;
        // An added pixel takes the colour of the run it lengthens.
        if (fitted.pixels[i] != T) {
          EXPECT_TRUE((left && fitted.pixels[i] == fitted.pixels[i - 1]) ||
                      (right && fitted.pixels[i] == fitted.pixels[i + 1]));
        }
      }
    EXPECT_EQ(changed, std::abs(delta));
  }
}

TEST(RimFitLimits, FailsWhenNoRunCanGrowOrShrink) {
  int32_t added = 0, removed = 0;
  uint8_t clear[4 * 2] = {T, T, T, T, T, T, T, T};
  EXPECT_FALSE(fit_sprite_size(clear, 4, 2, 2 + 2 + 5, &added, &removed));
  // Runs of single pixels cannot lose a pixel for one byte.
  uint8_t specks[4 * 2] = {1, T, 2, T, T, 3, T, 4};
  EXPECT_FALSE(fit_sprite_size(specks, 4, 2, sprite_bytes(specks, 4, 2) - 1, &added, &removed));
  // A full row cannot grow.
  uint8_t full[3] = {1, 2, 3};
  EXPECT_FALSE(fit_sprite_size(full, 3, 1, sprite_bytes(full, 3, 1) + 1, &added, &removed));
}

TEST(Frames, FillTheirSlotsWithFewRimChanges) {
  std::vector<FramePicture> frames(FRAME_COUNT);
  for (int32_t k = 0; k < FRAME_COUNT; ++k) {
    SCOPED_TRACE(k);
    const FrameFit fit = paint_ring_frame(k, &frames[k]);
    ASSERT_TRUE(fit.fitted);
    int32_t offset = 0;
    int32_t slot = 0;
    frame_slot(k, &offset, &slot);
    EXPECT_EQ(sprite_bytes(frames[k].pixels, FRAME_WIDTH, FRAME_HEIGHT), slot);
    // The tilt search leaves only a handful of pixels to the rim fitting.
    EXPECT_LE(fit.pixels_added + fit.pixels_removed, 12);
    // The ring has a hole in the middle where the background shows.
    EXPECT_EQ(frames[k].pixels[(FRAME_HEIGHT / 2) * FRAME_WIDTH + FRAME_WIDTH / 2], T);
  }
  // Drawing is deterministic, and every frame differs from the one before it.
  FramePicture again{};
  paint_ring_frame(3, &again);
  EXPECT_EQ(std::vector<uint8_t>(again.pixels, again.pixels + FRAME_PIXELS),
            std::vector<uint8_t>(frames[3].pixels, frames[3].pixels + FRAME_PIXELS));
  for (int32_t k = 0; k < FRAME_COUNT; ++k) {
    const FramePicture& a = frames[k];
    const FramePicture& b = frames[(k + 1) % FRAME_COUNT];
    EXPECT_NE(std::vector<uint8_t>(a.pixels, a.pixels + FRAME_PIXELS),
              std::vector<uint8_t>(b.pixels, b.pixels + FRAME_PIXELS));
  }
}

TEST(Pictures, PaletteIsSixBitAndBackgroundAvoidsTheTransparentIndex) {
  uint8_t palette[PALETTE_SIZE];
  make_palette(palette);
  for (int32_t i = 0; i < PALETTE_SIZE; ++i) ASSERT_LE(palette[i], 63) << "byte " << i;
  static uint8_t background[BACKGROUND_SIZE];
  make_background(background);
  for (int32_t i = 0; i < BACKGROUND_SIZE; ++i) ASSERT_NE(background[i], T) << "pixel " << i;
}

}  // namespace
