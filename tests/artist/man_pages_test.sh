#!/usr/bin/env bash
# Formats every manual page as installed with groff's man macros, all warnings on; any message fails the
# test. Each page's footer must name the version that `skipsprite --version` gives.
# Usage: man_pages_test.sh MAN_FOLDER SKIPSPRITE. Status 77 when groff is not installed.
set -euo pipefail
command -v groff > /dev/null || { echo "groff is not installed"; exit 77; }
version=$("$2" --version)
[[ $version =~ ^skipsprite\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "skipsprite --version gave: $version"; exit 1; }
status=0
for page in "$1"/*.1; do
  messages=$(groff -man -ww -Tutf8 "$page" 2>&1 > /dev/null)
  if [ -n "$messages" ]; then echo "$page:"; echo "$messages"; status=1; fi
  # .TH NAME SECTION DATE "SOURCE" "MANUAL": the source is the package and its version.
  footer=$(sed -n '1s/^\.TH [^ ]* [^ ]* [^ ]* "\([^"]*\)".*/\1/p' "$page")
  if [ "$footer" != "$version" ]; then echo "$page: the footer says \"$footer\", not \"$version\""; status=1; fi
done
exit $status
