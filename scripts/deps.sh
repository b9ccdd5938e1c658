#!/usr/bin/env bash
# Installs the Debian packages that the build (and, with "test", the test suite) needs; does nothing when all are present.
set -euo pipefail

packages=(cmake g++ make pkg-config libgtest-dev libbenchmark-dev libsdl2-dev libpng-dev)
if [ "${1:-}" = test ]; then
  # Independent PCX writers, the window test under a virtual X server, fuzzing and the peers of the benchmark.
  packages+=(imagemagick python3 python3-pil netpbm xvfb xdotool x11-apps xauth clang libclang-rt-14-dev liballegro4-dev valgrind)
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
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
