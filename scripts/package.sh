#!/usr/bin/env bash
# Builds the Debian package of skipconv, spandemo and skipsprite, with their manual pages, the demo's data
# and the licence, in its own Release build folder: build-package/skipsprite_VERSION_ARCH.deb. Install it
# with `sudo apt install ./build-package/skipsprite_*.deb`, which fetches the libraries it needs.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh package

cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DCMAKE_INSTALL_PREFIX=/usr
cmake --build build-package -j "$(nproc)"
# The previous package goes first, so that only the one just made lies in build-package/.
rm -f build-package/*.deb
(cd build-package && cpack -G DEB)
