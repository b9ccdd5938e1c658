#!/usr/bin/env bash
# spandemo in its window as a person uses it: under a virtual X server, start it in the data folder,
# put the pointer on the window at two places and capture the window at each, press a key; then check
# that each capture is the background under the grid of some animation frame centred where the pointer
# was, and that the key ended the program with status 0 within a few seconds.
# Usage: window_test.sh SPANDEMO DATA_FOLDER XVFB_SESSION_SCRIPT FRAME_TABLE_JSON
# Exit status 0 when all holds, 1 when not, 77 (skipped) without xvfb-run, xdotool, import or Pillow.
set -uo pipefail
program=$(realpath "$1")
data=$(realpath "$2")
session=$(realpath "$3")
table=$(realpath "$4")
python=/usr/bin/python3
if ! "$python" -c "import PIL" 2>/dev/null; then
  echo "window_test: Pillow for $python is missing" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The 960 x 720 window shows the 320 x 200 frame at a 320 x 240 logical size: a frame pixel is 3 window
# pixels wide and 3.6 high. Window point (301, 254) is logical (100.3, 84.7): driver (200, 70), mouse
# (100, 70). Window point (721, 560) is logical (240.3, 186.7): driver (480, 155), mouse (240, 155).
started=$SECONDS
(cd "$data" && env -u SPANDEMO_HOST -u SPANDEMO_SCREENSHOT -u SPANDEMO_PASSES -u SPANDEMO_MOUSE SESSION_TIMEOUT=5 \
  "$session" "wait-window spandemo" "geometry $work/geometry" \
  "move 301 254" "sleep 0.5" "capture $work/first.png" \
  "move 721 560" "sleep 0.5" "capture $work/second.png" \
  "key a" -- "$program") >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -eq 77 ]; then
  cat "$work/err" >&2
  exit 77
fi
cat "$work/err" >&2
echo "session took $((SECONDS - started))s"
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status, not 0 (124: it did not end within 5s of the key)" >&2; exit 1; }
[ ! -s "$work/out" ] || { echo "FAIL: it wrote to standard output:" >&2; cat "$work/out" >&2; exit 1; }
read -r _ _ width height <"$work/geometry"
[ "$width" = 960 ] && [ "$height" = 720 ] || { echo "FAIL: window is ${width}x${height}, not 960x720" >&2; exit 1; }

"$python" - "$data" "$table" "$work/first.png" 100 70 "$work/second.png" 240 155 "$0" <<'PY' || exit 1
import os
import sys
from PIL import Image

data = sys.argv[1]
sys.path.insert(0, os.path.dirname(os.path.realpath(sys.argv[-1])))
from demo_frames import DemoData

demo = DemoData(data, sys.argv[2])
colours = demo.colours
expected = demo.painted


failed = False
shots = sys.argv[3:-1]  # picture, mouse x, mouse y, for each capture
for shot, mx, my in zip(shots[0::3], shots[1::3], shots[2::3]):
    mx, my = int(mx), int(my)
    image = Image.open(shot).convert("RGB")
    if image.size != (960, 720):
        print(f"FAIL: {shot} is {image.size}, not 960 x 720", file=sys.stderr)
        sys.exit(1)
    pixels = image.load()
    # The middle of frame pixel (x, y) in the window.
    seen = [pixels[3 * x + 1, int(3.6 * y + 1.8)] for y in range(200) for x in range(320)]
    misses = []
    for frame in range(len(demo.offsets)):
        want = expected(frame, mx, my)
        misses.append(sum(1 for i in range(64000) if seen[i] != colours[want[i]]))
    best = min(range(len(demo.offsets)), key=lambda k: misses[k])
    name = os.path.basename(shot)
    if misses[best] == 0:
        print(f"{name}: animation frame {best} with the grid centred on the mouse at {mx},{my}")
    else:
        print(f"FAIL: {name} is no frame of the grid centred on {mx},{my}; closest is frame {best} "
              f"with {misses[best]} of 64000 pixels differing", file=sys.stderr)
        failed = True
sys.exit(1 if failed else 0)
PY
echo "window test passed"
