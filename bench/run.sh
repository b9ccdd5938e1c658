#!/usr/bin/env bash
# Reproduces the tables of bench/README.md: a Release build, compose_bench twice pinned to one core, the
# converter beside Pillow and cp, and skipsprite data over hostile pictures; then, when their builds are
# there, the page's passes beside native (scripts/web.sh), the artist's page over hostile pictures, and
# SPANDEMO.EXE in DOSBox (scripts/dos.sh). Usage: bench/run.sh [CORE]   (default: the last core)
set -euo pipefail
cd "$(dirname "$0")/.."
core=${1:-$(( $(nproc) - 1 ))}
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$(nproc)" --target compose_bench skipconv skipsprite spandemo demo_data >/dev/null
out=build-release/bench-results
mkdir -p "$out"
for run in 1 2; do
  taskset -c "$core" build-release/bench/compose_bench --benchmark_min_time=0.3 --benchmark_repetitions=3 \
    --benchmark_format=json --benchmark_out="$out/compose_run$run.json" --benchmark_out_format=json >/dev/null
done
echo "Machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | xargs), $(nproc) cores, $(uname -sr);" \
  "benchmarks pinned to core $core"
/usr/bin/python3 bench/tables.py "$out/compose_run1.json" "$out/compose_run2.json"
echo
bench/converter_bench.sh build-release/converter/skipconv "$out" "$core"
echo
/usr/bin/python3 bench/hostile_bench.py build-release/skipsprite/skipsprite
if [ -f build-web/site/spandemo.wasm ]; then
  echo
  /usr/bin/python3 bench/web_passes.py build-release/demo/spandemo build-release/data build-web/site
  echo
  /usr/bin/python3 bench/artist_page_memory.py build-web/site
fi
if [ -f build-dos/SPANDEMO.EXE ]; then
  echo
  /usr/bin/python3 bench/dos_passes.py build-dos
fi
