#!/usr/bin/env bash
# Builds the web pages into build-web/site/ with Debian's emscripten, offline: the demo's data from
# scripts/demo_data.sh (build-data), the DOS build's demo (scripts/dos.sh, build-dos), then the pages'
# programs through emcmake (build-web).
# Serve it with: python3 -m http.server -d build-web/site
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh web

jobs=$(nproc)
scripts/demo_data.sh
# The artist's DOS bundle holds the DOS build's SPANDEMO.EXE, built (or found up to date) first.
scripts/dos.sh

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
  -DCMAKE_FIND_ROOT_PATH="$libraries" -DSPANDEMO_WEB_DATA="$PWD/build-data/data" \
  -DSPANDEMO_WEB_DOS="$PWD/build-dos" >/dev/null
cmake --build build-web -j "$jobs"
echo "The page is in build-web/site/: python3 -m http.server -d build-web/site"
