#!/usr/bin/env bash
# Runs a program under a virtual X server and drives its window as a person would: find the window,
# move the pointer, capture the window, press keys; then waits for the program to end.
#
# Usage: xvfb_session.sh [STEP]... -- PROGRAM [ARG]...
# Each STEP is one argument, run in order once PROGRAM has started:
#   "wait-window TITLE"   wait until a visible window titled exactly TITLE exists; later steps act on it
#   "move X Y"            move the pointer to (X, Y) in the window's own coordinates
#   "sleep SECONDS"       let the program run (fractions allowed)
#   "capture FILE"        save the window's contents as an image (PNG by FILE's name)
#   "capture-root FILE"   save the whole screen
#   "geometry FILE"       write the window's "X Y WIDTH HEIGHT" on the screen to FILE
#   "resize WIDTH HEIGHT" resize the window (the program sees it as a person's resizing)
#   "terminate"           send SIGTERM to PROGRAM (SDL reports it as a quit, as for a closed window)
#   "key KEY..."          press and release keys by X keysym name: a, A, Escape, Return, space, Up, F1
# Exit status: PROGRAM's own; 124 when it has not ended SESSION_TIMEOUT seconds after the last step
# (it is then killed); 125 when a step failed (PROGRAM killed); 77 when xvfb-run, xdotool or import
# is missing (a test can report that as skipped).
# Environment: SESSION_TIMEOUT (default 10), SESSION_SCREEN (default 1280x1024x24).
set -uo pipefail

timeout_seconds=${SESSION_TIMEOUT:-10}
screen=${SESSION_SCREEN:-1280x1024x24}

if [ -z "${XVFB_SESSION_INNER:-}" ]; then
  for tool in xvfb-run xdotool import; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "xvfb_session: $tool is missing" >&2
      exit 77
    fi
  done
  XVFB_SESSION_INNER=1 exec xvfb-run -a -s "-screen 0 $screen" "$0" "$@"
fi

steps=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  steps+=("$1")
  shift
done
if [ $# -lt 2 ]; then
  echo "usage: xvfb_session.sh [STEP]... -- PROGRAM [ARG]..." >&2
  exit 125
fi
shift

"$@" &
pid=$!
window=""

# Stops the program after a failed step and leaves with 125.
fail() {
  echo "xvfb_session: $*" >&2
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  exit 125
}

for step in "${steps[@]}"; do
  read -r -a words <<<"$step"
  case "${words[0]:-}" in
    wait-window)
      title=${step#wait-window }
      window=$(timeout "$timeout_seconds" xdotool search --sync --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
      [ -n "$window" ] || fail "no window titled \"$title\" within ${timeout_seconds}s"
      ;;
    move)
      [ -n "$window" ] || fail "move before wait-window"
      xdotool mousemove --window "$window" "${words[1]}" "${words[2]}" || fail "cannot move the pointer"
      ;;
    sleep)
      sleep "${words[1]}"
      ;;
    capture)
      [ -n "$window" ] || fail "capture before wait-window"
      import -window "$window" "${words[1]}" || fail "cannot capture the window"
      ;;
    capture-root)
      import -window root "${words[1]}" || fail "cannot capture the screen"
      ;;
    geometry)
      [ -n "$window" ] || fail "geometry before wait-window"
      eval "$(xdotool getwindowgeometry --shell "$window")" || fail "cannot read the window's geometry"
      echo "$X $Y $WIDTH $HEIGHT" >"${words[1]}"
      ;;
    resize)
      [ -n "$window" ] || fail "resize before wait-window"
      xdotool windowsize --sync "$window" "${words[1]}" "${words[2]}" || fail "cannot resize the window"
      ;;
    terminate)
      kill -TERM "$pid" 2>/dev/null
      ;;
    key)
      xdotool key "${words[@]:1}" || fail "cannot press ${words[*]:1}"
      ;;
    *)
      fail "unknown step \"$step\""
      ;;
  esac
  kill -0 "$pid" 2>/dev/null || break  # the program has ended; its status tells why
done

deadline=$((SECONDS + timeout_seconds))
while kill -0 "$pid" 2>/dev/null; do
  if [ "$SECONDS" -ge "$deadline" ]; then
    echo "xvfb_session: the program did not end within ${timeout_seconds}s" >&2
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 124
  fi
  sleep 0.1
done
wait "$pid"
