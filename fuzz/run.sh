#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each one for FUZZ_SECONDS (default 60),
# all at once, from a copy of its committed corpus plus the kept regression inputs; fails on any crash,
# broken property, leak or hang. Inputs that failed are kept in build-fuzz/fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=${FUZZ_JOBS:-$(nproc)}
targets=(pcx_sprite sprite_sheet span_buffer rgba_picture)
declare -A max_len=([pcx_sprite]=4096 [sprite_sheet]=13500 [span_buffer]=4096 [rgba_picture]=8192)

# SKIP_FUZZ builds everything with coverage and the sanitizers, and adds the fuzz targets.
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKIP_FUZZ=ON
else
  cmake -S . -B "$build" -DSKIP_FUZZ=ON >/dev/null
fi
# A build folder of another compiler stops at the configure above, with how to mend it.
cmake --build "$build" -j "$jobs" --target fuzz_targets

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/fuzz-artifacts"
artifacts=$(cd "$build/fuzz-artifacts" && pwd)

pids=()
for t in "${targets[@]}"; do
  cp -r "fuzz/corpus/$t" "$work/$t"
  inputs=("$work/$t")
  [ -d "fuzz/regressions/$t" ] && inputs+=("fuzz/regressions/$t")
  "$build/fuzz/${t}_fuzz" -max_total_time="$seconds" -max_len="${max_len[$t]}" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "${inputs[@]}" >"$work/$t.log" 2>&1 &
  pids+=($!)
done

# A line of progress while they run, rewritten each second on a terminal: the seconds gone, the targets
# still running and the inputs tried so far (libFuzzer's "#N" lines).
echo "fuzz: ${#targets[@]} targets for $seconds s each, all at once"
if [ -t 2 ]; then
  start=$SECONDS
  while :; do
    running=0 tried=0
    for i in "${!targets[@]}"; do
      kill -0 "${pids[$i]}" 2>/dev/null && running=$((running + 1))
      n=$(grep -o '^#[0-9]*' "$work/${targets[$i]}.log" | tail -n 1 | tr -d '#' || true)
      tried=$((tried + ${n:-0}))
    done
    [ "$running" -gt 0 ] || break
    printf '\rfuzz: %d of %d s, %d running, %d inputs tried ' $((SECONDS - start)) "$seconds" "$running" "$tried" >&2
    sleep 1
  done
  printf '\r\033[K' >&2
fi

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log")
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/$t.log")
    echo "fuzz $t: passed, $execs executions, $rate per second"
  else
    failed=1
    echo "fuzz $t: FAILED; the failing input is kept under $artifacts/"
    tail -n 60 "$work/$t.log" >&2
  fi
done
exit $failed
