#!/usr/bin/env bash
# Runs every recipe the documents mark with "<!-- recipe: NAME -->" (the fenced block right after the
# mark) in a folder of its own, on pictures made here, and checks what it made: sprites with
# check_sprite.py, the demo's data through the picture spandemo shows. Each document must hold a recipe.
# Usage: recipes_test.sh SKIPCONV SKIPSPRITE SPANDEMO FRAME_TABLE.json DOCUMENT.md...
# A recipe that calls skipsprite is skipped while SKIPSPRITE is no file; status 77 when nothing could run.
set -euo pipefail
skipconv=$(realpath "$1") skipsprite=$(realpath -m "$2") spandemo=$(realpath "$3") frame_table=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The programs under the names the documents use; python3 is the system's, which has Pillow.
mkdir "$work/bin"
ln -s "$skipconv" "$work/bin/skipconv"
ln -s "$spandemo" "$work/bin/spandemo"
[ -f "$skipsprite" ] && ln -s "$skipsprite" "$work/bin/skipsprite"
ln -s /usr/bin/python3 "$work/bin/python3"

# The blocks, one file each, in the order the documents give them.
/usr/bin/python3 - "$work" "$@" <<'PY'
import re, sys
work, documents = sys.argv[1], sys.argv[2:]
seen = set()
with open(f"{work}/recipes.txt", "w") as names:
    for document in documents:
        blocks = re.findall(r"<!-- recipe: ([\w-]+) -->\n```sh\n(.*?)```", open(document).read(), re.S)
        if not blocks:
            sys.exit(f"{document}: no recipe blocks")
        for name, body in blocks:
            if name in seen:
                sys.exit(f"{document}: a second recipe named {name}")
            seen.add(name)
            open(f"{work}/{name}.sh", "w").write(body)
            names.write(name + "\n")
PY

# The pictures: art.png, 8 x 6 RGBA with a transparent background whose hidden colour is black, the
# same as one opaque colour; frame0.pcx to frame9.pcx and back.pcx, drawn on one palette with 255 see-through.
make_pictures() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
from PIL import Image
folder = sys.argv[1]
art = Image.new("RGBA", (8, 6), (0, 0, 0, 0))
colours = [(200, 30, 30), (30, 200, 30), (0, 0, 0), (255, 255, 255), (20, 40, 220)]
for y in range(6):
    for x in range(8):
        if (x + y) % 3 and x != 7 and not (y == 0 and x < 3):
            art.putpixel((x, y), colours[(x * y + x) % 5] + (255,))
art.save(f"{folder}/art.png")
palette = [v for i in range(256) for v in (i, (i * 3) % 256, 255 - i)]
for k in range(10):
    frame = Image.new("P", (12, 10), 255)
    for y in range(10):
        for x in range(12):
            if (x - 6) ** 2 + (y - 5) ** 2 < 9 + k:
                frame.putpixel((x, y), (x * 16 + k) % 255)
    frame.putpalette(palette)
    frame.save(f"{folder}/frame{k}.pcx")
