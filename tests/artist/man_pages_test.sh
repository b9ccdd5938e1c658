#!/usr/bin/env bash
# Formats every page in docs/man with groff's man macros, all warnings on; any message fails the test.
# Usage: man_pages_test.sh MAN_FOLDER. Status 77 when groff is not installed.
set -euo pipefail
command -v groff > /dev/null || { echo "groff is not installed"; exit 77; }
status=0
for page in "$1"/*.1; do
  messages=$(groff -man -ww -Tutf8 "$page" 2>&1 > /dev/null)
  if [ -n "$messages" ]; then echo "$page:"; echo "$messages"; status=1; fi
done
exit $status
