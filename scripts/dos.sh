#!/usr/bin/env bash
# Builds the DOS programs into build-dos/ (SPANDEMO.EXE, SKIPCONV.EXE and the machine's test programs)
# with clang, ld.lld and nasm through dos/toolchain.cmake, and puts the demo's data beside them in 8.3
# capitals, drawn by a native build of its tools (build-dos/native).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
scripts/deps.sh dos

jobs=$(nproc)
cmake -S . -B build-dos/native -DBUILD_TESTING=OFF >/dev/null
cmake --build build-dos/native --target demo_data -j "$jobs"

cmake -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=dos/toolchain.cmake >/dev/null
cmake --build build-dos -j "$jobs"
for name in sprite.bin back.bin palette.bin; do
  cp build-dos/native/data/"$name" build-dos/"${name^^}"
done
echo "The DOS programs are in build-dos/: ls build-dos/*.EXE"
