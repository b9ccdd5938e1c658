#!/usr/bin/python3
"""Checks a sprite made from a picture by one of the documented recipes (docs/art.md), with a decoder of its own.

Usage: check_sprite.py PICTURE.png SPRITE [COLOURS]
The sprite must hold exactly the picture's opaque pixels (alpha 128 or more) and nothing where it is
transparent; pixels of one colour must share one index and different colours must have different ones.
COLOURS, when given, is where the indices' colours are: a PCX file (its 256-colour palette at the end) or
an indexed PNG whose fully transparent entry N changed places with 255 in the sprite. Then every opaque
pixel's index must name its own colour. Exit status 0 when it holds, 1 with the reasons otherwise.
"""
import sys

from PIL import Image


def decode(data):
    """The sprite's opaque pixels as {(x, y): index}; raises ValueError for a sprite that is not whole."""
    pos = 0

    def take(n):
        nonlocal pos
        if pos + n > len(data):
            raise ValueError(f"ends early at byte {pos}")
        pos += n
        return data[pos - n:pos]

    pixels = {}
    rows = int.from_bytes(take(2), "little")
    for y in range(rows):
        x = 0
        for _ in range(take(1)[0]):
            skip = int.from_bytes(take(2), "little")
            length = int.from_bytes(take(2), "little")
            x += skip
            for i, value in enumerate(take(length)):
                if value == 255:
                    raise ValueError(f"index 255 stored at {x + i},{y}")
                pixels[(x + i, y)] = value
            x += length
    if pos != len(data):
        raise ValueError(f"{len(data) - pos} bytes after the sprite's end")
    return pixels


def colours_of(path):
    """The 256 colours the indices stand for, as a list of (r, g, b)."""
    if path.endswith(".pcx"):
        tail = open(path, "rb").read()[-769:]
        if tail[0] != 12:
            raise ValueError(f"{path}: no 256-colour palette at the end")
        return [tuple(tail[1 + 3 * i:4 + 3 * i]) for i in range(256)]
    image = Image.open(path)
    flat = image.getpalette() + [0] * 768
    colours = [tuple(flat[3 * i:3 * i + 3]) for i in range(256)]
    n = image.info.get("transparency")
    if isinstance(n, bytes):
        n = n.index(0) if 0 in n else None
    if n is not None and n != 255:
        colours[n], colours[255] = colours[255], colours[n]
    return colours


def main():
    picture = Image.open(sys.argv[1]).convert("RGBA")
    width, height = picture.size
    try:
        sprite = decode(open(sys.argv[2], "rb").read())
    except ValueError as e:
        print(f"{sys.argv[2]}: not a whole sprite: {e}")
        return 1
    colours = colours_of(sys.argv[3]) if len(sys.argv) > 3 else None
    faults = []
    index_of_colour, colour_of_index = {}, {}
    for y in range(height):
        for x in range(width):
            r, g, b, a = picture.getpixel((x, y))
            index = sprite.pop((x, y), None)
            if a < 128:
                if index is not None:
                    faults.append(f"{x},{y}: transparent in the picture, index {index} in the sprite")
                continue
            if index is None:
                faults.append(f"{x},{y}: colour {r},{g},{b} in the picture, transparent in the sprite")
                continue
            if index_of_colour.setdefault((r, g, b), index) != index or \
               colour_of_index.setdefault(index, (r, g, b)) != (r, g, b):
                faults.append(f"{x},{y}: index {index} for colour {r},{g},{b} is not one colour to one index")
            if colours is not None and colours[index] != (r, g, b):
                faults.append(f"{x},{y}: index {index} is {colours[index]} in the palette, not {(r, g, b)}")
    faults += [f"{x},{y}: outside the picture" for (x, y) in sprite]
    for fault in faults[:10]:
        print(f"{sys.argv[2]}: {fault}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
