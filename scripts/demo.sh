#!/usr/bin/env bash
# Builds spandemo and its data files, then runs it in a window from the data folder.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build -j "$(nproc)" --target spandemo demo_data
cd build/data
echo "The demo runs in a window: the pointer over it moves the grid; any key, or closing the window, ends it."
exec ../demo/spandemo "$@"
