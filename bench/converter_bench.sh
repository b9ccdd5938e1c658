#!/usr/bin/env bash
# Times skipconv on a 4096 x 4096 picture beside Pillow's decoding of it and cp of it, whole processes,
# twice each, pinned to one core: wall time and peak resident memory from /usr/bin/time.
# Usage: converter_bench.sh SKIPCONV WORKDIR [CORE]   (default: the last core)
set -euo pipefail
skipconv=$1
work=$2
core=${3:-$(( $(nproc) - 1 ))}
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$work"
picture="$work/big.pcx"
[ -f "$picture" ] || /usr/bin/python3 "$here/make_big_picture.py" "$picture"

# Prints "wall_seconds peak_kib" of the command.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" >/dev/null 2>&1
  cat "$work/time.txt"
}

echo "| run | program | wall time (s) | peak memory (MiB) |"
echo "|---|---|---|---|"
for run in 1 2; do
  for what in skipconv pillow cp; do
    case $what in
      skipconv) result=$(measure taskset -c "$core" "$skipconv" "$picture" "$work/big.spr") ;;
      pillow) result=$(measure taskset -c "$core" /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).load()' "$picture") ;;
      cp) result=$(measure taskset -c "$core" cp "$picture" "$work/copy.pcx") ;;
    esac
    read -r wall kib <<<"$result"
    awk -v r="$run" -v w="$what" -v t="$wall" -v k="$kib" 'BEGIN { printf "| %s | %s | %s | %.1f |\n", r, w, t, k / 1024 }'
  done
done
echo
echo "picture: $(stat -c %s "$picture") bytes, 16,777,216 pixels; sprite written: $(stat -c %s "$work/big.spr") bytes"
