#!/usr/bin/env bash
# Makes the README's pictures of the running demo with spandemo under the headless host in the data
# folder: spandemo.png, the screenshot after a few passes with the grid centred (mouse driver position
# 320,100), and spandemo.gif, the recording of 30 passes at 10 a second, the pointer going once round a
# figure of eight (so the animation, ten frames long, loops without a jump).
# Usage: make_readme_pictures.sh SPANDEMO DATA_FOLDER OUTPUT_FOLDER
set -euo pipefail
program=$(realpath "$1")
data=$(realpath "$2")
mkdir -p "$3"
output=$(realpath "$3")

passes=30
path=$(awk -v n=$passes 'BEGIN {
  pi = atan2(0, -1)
  for (k = 0; k < n; k++) {
    printf "%s%d,%d", (k ? " " : ""), 320 + 200 * sin(2 * pi * k / n), 100 + 45 * sin(4 * pi * k / n)
  }
}')

cd "$data"
env SPANDEMO_HOST=headless SPANDEMO_PASSES=4 SPANDEMO_MOUSE=320,100 SPANDEMO_SCREENSHOT="$output/spandemo.png" \
  "$program"
env SPANDEMO_HOST=headless SPANDEMO_PASSES=$passes SPANDEMO_RATE=10 SPANDEMO_MOUSE="$path" \
  SPANDEMO_RECORD="$output/spandemo.gif" "$program"
echo "wrote $output/spandemo.png and $output/spandemo.gif"