back = Image.frombytes("P", (320, 200), bytes((x ^ y) % 256 for y in range(200) for x in range(320)))
back.putpalette(palette)
back.save(f"{folder}/back.pcx")
# The same kind of pictures as PNGs: an RGB background and RGBA frames, 60 drawn colours in all.
Image.frombytes("RGB", (320, 200), bytes(v for y in range(200) for x in range(320)
                                         for v in ((x // 40) * 30, (y // 50) * 60, 90))).save(f"{folder}/back.png")
for k in range(10):
    frame = Image.new("RGBA", (12, 10), (0, 0, 0, 0))
    for y in range(10):
        for x in range(12):
            if (x - 6) ** 2 + (y - 5) ** 2 < 9 + k:
                frame.putpixel((x, y), (250 - 20 * k, 10 * x, 200, 255))
    frame.save(f"{folder}/frame{k}.png")
PY
}

ran=0 failed=0
while read -r name; do
  before=$failed
  dir="$work/$name"
  mkdir "$dir"
  make_pictures "$dir"
  if grep -q '\bskipsprite\b' "$work/$name.sh" && [ ! -f "$skipsprite" ]; then
    echo "$name: skipped (no skipsprite at $skipsprite)"
    continue
  fi
  ran=$((ran + 1))
  if ! (cd "$dir" && PATH="$work/bin:$PATH" SPANDEMO_HOST=headless SPANDEMO_PASSES=2 \
        SPANDEMO_SCREENSHOT=shot.png bash -euo pipefail "$work/$name.sh" > log.txt 2>&1); then
    echo "$name: the recipe failed:"; cat "$dir/log.txt"; failed=$((failed + 1)); continue
  fi
  if [ "$name" = pillow-frames ]; then
    # Every picture became a PCX on one palette: its drawn pixels in their own colours, see-through at 255.
    /usr/bin/python3 - "$dir" <<'PY' || failed=$((failed + 1))
import sys
from PIL import Image
folder = sys.argv[1]
palette = None
for name in ["back"] + [f"frame{k}" for k in range(10)]:
    png = Image.open(f"{folder}/{name}.png").convert("RGBA")
    pcx = Image.open(f"{folder}/{name}.pcx")
    if pcx.mode != "P" or pcx.size != png.size:
        sys.exit(f"pillow-frames: {name}.pcx is not a 256-colour picture of the PNG's size")
    if palette is not None and pcx.getpalette() != palette:
        sys.exit(f"pillow-frames: {name}.pcx has a palette of its own")
    palette = pcx.getpalette()
    for (r, g, b, a), index in zip(png.getdata(), pcx.getdata()):
        if (a < 128) != (index == 255):
            sys.exit(f"pillow-frames: {name}.pcx: index 255 is not exactly where the PNG is see-through")
        if a >= 128 and tuple(palette[3 * index:3 * index + 3]) != (r, g, b):
            sys.exit(f"pillow-frames: {name}.pcx: index {index} does not hold the colour {(r, g, b)}")
PY
  elif [ "$name" = data ]; then
    # One command made the three files in mine/ from the PNGs, and the demo showed frame 1 in the grid over
    # the background, each pixel in its picture's own colour at 6 bits a channel, see-through below alpha 128.
    ok=1
    for f in sprite.bin:13387 back.bin:64000 palette.bin:768; do
      [ "$(stat -c %s "$dir/mine/${f%:*}" 2>/dev/null)" = "${f#*:}" ] || { echo "$name: mine/${f%:*} is not ${f#*:} bytes"; ok=0; }
    done
    /usr/bin/python3 - "$dir" <<'PY' || ok=0
import sys
from PIL import Image
folder = sys.argv[1]
six = lambda v: ((v >> 2) << 2) | (v >> 6)
want = [tuple(six(v) for v in c) for c in Image.open(f"{folder}/back.png").convert("RGB").getdata()]
frame = Image.open(f"{folder}/frame1.png").convert("RGBA")
for gy in range(5):
    for gx in range(5):
        for y in range(frame.height):
            for x in range(frame.width):
                r, g, b, a = frame.getpixel((x, y))
                px, py = 160 - 125 + 50 * gx + x, 100 - 125 + 50 * gy + y
                if a >= 128 and 0 <= px < 320 and 0 <= py < 200:
                    want[py * 320 + px] = (six(r), six(g), six(b))
shot = Image.open(f"{folder}/mine/shot.png").convert("RGB")
if shot.size != (320, 200) or list(shot.getdata()) != want:
    sys.exit("data: the demo's picture is not frame1.png in the grid over back.png in their own colours")
PY
    [ $ok = 1 ] || failed=$((failed + 1))
  elif [ "$name" = whole-path ]; then
    # The demo ran on the data the recipe made: the sheet, the palette and the background as given.
    ok=1
    [ -f "$dir/shot.png" ] || { echo "$name: spandemo wrote no screenshot"; ok=0; }
    [ "$(stat -c %s "$dir/sprite.bin")" -eq 13387 ] || { echo "$name: sprite.bin is not 13,387 bytes"; ok=0; }
    /usr/bin/python3 - "$dir" "$frame_table" <<'PY' || ok=0
import json, sys
folder, table = sys.argv[1], json.load(open(sys.argv[2]))
sheet = open(f"{folder}/sprite.bin", "rb").read()
ends = table["frame_offsets"][1:] + [table["sheet_size"]]
for k, (start, end) in enumerate(zip(table["frame_offsets"], ends)):
    frame = open(f"{folder}/frame{k}.spr", "rb").read()
    if sheet[start:end] != frame + bytes(end - start - len(frame)):
        sys.exit(f"whole-path: slot {k} of sprite.bin is not frame{k}.spr padded with zero bytes")
PY
    # The last of the two passes shows frame 1 in the 5 x 5 grid around the mouse's default place
    # (320,100 in driver units: pixel 160,100), each cell 50 pixels on, over the background.
    /usr/bin/python3 - "$dir" "$here" <<'PY' || ok=0
import sys
from PIL import Image
folder, here = sys.argv[1], sys.argv[2]
sys.path.insert(0, here)
from check_sprite import decode
painted = bytearray(open(f"{folder}/back.bin", "rb").read())
frame = decode(open(f"{folder}/frame1.spr", "rb").read())
for gy in range(5):
    for gx in range(5):
        for (x, y), index in frame.items():
            px, py = 160 - 125 + 50 * gx + x, 100 - 125 + 50 * gy + y
            if 0 <= px < 320 and 0 <= py < 200:
                painted[py * 320 + px] = index
shot = Image.open(f"{folder}/shot.png")
if shot.mode != "P" or shot.size != (320, 200) or shot.tobytes() != bytes(painted):
    sys.exit("whole-path: the demo's picture is not the user's frame 1 painted in the grid over the background")
PY
    [ "$(stat -c %s "$dir/back.bin")" -eq 64000 ] || { echo "$name: back.bin is not 64,000 bytes"; ok=0; }
    [ "$(stat -c %s "$dir/palette.bin")" -eq 768 ] || { echo "$name: palette.bin is not 768 bytes"; ok=0; }
    [ $ok = 1 ] || failed=$((failed + 1))
  else
    colours=""
    for f in art.pcx art8.png; do [ -f "$dir/$f" ] && colours="$dir/$f" && break; done
    if [ ! -f "$dir/art.spr" ]; then
      echo "$name: no art.spr"; failed=$((failed + 1))
    elif ! /usr/bin/python3 "$here/check_sprite.py" "$dir/art.png" "$dir/art.spr" $colours; then
      failed=$((failed + 1))
    fi
  fi
  [ "$failed" -gt "$before" ] || echo "$name: ok"
done < "$work/recipes.txt"

[ "$failed" -eq 0 ] || { echo "$failed recipe(s) failed"; exit 1; }
[ "$ran" -gt 0 ] || exit 77
