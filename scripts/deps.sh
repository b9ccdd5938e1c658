#!/usr/bin/env bash
# Installs the Debian packages that the programs' native build needs and, for each argument, those of one
# more job: "test" (the test suite), "web" (the web pages' build), "dos" (the DOS programs' build and
# DOSBox) and "package" (the Debian package); does nothing when all are present.
# Usage: scripts/deps.sh [test] [web] [dos] [package]
set -euo pipefail

# The programs and the demo's data.
packages=(cmake g++ make pkg-config libsdl2-dev libpng-dev libgif-dev libjpeg62-turbo-dev libimagequant-dev)
for job in "$@"; do
  case "$job" in
    # GoogleTest and Google Benchmark, independent PCX writers, the window test under a virtual X server,
    # fuzzing with Debian's default clang and its runtime, the peers of the benchmark, valgrind, groff for
    # the man pages' check, strace and procps for the fault-injection tests.
    test) packages+=(libgtest-dev libbenchmark-dev imagemagick python3 python3-pil netpbm xvfb xdotool x11-apps
                     xauth clang libclang-rt-dev liballegro4-dev valgrind groff-base strace procps) ;;
    # The web pages: Debian's emscripten, which works offline as packaged (its FROZEN_CACHE holds the
    # prebuilt libc, libc++ and html5.h; its ports would need the network and are not used) once its
    # optimiser finds node's modules (NODE_PATH=/usr/share/nodejs, set by scripts/web.sh); dpkg-dev for
    # `apt-get source`; chromium and Firefox (driven over WebDriver BiDi, through python3-websocket) to
    # look at the pages headless.
    web) packages+=(emscripten dpkg-dev chromium firefox-esr python3 python3-websocket) ;;
    # The DOS programs: clang for a bare 386, its linker and llvm-objcopy, nasm for the start-up, and
    # DOSBox to run them in the tests.
    dos) packages+=(clang lld llvm nasm dosbox python3) ;;
    # The Debian package: dpkg-shlibdeps (dpkg-dev) for its Depends, and file, with which CPack finds the
    # programs to ask it about.
    package) packages+=(dpkg-dev file) ;;
    *) echo "scripts/deps.sh: \"$job\" is not a job; use test, web, dos or package" >&2; exit 2 ;;
  esac
done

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
