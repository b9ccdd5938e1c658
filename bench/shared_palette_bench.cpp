// Measures the shared palette's reduction on a 320 x 200 photo-like background and ten small frames of
// their own colours: time, frame pixels far from their colour and the background's error, with and
// without the frames' weighing. Usage: shared_palette_bench [BACKGROUND.rgba]  (raw 320 x 200 RGBA bytes,
// e.g. from an image tool's "rgba:" output; without it a background of gradients and noise is made).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "skipsprite/shared_palette.h"

namespace {

constexpr uint32_t BACK_WIDTH = 320;
constexpr uint32_t BACK_HEIGHT = 200;
constexpr int FRAME_SIDE = 34;  // a disc of this width is about as large as the sheet's slots allow
constexpr int FAR_STEPS = 4;    // a pixel further than this in any 6-bit channel is "far" from its colour
constexpr int RUNS = 5;         // timed runs of each way; the fastest is shown

uint32_t next_random(uint32_t* state) {
  *state = *state * 1664525u + 1013904223u;
  return *state >> 8;
}

uint8_t clamp_byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// Smooth colour fields crossing the picture, with noise of a few levels in each channel.
void make_background(std::vector<uint8_t>* rgba) {
  uint32_t state = 12345;
  rgba->resize(BACK_WIDTH * BACK_HEIGHT * 4);
  for (uint32_t y = 0; y < BACK_HEIGHT; ++y)
    for (uint32_t x = 0; x < BACK_WIDTH; ++x) {
      const double fx = x / static_cast<double>(BACK_WIDTH);
      const double fy = y / static_cast<double>(BACK_HEIGHT);
      uint8_t* p = rgba->data() + 4 * (y * BACK_WIDTH + x);
      const double noise[3] = {static_cast<double>(next_random(&state) % 13) - 6.0,
                               static_cast<double>(next_random(&state) % 13) - 6.0,
                               static_cast<double>(next_random(&state) % 13) - 6.0};
      p[0] = clamp_byte(128 + 100 * std::sin(6.0 * fx + 2.0 * fy) + noise[0]);
      p[1] = clamp_byte(110 + 90 * std::sin(4.0 * fy - 3.0 * fx + 1.0) + noise[1]);
      p[2] = clamp_byte(90 + 80 * std::cos(5.0 * fx * fy + 3.0 * fy) + noise[2]);
      p[3] = 255;
    }
}

// Frame k: a shaded disc of hue k * 36 degrees (eight levels out from its centre), see-through outside.
void make_frame(int k, std::vector<uint8_t>* rgba) {
  rgba->assign(FRAME_SIDE * FRAME_SIDE * 4, 0);
  const double hue = k * 36.0 * 3.14159265 / 180.0;
  const double centre = (FRAME_SIDE - 1) / 2.0;
  for (int y = 0; y < FRAME_SIDE; ++y)
    for (int x = 0; x < FRAME_SIDE; ++x) {
      const double r = std::hypot(x - centre, y - centre) / (FRAME_SIDE / 2.0);
      if (r > 1.0) continue;
      const double light = 1.0 - 0.8 * std::floor(r * 8.0) / 8.0;
      uint8_t* p = rgba->data() + 4 * (y * FRAME_SIDE + x);
      p[0] = clamp_byte(light * (128 + 127 * std::cos(hue)));
      p[1] = clamp_byte(light * (128 + 127 * std::cos(hue - 2.094)));
      p[2] = clamp_byte(light * (128 + 127 * std::cos(hue + 2.094)));
      p[3] = 255;
    }
}

// The largest channel difference at 6 bits between a pixel and its entry, and the distance between them.
int channel_error(const uint8_t* pixel, const SharedPalette& palette, uint8_t index, double* distance) {
  int worst = 0;
  double squares = 0;
  for (int c = 0; c < 3; ++c) {
    const int d = std::abs((pixel[c] >> 2) - palette.dac[3 * index + c]);
    worst = std::max(worst, d);
    squares += d * d;
  }
  *distance = std::sqrt(squares);
  return worst;
}

void measure(const char* name, bool weigh, RgbaPicture* background, RgbaPicture frames[FRAME_COUNT]) {
  SharedPalette palette;
  IndexedImage back;
  IndexedImage out[FRAME_COUNT];
  char reason[256];
  double best_ms = 1e9;
  for (int run = 0; run < RUNS; ++run) {
    const auto start = std::chrono::steady_clock::now();
    if (!make_shared_palette_weighed(background, frames, nullptr, weigh, &palette, &back, out, reason,
                                     sizeof reason)) {
      std::fprintf(stderr, "shared_palette_bench: %s\n", reason);
      std::exit(1);
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    best_ms = std::min(best_ms, ms);
    if (run + 1 < RUNS) {
      free_indexed_image(&back);
      for (IndexedImage& frame : out) free_indexed_image(&frame);
    }
  }
  long frame_pixels = 0;
  long far = 0;
  int frame_worst = 0;
  double frame_distance = 0;
  for (int k = 0; k < FRAME_COUNT; ++k)
    for (uint32_t i = 0; i < frames[k].width * frames[k].height; ++i) {
      if (out[k].pixels[i] == 255) continue;
      double distance;
      const int error = channel_error(frames[k].rgba + 4 * i, palette, out[k].pixels[i], &distance);
      ++frame_pixels;
      frame_distance += distance;
      frame_worst = std::max(frame_worst, error);
      if (error > FAR_STEPS) ++far;
    }
  double back_channel = 0;
  double back_distance = 0;
  for (uint32_t i = 0; i < background->width * background->height; ++i) {
    double distance;
    back_channel += channel_error(background->rgba + 4 * i, palette, back.pixels[i], &distance);
    back_distance += distance;
  }
  const double back_pixels = static_cast<double>(background->width) * background->height;
  std::printf("%-12s %8.1f ms  colours %6d  frame pixels far %5ld of %ld (worst %2d, mean distance %.2f)  "
              "background mean: worst channel %.2f, distance %.2f\n",
              name, best_ms, palette.colours_found, far, frame_pixels, frame_worst, frame_distance / frame_pixels,
              back_channel / back_pixels, back_distance / back_pixels);
  free_indexed_image(&back);
  for (IndexedImage& frame : out) free_indexed_image(&frame);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<uint8_t> back_rgba;
  if (argc > 1) {
    back_rgba.resize(BACK_WIDTH * BACK_HEIGHT * 4);
    FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr || std::fread(back_rgba.data(), 1, back_rgba.size(), file) != back_rgba.size()) {
      std::fprintf(stderr, "shared_palette_bench: cannot read %u bytes of \"%s\"\n",
                   static_cast<unsigned>(back_rgba.size()), argv[1]);
      return 1;
    }
    std::fclose(file);
  } else {
    make_background(&back_rgba);
  }
  std::vector<uint8_t> frame_rgba[FRAME_COUNT];
  RgbaPicture frames[FRAME_COUNT];
  for (int k = 0; k < FRAME_COUNT; ++k) {
    make_frame(k, &frame_rgba[k]);
    frames[k] = RgbaPicture{FRAME_SIDE, FRAME_SIDE, frame_rgba[k].data()};
  }
  RgbaPicture background = {BACK_WIDTH, BACK_HEIGHT, back_rgba.data()};
  measure("weighed", true, &background, frames);
  measure("not weighed", false, &background, frames);
  return 0;
}
