#!/usr/bin/env bash
# Writes the README's picture of the running demo: spandemo under the headless host in the data
# folder, a few passes with the mouse a little off the centre, its screenshot scaled up twice.
# Usage: make_readme_shot.sh SPANDEMO DATA_FOLDER OUTPUT.png
set -euo pipefail
program=$(realpath "$1")
data=$(realpath "$2")
output=$3
python=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$data" && env SPANDEMO_HOST=headless SPANDEMO_PASSES=4 SPANDEMO_MOUSE="300,95" \
  SPANDEMO_SCREENSHOT="$work/shot.png" "$program")
mkdir -p "$(dirname "$output")"
"$python" - "$work/shot.png" "$output" <<'PY'
import sys
from PIL import Image
shot = Image.open(sys.argv[1])
shot.resize((shot.width * 2, shot.height * 2), Image.NEAREST).save(sys.argv[2], optimize=True)
PY
echo "wrote $output"
