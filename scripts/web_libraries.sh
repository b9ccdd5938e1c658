#!/usr/bin/env bash
# Builds the C libraries that skipsprite needs (zlib, libpng, libjpeg-turbo, giflib, libimagequant) for
# wasm, from Debian's own source packages, into build-web/libraries/{include,lib}; emscripten's ports
# would need the network. A library already built from the same source version is kept.
set -euo pipefail
cd "$(dirname "$0")/.."

prefix="$PWD/build-web/libraries"
work="$PWD/build-web/library-sources"
mkdir -p "$prefix/include" "$prefix/lib/pkgconfig" "$work"
jobs=$(nproc)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
export NODE_PATH=/usr/share/nodejs

# apt-get source reads deb-src entries: when there are none, add them beside the machine's own deb
# entries, the same archives and suites.
if ! grep -rqsE '^(Types: .*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed -n 's/^Types: deb$/Types: deb-src/p' "$f" | grep -q . || continue
    sed 's/^Types: deb$/Types: deb-src/' "$f" | $sudo tee "${f%.sources}-src.sources" >/dev/null
  done
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $sudo tee /etc/apt/sources.list.d/sources-list-src.list >/dev/null
  fi
  $sudo apt-get update
fi

# Unpacks the source package $1 (with Debian's patches) into $work and prints its folder. A suite's
# updates may be listed before their sources reach the archive, so the release's own version is the
# second choice.
unpack() {
  local package=$1 codename
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  (
    cd "$work"
    rm -rf "$package".tmp && mkdir "$package".tmp && cd "$package".tmp
    apt-get source -qq "$package" >/dev/null 2>&1 || apt-get source -qq "$package/$codename" >/dev/null 2>&1
  )
  local folder
  folder=$(find "$work/$package.tmp" -mindepth 1 -maxdepth 1 -type d | head -n 1)
  echo "$folder"
}

# Runs the build $2 of package $1 unless the same version was built before.
build() {
  local package=$1 step=$2 version
  version=$(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -V | tail -n 1)
  local stamp="$prefix/.built-$package"
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then return; fi
  echo "Building $package for wasm"
  local folder
  folder=$(unpack "$package")
  if [ -z "$folder" ]; then echo "apt-get source $package: no source package found"; exit 1; fi
  # set -e holds inside the step only when the step is not tested by an || or an if.
  set +e
  (set -e; cd "$folder"; "$step") > "$work/$package.log" 2>&1
  local status=$?
  set -e
  if [ $status -ne 0 ]; then tail -n 30 "$work/$package.log"; echo "Building $package for wasm failed"; exit 1; fi
  echo "$version" > "$stamp"
}

zlib_step() {
  emconfigure ./configure --static --prefix="$prefix"
  emmake make -j "$jobs" libz.a
  emmake make install
}

libpng_step() {
  emcmake cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
  cmake --build build -j "$jobs"
  cmake --install build
}

# Without the x86 SIMD code (wasm has none of it); the size of size_t is given, since the check that
# finds it runs a test program, which a cross build cannot.
libjpeg_step() {
  emcmake cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF \
    -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DWITH_JAVA=OFF -DHAVE_SIZE_T=TRUE -DSIZE_T=4
  cmake --build build -j "$jobs" --target jpeg-static
  cp build/libjpeg.a "$prefix/lib/"
  cp jpeglib.h jmorecfg.h jerror.h build/jconfig.h "$prefix/include/"
}

giflib_step() {
  emmake make -j "$jobs" CC=emcc AR=emar libgif.a
  cp libgif.a "$prefix/lib/"
  cp gif_lib.h "$prefix/include/"
}

# Without OpenMP (the page has one thread) and without SSE; the palette is the same as the native one's.
libimagequant_step() {
  emcmake cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_WITH_SSE=OFF -DLIB_INSTALL_DIR=lib
  cmake --build build -j "$jobs" --target imagequant_a
  cp build/libimagequant_a.a "$prefix/lib/libimagequant.a"
  cp libimagequant.h "$prefix/include/"
  sed -e "s|@PREFIX@|$prefix|" -e "s|@VERSION@|$(cat version.txt)|" imagequant.pc.in > "$prefix/lib/pkgconfig/imagequant.pc"
}

build zlib zlib_step
build libpng1.6 libpng_step
build libjpeg-turbo libjpeg_step
build giflib giflib_step
build libimagequant libimagequant_step
