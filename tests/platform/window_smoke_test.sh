#!/usr/bin/env bash
# The window host as a person uses it: under a virtual X server, start the smoke program, move the
# pointer onto its window, capture it, press a key, and check the picture, the key and the exit; the same
# in a resized window; and quitting the window.
# Usage: window_smoke_test.sh SMOKE_PROGRAM; exit 77 (skipped) without xvfb-run, xdotool, import or Pillow.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
python=/usr/bin/python3
if ! "$python" -c "import PIL" 2>/dev/null; then
  echo "window_smoke_test: Pillow for $python is missing" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The 960 x 720 window shows the 320 x 200 frame three pixels across and 3.6 down per frame pixel;
# window point (480, 360) is logical (160, 120), driver (320, 100), frame pixel (160, 100).
env -u SPANDEMO_HOST -u SPANDEMO_SCREENSHOT SESSION_TIMEOUT=10 "$here/xvfb_session.sh" \
  "wait-window spandemo" "geometry $work/geometry" "move 480 360" "sleep 0.7" "capture $work/shot.png" "key a" \
  -- "$program" >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -eq 77 ]; then
  cat "$work/err" >&2
  exit 77
fi
cat "$work/out"
cat "$work/err" >&2
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status, not 0" >&2; exit 1; }
grep -qx "key 1E61 mouse 160 100" "$work/out" || { echo "FAIL: not the key 'a' with the mouse at 160,100" >&2; exit 1; }
read -r _ _ width height <"$work/geometry"
[ "$width" = 960 ] && [ "$height" = 720 ] || { echo "FAIL: window is ${width}x${height}, not 960x720" >&2; exit 1; }

"$python" - "$work/shot.png" <<'PY' || exit 1
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
assert shot.size == (960, 720), shot.size
# frame pixel (x, y) shows at window (3x + 1, 3.6y + 1)
def at(x, y):
    return shot.getpixel((3 * x + 1, int(3.6 * y) + 1))
checks = [
    ((40, 50), (255, 0, 0), "left half"),
    ((280, 50), (0, 255, 0), "right half"),
    ((160, 100), (255, 255, 255), "marker at the pointer"),
    ((156, 96), (255, 255, 255), "marker's top-left corner"),
    ((164, 104), (255, 255, 255), "marker's bottom-right corner"),
    ((154, 100), (255, 0, 0), "left of the marker"),
    ((166, 100), (0, 255, 0), "right of the marker"),
    ((100, 190), (130, 65, 32), "foot, 6-bit 32,16,8 widened"),
    ((0, 0), (255, 0, 0), "top-left pixel"),
    ((319, 199), (130, 65, 32), "bottom-right pixel"),
]
bad = [f"{name}: frame {xy} shows {at(*xy)}, not {want}" for xy, want, name in checks if at(*xy) != want]
if bad:
    print("FAIL:", *bad, sep="\n  ", file=sys.stderr)
    sys.exit(1)
PY

# Resized to 1000 x 600, the window shows the frame in its middle 800 x 600, 2.5 window pixels across and
# 3 down per frame pixel, black bars beside; window point (600, 150) is logical (200, 60), frame pixel (200, 50).
env -u SPANDEMO_HOST -u SPANDEMO_SCREENSHOT SESSION_TIMEOUT=10 "$here/xvfb_session.sh" \
  "wait-window spandemo" "resize 1000 600" "move 600 150" "sleep 0.7" "capture $work/resized.png" "key a" \
  -- "$program" >"$work/out" 2>"$work/err"
status=$?
cat "$work/out"
cat "$work/err" >&2
[ "$status" -eq 0 ] || { echo "FAIL: resized, exit status $status, not 0" >&2; exit 1; }
grep -qx "key 1E61 mouse 200 50" "$work/out" || { echo "FAIL: resized, not the mouse at 200,50" >&2; exit 1; }
"$python" - "$work/resized.png" <<'PY' || exit 1
import sys
from PIL import Image
shot = Image.open(sys.argv[1]).convert("RGB")
assert shot.size == (1000, 600), shot.size
# frame pixel (x, y) shows at window (100 + 2.5x + 1, 3y + 1)
def at(x, y):
    return shot.getpixel((100 + int(2.5 * x) + 1, 3 * y + 1))
checks = [
    (at(40, 50), (255, 0, 0), "left half"),
    (at(280, 150), (0, 255, 0), "right half"),
    (at(200, 50), (255, 255, 255), "marker at the pointer"),
    (at(0, 0), (255, 0, 0), "top-left pixel"),
    (at(319, 199), (130, 65, 32), "bottom-right pixel"),
    (shot.getpixel((99, 300)), (0, 0, 0), "left bar"),
    (shot.getpixel((900, 599)), (0, 0, 0), "right bar"),
]
bad = [f"{name}: shows {seen}, not {want}" for seen, want, name in checks if seen != want]
if bad:
    print("FAIL: resized:", *bad, sep="\n  ", file=sys.stderr)
    sys.exit(1)
PY

# Quitting the window (SDL's quit event, as when it is closed) puts Esc in the keyboard buffer.
env -u SPANDEMO_HOST -u SPANDEMO_SCREENSHOT SESSION_TIMEOUT=10 "$here/xvfb_session.sh" \
  "wait-window spandemo" "sleep 0.3" "terminate" -- "$program" >"$work/out" 2>"$work/err"
status=$?
cat "$work/out"
cat "$work/err" >&2
[ "$status" -eq 0 ] || { echo "FAIL: after quitting, exit status $status, not 0" >&2; exit 1; }
grep -q "^key 011B " "$work/out" || { echo "FAIL: quitting did not give Esc" >&2; exit 1; }
echo "window smoke test passed"
