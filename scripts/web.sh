#!/usr/bin/env bash
# Builds the web pages into build-web/site/ with Debian's emscripten, offline: the demo's data from
# scripts/demo_data.sh (build-data), the DOS build's demo from build-dos/ (scripts/dos.sh when it is
# missing), then the pages' programs through emcmake (build-web).
# Serve it with: python3 -m http.server -d build-web/site
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh web

jobs=$(nproc)
scripts/demo_data.sh
# The artist's DOS bundle holds the DOS build's SPANDEMO.EXE: taken from build-dos/, made there first when
# it is missing, under a lock so that two web builds at once make it once.
mkdir -p build-dos
(
  flock 9
  if [ ! -e build-dos/SPANDEMO.EXE ]; then scripts/dos.sh; fi
) 9>build-dos/.web-lock

# Debian's emscripten runs offline as packaged: its cache is frozen (FROZEN_CACHE in
# /usr/share/emscripten/.emscripten) and already holds libc, libc++ and the html5 library, and nothing
# here asks for a port. Its JavaScript optimiser needs node's modules (acorn) from Debian's folder.
export NODE_PATH=/usr/share/nodejs
# skipsprite's libraries for wasm, from Debian's source packages, found there alone (the emscripten
# toolchain looks for libraries under CMAKE_FIND_ROOT_PATH only; pkg-config is pointed there too).
scripts/web_libraries.sh
libraries="$PWD/build-web/libraries"
export PKG_CONFIG_LIBDIR="$libraries/lib/pkgconfig"
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_FIND_ROOT_PATH="$libraries" -DSPANDEMO_WEB_DATA="$PWD/build-data/data" -DSPANDEMO_WEB_DOS="$PWD/build-dos" >/dev/null
cmake --build build-web -j "$jobs"
echo "The page is in build-web/site/: python3 -m http.server -d build-web/site"
