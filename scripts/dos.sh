#!/usr/bin/env bash
# Builds the DOS programs into build-dos/ (SPANDEMO.EXE, SKIPCONV.EXE and the machine's test programs)
# with clang, ld.lld and nasm through dos/toolchain.cmake, and puts the demo's data beside them in 8.3
# capitals, drawn by scripts/demo_data.sh (build-data).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh dos

jobs=$(nproc)
scripts/demo_data.sh

# Configured anew each time, so that a folder made before the toolchain file changed takes its flags.
cmake --fresh -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=dos/toolchain.cmake >/dev/null
cmake --build build-dos -j "$jobs"
for name in sprite.bin back.bin palette.bin; do
  cp build-data/data/"$name" build-dos/"${name^^}"
done
echo "The DOS programs are in build-dos/: ls build-dos/*.EXE"
