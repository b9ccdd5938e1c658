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
#   "captures N SECONDS PREFIX"  N captures of the window as X window dumps, PREFIX-1.xwd ... PREFIX-N.xwd,
#                         started SECONDS apart on a fixed schedule; PREFIX.times gets a line per capture:
#                         the time in microseconds just before and just after it
#   "cpu SECONDS FILE"    let the program run SECONDS and write to FILE "TICKS_PER_SECOND PROCESS MAIN WALL_US":
#                         the CPU time (user + system, in clock ticks) it took meanwhile, all its threads
#                         and its main thread alone, and the wall time in microseconds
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

# The time in microseconds, read without starting a process.
now_us() {
  echo "${EPOCHREALTIME/./}"
}

# CPU clock ticks (user + system) of /proc/PID/stat or /proc/PID/task/TID/stat: fields 14 and 15, counted
# after the command name, which may hold spaces.
cpu_ticks() {
  local stat
  stat=$(cat "$1") || return 1
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo $((fields[11] + fields[12]))
}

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
    captures)
      [ -n "$window" ] || fail "captures before wait-window"
      : >"${words[3]}.times"
      step_us=$(awk -v s="${words[2]}" 'BEGIN { printf "%d", s * 1000000 }')
      start=$(now_us)
      for ((k = 1; k <= words[1]; ++k)); do
        # Capture k starts (k - 1) x SECONDS after the first, however long the ones before took.
        wait_us=$((start + (k - 1) * step_us - $(now_us)))
        [ "$wait_us" -le 0 ] || sleep "$(printf '%d.%06d' $((wait_us / 1000000)) $((wait_us % 1000000)))"
        before=$(now_us)
        xwd -silent -id "$window" >"${words[3]}-$k.xwd" || fail "cannot capture the window"
        echo "$before $(now_us)" >>"${words[3]}.times"
      done
      ;;
    cpu)
      start=$(now_us)
      process=$(cpu_ticks "/proc/$pid/stat") && main=$(cpu_ticks "/proc/$pid/task/$pid/stat") ||
        fail "cannot read the program's CPU time"
      sleep "${words[1]}"
      process=$(($(cpu_ticks "/proc/$pid/stat") - process)) && main=$(($(cpu_ticks "/proc/$pid/task/$pid/stat") - main)) ||
        fail "cannot read the program's CPU time"
      echo "$(getconf CLK_TCK) $process $main $(($(now_us) - start))" >"${words[2]}"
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
