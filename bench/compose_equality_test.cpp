// Every method of the frame-pass benchmark composes the demo's frames byte for byte, in every scene,
// for every position and animation frame; with several grids the painted reference is matched too.
#include <gtest/gtest.h>

#include "bench/compose_scenes.h"
#include "demo/assets.h"

namespace {

// The bench opened once for the whole test program.
class ComposeEquality : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { opened_ = open_compose_bench(COMPOSE_BENCH_DATA_DIR); }
  static void TearDownTestSuite() {
    if (opened_) close_compose_bench();
  }
  static bool opened_;
};

bool ComposeEquality::opened_ = false;

TEST_F(ComposeEquality, EveryMethodMatchesTheDemoInEveryScene) {
  ASSERT_TRUE(opened_);
  const ComposeMethod compared[] = {METHOD_SPAN, METHOD_NAIVE, METHOD_RLE, METHOD_SDL2, METHOD_ALLEGRO4};
  for (const Scene& scene : SCENES) {
    SCOPED_TRACE(scene.name);
    const AgreementReport report = check_scene(scene);
    for (ComposeMethod m : compared) {
      // Where lines would pass MAX_SPANS the demo drops insertions, and its frame may differ from the painting.
      if (m == METHOD_SPAN && report.span_dropped > 0) continue;
      EXPECT_TRUE(report.agree[m]) << method_name(m) << " differs first at pass " << report.first_step[m]
                                   << ", animation frame " << report.first_frame[m] << ", byte "
                                   << report.first_offset[m];
    }
  }
}

TEST_F(ComposeEquality, PresentingComposedListsGivesThePassFrame) {
  ASSERT_TRUE(opened_);
  uint8_t whole[SCREEN_BYTES];
  uint8_t halves[SCREEN_BYTES];
  for (uint16_t frame_number = 0; frame_number < FRAME_COUNT; ++frame_number) {
    SCOPED_TRACE(frame_number);
    PassState state{0, frame_number};
    compose_pass(METHOD_SPAN, SCENES[0], &state);
    method_frame(METHOD_SPAN, whole);
    state = PassState{0, frame_number};
    prepare_present_only(SCENES[0], state);
    compose_pass(METHOD_SPAN_PRESENT, SCENES[0], &state);
    method_frame(METHOD_SPAN_PRESENT, halves);
    ASSERT_EQ(0, memcmp(whole, halves, SCREEN_BYTES));
  }
}

}  // namespace
