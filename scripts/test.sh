#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the web pages, the DOS programs and the Debian package
# first (the suite checks them in headless chromium, in DOSBox and unpacked), the ordinary build, then the
# same tests under ASan and UBSan, then the fuzz targets. Ends with one line: the suites, the tests passed,
# failed and skipped, and the time. A DOS, web or package test skipped counts as failed, since their
# builds were just made.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS
scripts/deps.sh test
scripts/web.sh  # the DOS build first, which the artist's DOS bundle holds
scripts/package.sh

jobs=$(nproc)
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
status=0

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" --output-junit "$results/build.xml" || status=1

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSKIP_SANITIZE=ON -DBUILD_TESTING=ON
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs" --output-junit "$results/build-sanitize.xml" \
  || status=1

# The fuzz targets, built with clang, each for a bounded time from a copy of its corpus.
fuzz/run.sh | tee "$results/fuzz.txt" || status=1

/usr/bin/python3 tests/common/suite_summary.py --seconds $((SECONDS - started)) --must-run Dos. \
  --must-run MachineBoundary.RealPc --must-run WebPage. --must-run Package. \
  --fuzz "$results/fuzz.txt" "$results/build.xml" "$results/build-sanitize.xml" || status=1
exit $status
