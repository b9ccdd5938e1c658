#!/usr/bin/env bash
# Draws the demo's data (its three files, named in common/data_files.h) into build-data/data/ with a
# native build of its tools, for the builds that cannot run those tools themselves: the web pages and the
# DOS programs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
# The web and DOS builds may run at once: one makes the data while the other waits for it.
mkdir -p build-data
exec 9>build-data/.lock
flock 9
cmake -S . -B build-data -DBUILD_TESTING=OFF >/dev/null
cmake --build build-data --target demo_data -j "$(nproc)"
