#!/usr/bin/env bash
# Installs the Debian packages that the build (and, with "test", the test suite) needs; does nothing when all are present.
set -euo pipefail

# The programs and the demo's data.
packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev libgif-dev libjpeg62-turbo-dev libimagequant-dev)
if [ "${1:-}" = test ]; then
  # GoogleTest and Google Benchmark, independent PCX writers, the window test under a virtual X server,
  # fuzzing with Debian's default clang and its runtime, the peers of the benchmark, valgrind, groff for
  # the man pages' check, strace and procps for the fault-injection tests.
  packages+=(libgtest-dev libbenchmark-dev imagemagick python3 python3-pil netpbm xvfb xdotool x11-apps xauth
             clang libclang-rt-dev liballegro4-dev valgrind groff-base strace procps)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing: ${missing[*]}"
$sudo apt-get update
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
