// compose_bench: times one frame pass of every method in every scene, after checking that all methods
// compose the same frames. Rows are BM_Pass/<method>/<scene>.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/compose_scenes.h"
#include "demo/span_buffer.h"

#ifndef COMPOSE_BENCH_DATA_DIR
#define COMPOSE_BENCH_DATA_DIR "data"
#endif

// Each scene's work per pass, counted once before anything is timed.
static PassWork scene_work[SCENE_COUNT];

// Times passes of one method in one scene; reports passes per second, time per sprite and dropped inserts.
static void bm_pass(benchmark::State& state, ComposeMethod method, int scene_index) {
  const Scene& scene = SCENES[scene_index];
  const PassWork& work = scene_work[scene_index];
  PassState pass{0, 0};
  if (method == METHOD_SPAN_PRESENT || method == METHOD_SPAN_LISTS) prepare_present_only(scene, pass);
  const uint64_t dropped_before = span_dropped_inserts();
  for (auto _ : state) {
    compose_pass(method, scene, &pass);
    benchmark::ClobberMemory();
  }
  const double passes = static_cast<double>(state.iterations());
  state.counters["passes_per_s"] = benchmark::Counter(passes, benchmark::Counter::kIsRate);
  state.counters["ns_per_sprite"] =
      benchmark::Counter(passes * 25 * scene.grids, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                         benchmark::Counter::OneK::kIs1000);
  if (method == METHOD_SPAN || method == METHOD_SPAN_COMPOSE) {
    state.counters["dropped_per_pass"] = static_cast<double>(span_dropped_inserts() - dropped_before) / passes;
  }
  // Cost per unit of work: per run walked, per insertion kept (the background's rows among them), per span
  // presented, per run a blitter draws.
  const auto per = [&](double units) {
    return benchmark::Counter(passes * units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                              benchmark::Counter::OneK::kIs1000);
  };
  if (method == METHOD_SPAN_WALK) state.counters["ns_per_run"] = per(work.runs);
  if (method == METHOD_SPAN_COMPOSE) state.counters["ns_per_insertion"] = per(work.drawn_runs + SCREEN_HEIGHT);
  if (method == METHOD_SPAN_PRESENT || method == METHOD_SPAN_LISTS) state.counters["ns_per_span"] = per(work.spans);
  if (method == METHOD_SPAN || method == METHOD_RLE || method == METHOD_SDL2 || method == METHOD_ALLEGRO4) {
    state.counters["ns_per_drawn_run"] = per(work.drawn_runs);
  }
}

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* data_dir = std::getenv("COMPOSE_BENCH_DATA");
  if (data_dir == nullptr) data_dir = COMPOSE_BENCH_DATA_DIR;
  if (!open_compose_bench(data_dir)) return 1;

  bool refused = false;
  bool differs[SCENE_COUNT][METHOD_COUNT] = {};
  for (int s = 0; s < SCENE_COUNT; ++s) {
    const AgreementReport report = check_scene(SCENES[s]);
    for (int m = 0; m < METHOD_COUNT; ++m) {
      if (m == METHOD_FLOOR || m == METHOD_SPAN_COMPOSE || m == METHOD_SPAN_PRESENT || m == METHOD_SPAN_WALK ||
          m == METHOD_SPAN_LISTS) {
        continue;
      }
      if (report.agree[m]) continue;
      differs[s][m] = true;
      std::fprintf(stderr, "compose_bench: %s/%s: frames differ (first at pass %d, animation frame %d, byte %d)\n",
                   method_name(static_cast<ComposeMethod>(m)), SCENES[s].name, report.first_step[m],
                   report.first_frame[m], report.first_offset[m]);
      if (m == METHOD_SPAN) {
        std::fprintf(stderr, "compose_bench: %s: the demo dropped %llu insertions at MAX_SPANS\n", SCENES[s].name,
                     static_cast<unsigned long long>(report.span_dropped));
      }
      // With one grid every method must draw the demo's frames; with more the demo may drop insertions.
      if (SCENES[s].grids == 1) refused = true;
    }
  }
  if (refused) {
    std::fprintf(stderr, "compose_bench: the methods do not compose the same frames; nothing is timed\n");
    close_compose_bench();
    return 1;
  }

  for (int s = 0; s < SCENE_COUNT; ++s) scene_work[s] = pass_work(SCENES[s]);
  for (int s = 0; s < SCENE_COUNT; ++s) {
    for (int m = 0; m < METHOD_COUNT; ++m) {
      const ComposeMethod method = static_cast<ComposeMethod>(m);
      // Presenting or reading lists composed once is no sweep.
      if ((method == METHOD_SPAN_PRESENT || method == METHOD_SPAN_LISTS) && SCENES[s].sweep) continue;
      if (differs[s][m]) {
        std::printf("BM_Pass/%s/%s: frames differ from the painted reference; not timed\n", method_name(method),
                    SCENES[s].name);
        continue;
      }
      char name[96];
      std::snprintf(name, sizeof name, "BM_Pass/%s/%s", method_name(method), SCENES[s].name);
      benchmark::RegisterBenchmark(name, bm_pass, method, s);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  close_compose_bench();
  return 0;
}
