#!/usr/bin/env bash
# Builds the web page into build-web/site/ with Debian's emscripten, offline: the demo's data through a
# native build of its tools (build-web/native), then the page's program through emcmake (build-web).
# Serve it with: python3 -m http.server -d build-web/site
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh
scripts/deps.sh web

jobs=$(nproc)
# The native tools that draw and convert the demo's data.
cmake -S . -B build-web/native -DBUILD_TESTING=OFF >/dev/null
cmake --build build-web/native --target demo_data -j "$jobs"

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
  -DCMAKE_FIND_ROOT_PATH="$libraries" -DSPANDEMO_WEB_DATA="$PWD/build-web/native/data" >/dev/null
cmake --build build-web -j "$jobs"
echo "The page is in build-web/site/: python3 -m http.server -d build-web/site"
