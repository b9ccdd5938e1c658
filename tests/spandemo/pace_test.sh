#!/usr/bin/env bash
# spandemo's window at its pace, under a virtual X server, the pointer resting on the window:
# - at the default pace (70 passes a second) the demo sleeps: over 3 s the whole process (all its threads,
#   the window's drawing included) takes under 10 % of the wall time in CPU (unpaced it takes over 90 %); and
#   captures about 50 ms apart show the animation advanced by what 70 passes a second give between them,
#   within 3 passes;
# - at SPANDEMO_RATE=5, where captures keep up, captures 1/5 s apart show consecutive animation frames:
#   each the next, or the same or the one after next where a capture and a pass's picture fall together,
#   the frames advancing by the number of captures less one, within 2, over the series.
# Every capture must be exactly the background under the grid of one animation frame.
# Usage: pace_test.sh SPANDEMO DATA_FOLDER XVFB_SESSION_SCRIPT FRAME_TABLE_JSON
# Environment: SANITIZED=ON for an unoptimised build with AddressSanitizer and UndefinedBehaviorSanitizer,
# whose checks on every pixel written take the demo to 13-32 % of a core; the bound is 60 % there, which
# still catches passes that do not sleep (about 98 %).
# Exit status 0 when all holds, 1 when not, 77 (skipped) without xvfb-run, xdotool, import, xwd or Pillow.
set -uo pipefail
program=$(realpath "$1")
data=$(realpath "$2")
session=$(realpath "$3")
table=$(realpath "$4")
python=/usr/bin/python3
if ! "$python" -c "import PIL" 2>/dev/null; then
  echo "pace_test: Pillow for $python is missing" >&2
  exit 77
fi
if ! command -v xwd >/dev/null 2>&1; then
  echo "pace_test: xwd is missing" >&2
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs the demo in its window at SPANDEMO_RATE=$1 ("" for the default) with the pointer at window point
# (480, 360), the mouse at 160,100; then the steps given; then a key ends it.
run_session() {
  local rate=$1
  shift
  (cd "$data" && env -u SPANDEMO_HOST -u SPANDEMO_SCREENSHOT -u SPANDEMO_PASSES -u SPANDEMO_MOUSE -u SPANDEMO_RATE \
    -u SPANDEMO_RECORD ${rate:+SPANDEMO_RATE=$rate} SESSION_TIMEOUT=5 \
    "$session" "wait-window spandemo" "move 480 360" "sleep 0.5" "$@" "key a" -- "$program") \
    >"$work/out" 2>"$work/err"
  local status=$?
  cat "$work/err" >&2
  if [ "$status" -eq 77 ]; then exit 77; fi
  [ "$status" -eq 0 ] || { echo "FAIL: SPANDEMO_RATE=${rate:-(default)}: exit status $status, not 0" >&2; exit 1; }
}

run_session "" "cpu 3 $work/cpu-70" "captures 40 0.05 $work/shot-70"
run_session 5 "captures 15 0.2 $work/shot-5"
bound=10
[ "${SANITIZED:-OFF}" != ON ] || bound=60

"$python" - "$data" "$table" "$work" "$bound" "$0" <<'PY' || exit 1
import os
import struct
import sys

data, table_file, work, bound, script = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]) / 100, sys.argv[5]
sys.path.insert(0, os.path.dirname(os.path.realpath(script)))
from demo_frames import DemoData

demo = DemoData(data, table_file)
FRAMES = len(demo.offsets)
MOUSE_X, MOUSE_Y = 160, 100
colours = demo.colours
failed = False


def fail(text):
    global failed
    print("FAIL: " + text, file=sys.stderr)
    failed = True


def expected(frame):
    """The 320 x 200 colours: the background, then the 5 x 5 grid of `frame` centred on the mouse."""
    return [colours[v] for v in demo.painted(frame, MOUSE_X, MOUSE_Y)]


