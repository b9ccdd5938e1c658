#!/usr/bin/env bash
# Builds the DOS programs into build-dos/ (SPANDEMO.EXE, SKIPCONV.EXE and the machine's test programs)
# with clang, ld.lld and nasm through dos/toolchain.cmake, and puts the demo's data beside them in 8.3
# capitals, drawn by scripts/demo_data.sh (build-data).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh dos

jobs=$(nproc)
scripts/demo_data.sh

# Configured anew each time, so that a folder made before the toolchain file changed takes its flags; under
# a lock, so that this script run by hand and by scripts/web.sh at once build the folder once.
mkdir -p build-dos
(
  flock 9
  cmake --fresh -S . -B build-dos -DCMAKE_TOOLCHAIN_FILE=dos/toolchain.cmake >/dev/null
  cmake --build build-dos -j "$jobs"
) 9>build-dos/.lock
# The data files' names as the build exported them (common/data_files.h).
names=$(python3 -c 'import json, sys; print(" ".join(f["name"] for f in json.load(open(sys.argv[1]))["data_files"]))' \
  build-data/data/frame_table.json)
for name in $names; do
  cp build-data/data/"$name" build-dos/"${name^^}"
done
echo "The DOS programs are in build-dos/: ls build-dos/*.EXE"
