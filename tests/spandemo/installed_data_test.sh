#!/usr/bin/env bash
# spandemo as installed: `cmake --install BUILD --prefix PREFIX` into a temporary prefix, then the
# installed program run headless from another folder refuses the missing sprite.bin naming
# PREFIX/share/spandemo, still so once the whole prefix is moved elsewhere, and runs in that folder.
# Usage: installed_data_test.sh CMAKE BUILD_FOLDER
set -uo pipefail
cmake=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
work=$(realpath "$work")
status=0
fail() { echo "installed_data_test: $*" >&2; status=1; }

"$cmake" --install "$build" --prefix "$work/prefix" > "$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "installed_data_test: cmake --install failed" >&2; exit 1; }
mkdir "$work/elsewhere"

# Runs the program under PREFIX headless for one pass in FOLDER; its standard error in $err, status in $rc.
run_demo() {
  err=$(cd "$2" && env -u SPANDEMO_SCREENSHOT -u SPANDEMO_RECORD -u SPANDEMO_RATE SPANDEMO_HOST=headless \
        SPANDEMO_PASSES=1 "$1/bin/spandemo" 2>&1 > /dev/null)
  rc=$?
}

for prefix in "$work/prefix" "$work/moved"; do
  [ "$prefix" = "$work/moved" ] && mv "$work/prefix" "$work/moved"
  run_demo "$prefix" "$work/elsewhere"
  want="spandemo: sprite.bin: cannot open: No such file or directory (the installed data lies in $prefix/share/spandemo: run spandemo there)"
  [ "$rc" = 1 ] || fail "$prefix, run elsewhere: status $rc, not 1"
  [ "$err" = "$want" ] || fail "$prefix, run elsewhere: said \"$err\", not \"$want\""
  run_demo "$prefix" "$prefix/share/spandemo"
  [ "$rc" = 0 ] && [ -z "$err" ] || fail "$prefix, run in its data folder: status $rc, said \"$err\""
done
exit $status
