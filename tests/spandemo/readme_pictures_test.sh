#!/usr/bin/env bash
# The README's pictures are what the build makes: both made again from the current program and data
# into a scratch folder, exactly as the readme_shot target makes them, and compared byte for byte with
# the committed ones.
# Usage: readme_pictures_test.sh SPANDEMO DATA_FOLDER DOCS_FOLDER
set -euo pipefail
here=$(dirname "$(realpath "$0")")
docs=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$here/make_readme_pictures.sh" "$1" "$2" "$work" > /dev/null
failed=0
for picture in spandemo.png spandemo.gif; do
  if cmp -s "$work/$picture" "$docs/$picture"; then
    echo "docs/$picture is what the build makes"
  else
    echo "FAIL: docs/$picture differs from what the build makes; run cmake --build build --target readme_shot" >&2
    failed=1
  fi
done
exit $failed
