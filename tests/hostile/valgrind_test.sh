#!/usr/bin/env bash
# Runs a program under valgrind: "skipconv SKIPCONV PICTURE..." converts each picture, which must
# succeed, and "spandemo SPANDEMO DATA_FOLDER" shows and records 100 headless passes. Any memory error
# or definite leak fails. Exit 77 (skipped) without valgrind, or for a sanitizer build, which valgrind
# cannot run.
set -euo pipefail

if [ "${SANITIZED:-OFF}" = ON ]; then
  echo "built with sanitizers; valgrind cannot run these programs"
  exit 77
fi
if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
check=(valgrind --quiet --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite,indirect)

mode=$1
program=$2
shift 2
failed=0
case "$mode" in
  skipconv)
    for picture in "$@"; do
      if "${check[@]}" "$program" "$picture" "$work/out.spr" >"$work/log" 2>&1; then
        echo "clean: $picture"
      else
        echo "FAILED: $picture"
        cat "$work/log"
        failed=1
      fi
    done
    ;;
  spandemo)
    cd "$1"
    if SPANDEMO_HOST=headless SPANDEMO_PASSES=100 SPANDEMO_MOUSE="0,0 320,100 639,199 100,30" \
       SPANDEMO_SCREENSHOT="$work/shot.png" SPANDEMO_RECORD="$work/run.gif" "${check[@]}" "$program" >"$work/log" 2>&1 &&
       [ -s "$work/shot.png" ] && [ -s "$work/run.gif" ]; then
      echo "clean: 100 headless passes"
    else
      echo "FAILED: 100 headless passes"
      cat "$work/log"
      failed=1
    fi
    ;;
  *)
    echo "usage: $0 skipconv SKIPCONV PICTURE... | spandemo SPANDEMO DATA_FOLDER" >&2
    exit 2
    ;;
esac
exit $failed
