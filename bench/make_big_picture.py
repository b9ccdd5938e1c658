#!/usr/bin/python3
"""Writes a 4096 x 4096, 8-bit PCX picture of sprite-like tiles: rings and bars of colours 0 to 254 with
runs of transparent 255 around and between them, for timing the converter. Usage: make_big_picture.py OUT.pcx"""
import sys

from PIL import Image, ImageDraw

SIDE = 4096
TILE = 128  # 32 tiles a row; each row of a tile holds at most 3 runs, so a picture row at most 96


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_big_picture.py OUT.pcx")
    picture = Image.new("P", (SIDE, SIDE), 255)
    draw = ImageDraw.Draw(picture)
    for ty in range(SIDE // TILE):
        for tx in range(SIDE // TILE):
            x0, y0 = tx * TILE, ty * TILE
            seed = ty * 37 + tx * 11
            inset = 4 + seed % 13
            box = (x0 + inset, y0 + inset, x0 + TILE - 1 - inset, y0 + TILE - 1 - inset)
            # A ring in slices of changing colour, its hole transparent, and a bar through it.
            for k in range(8):
                draw.pieslice(box, k * 45, (k + 1) * 45, fill=(seed + k * 29) % 255)
            hole = 18 + seed % 20
            draw.ellipse((box[0] + hole, box[1] + hole, box[2] - hole, box[3] - hole), fill=255)
            bar_y = y0 + TILE // 2 - 6
            draw.rectangle((x0 + TILE // 2 - 3, bar_y, x0 + TILE // 2 + 3, bar_y + 12), fill=(seed * 7) % 255)
    # A gradient band keeps some rows from compressing to runs of one colour.
    for y in range(0, SIDE, 97):
        for x in range(SIDE):
            picture.putpixel((x, y), (x // 3 + y) % 255)
    picture.putpalette([v for i in range(256) for v in (i, 255 - i, (i * 5) % 256)])
    picture.save(sys.argv[1], format="PCX")


if __name__ == "__main__":
    main()