WANT = [expected(k) for k in range(FRAMES)]


def read_xwd(name):
    """The frame's 320 x 200 colours as the 960 x 720 window dump shows them, at each frame pixel's middle."""
    blob = open(name, "rb").read()
    header = struct.unpack(">25I", blob[:100])
    header_size, width, height, byte_order = header[0], header[4], header[5], header[7]
    bits, line, colour_count = header[11], header[12], header[19]
    if (width, height, bits) != (960, 720, 32):
        raise ValueError(f"{name} is {width} x {height} at {bits} bits, not 960 x 720 at 32")
    pixels = header_size + 12 * colour_count
    red, green, blue = (2, 1, 0) if byte_order == 0 else (1, 2, 3)  # B G R x, or x R G B
    seen = []
    for y in range(200):
        row = pixels + int(3.6 * y + 1.8) * line
        for x in range(320):
            at = row + 4 * (3 * x + 1)
            seen.append((blob[at + red], blob[at + green], blob[at + blue]))
    return seen


def frames_of(prefix):
    """The animation frame each capture of the series shows, and the middle of each capture's time (s)."""
    times = [tuple(map(int, l.split())) for l in open(prefix + ".times")]
    shown = []
    for k in range(1, len(times) + 1):
        seen = read_xwd(f"{prefix}-{k}.xwd")
        matches = [f for f in range(FRAMES) if seen == WANT[f]]
        if len(matches) != 1:
            fail(f"{os.path.basename(prefix)}-{k} is no single frame of the grid centred on the mouse")
            shown.append(None)
        else:
            shown.append(matches[0])
    return shown, [(a + b) / 2e6 for a, b in times]


# CPU shares over 3 s.
def cpu(name):
    hz, process, main, wall_us = map(int, open(os.path.join(work, name)).read().split())
    return process / hz / (wall_us / 1e6), main / hz / (wall_us / 1e6)


process_70, main_70 = cpu("cpu-70")
print(f"default pace: the process took {process_70:.1%} of the wall time, its main thread {main_70:.1%}")
if process_70 >= bound:
    fail(f"at the default pace the process took {process_70:.1%} of the wall time, not under {bound:.0%}")

# At 5 passes a second, captures at the pace: consecutive frames.
shown, _ = frames_of(os.path.join(work, "shot-5"))
print("5 passes a second, captures 0.2 s apart:", " ".join(str(f) for f in shown))
if None not in shown:
    steps = [(b - a) % FRAMES for a, b in zip(shown, shown[1:])]
    if any(s not in (0, 1, 2) for s in steps):
        fail(f"frames out of order at 5 passes a second: steps {steps}")
    if abs(sum(steps) - (len(shown) - 1)) > 2:
        fail(f"at 5 passes a second the frames advanced {sum(steps)} over {len(shown)} captures")

# At the default pace: each advance is what 70 passes a second give between the captures, within 3 passes.
shown, middles = frames_of(os.path.join(work, "shot-70"))
print("default pace, captures about 50 ms apart:", " ".join(str(f) for f in shown))
passes = 0
for k in range(1, len(shown)):
    if shown[k] is None or shown[k - 1] is None:
        continue
    due = 70 * (middles[k] - middles[k - 1])
    step = (shown[k] - shown[k - 1]) % FRAMES
    # The whole number of passes with this last digit nearest to what is due.
    made = step + FRAMES * round((due - step) / FRAMES)
    passes += made
    if abs(made - due) > 3:
        fail(f"default pace: from capture {k} to {k + 1} ({due / 70 * 1000:.0f} ms) the frame went from "
             f"{shown[k - 1]} to {shown[k]}, not the {due:.1f} passes of 70 a second within 3")
span = middles[-1] - middles[0]
print(f"default pace: {passes} passes in {span:.2f} s between the first and last capture, {passes / span:.1f} a second")
sys.exit(1 if failed else 0)
PY
echo "pace test passed"
