#!/usr/bin/env bash
# Builds everything and runs the whole test suite: the web pages and the DOS programs first (the suite
# checks them in headless chromium and in DOSBox), the ordinary build, then the same tests under ASan and
# UBSan, then the fuzz targets.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
scripts/web.sh
scripts/dos.sh

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSKIP_SANITIZE=ON -DBUILD_TESTING=ON
cmake --build build-sanitize -j "$jobs"
ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The fuzz targets, built with clang, each for a bounded time from a copy of its corpus.
fuzz/run.sh
