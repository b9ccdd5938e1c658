// pass_profile METHOD SCENE PASSES: makes PASSES passes of one method in one scene and nothing else, for
// instruction counts under callgrind (valgrind --tool=callgrind --toggle-collect='compose_pass*').
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/compose_scenes.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: pass_profile METHOD SCENE PASSES\n");
    return 2;
  }
  int method = -1;
  int scene = -1;
  for (int m = 0; m < METHOD_COUNT; ++m) {
    if (std::strcmp(argv[1], method_name(static_cast<ComposeMethod>(m))) == 0) method = m;
  }
  for (int s = 0; s < SCENE_COUNT; ++s) {
    if (std::strcmp(argv[2], SCENES[s].name) == 0) scene = s;
  }
  const long passes = std::strtol(argv[3], nullptr, 10);
  if (method < 0 || scene < 0 || passes < 1) {
    std::fprintf(stderr, "pass_profile: unknown method or scene, or no passes\n");
    return 2;
  }
  if (!open_compose_bench(COMPOSE_BENCH_DATA_DIR)) return 1;
  PassState state{0, 0};
  if (method == METHOD_SPAN_PRESENT || method == METHOD_SPAN_LISTS) prepare_present_only(SCENES[scene], state);
  for (long k = 0; k < passes; ++k) compose_pass(static_cast<ComposeMethod>(method), SCENES[scene], &state);
  std::printf("%ld passes of %s/%s\n", passes, argv[1], argv[2]);
  close_compose_bench();
  return 0;
}
