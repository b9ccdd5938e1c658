#!/usr/bin/env python3
"""Writes a 256-colour PCX picture of WIDTH x HEIGHT pixels whose colours follow SEED, with transparent
(255) holes, for tests that need a picture of a given size.
Usage: make_picture.py OUT WIDTH HEIGHT SEED [WRITER]

Without WRITER the picture is written here, every pixel alone, with one pixel in five transparent at
random. With WRITER (pillow, magick or netpbm) it is saved by that PCX writer (Pillow, ImageMagick's
convert, netpbm's ppmtopcx) with its own header fields and run-length runs, from indices made of stretches
of one value of every length from 1 to 63 and longer (which the writers split at 63), transparent
stretches among them, a row of single pixels between holes with as many sprite runs as a row of that
width may hold (at most 128) and a row of one colour; the file is checked to decode to those indices."""
import os
import random
import subprocess
import sys
import tempfile

MAX_ROW_RUNS = 128          # sprite runs a row may hold
PCX_LONGEST_RUN = 63        # pixels one PCX run holds
LONG_STRETCHES = (64, 65, 126, 127, 189, 300)  # stretches a writer must split into runs of 63 and the rest
TRANSPARENT = 255


def encode_line(pixels):
    """One PCX line, every pixel written alone (a marker byte before those of 192 and up)."""
    out = bytearray()
    for p in pixels:
        if p >= 0xC0:
            out.append(0xC1)
        out.append(p)
    return out


def plain_picture(out, width, height, seed):
    rng = random.Random(seed)
    header = bytearray(128)
    header[0], header[1], header[2], header[3] = 10, 5, 1, 8
    header[8:10] = (width - 1).to_bytes(2, "little")
    header[10:12] = (height - 1).to_bytes(2, "little")
    header[65] = 1
    header[66:68] = width.to_bytes(2, "little")
    data = bytearray(header)
    for _ in range(height):
        data += encode_line([255 if rng.random() < 0.2 else rng.randrange(255) for _ in range(width)])
    data.append(12)
    data += bytes(768)
    with open(out, "wb") as f:
        f.write(data)


def stretched_indices(width, height, seed):
    """The indices, row after row: stretches of one value whose lengths go through a shuffled deck of
    1 to 63 and LONG_STRETCHES, each transparent with chance 1 in 4. Row 1 alternates single opaque and
    transparent pixels for as many sprite runs as fit, the rest transparent; row 2 is one colour."""
    rng = random.Random(seed)
    deck = []
    rows = []
    for y in range(height):
        row = bytearray()
        if y == 1:
            for x in range(width):
                opaque = x % 2 == 0 and x < 2 * MAX_ROW_RUNS
                row.append(rng.randrange(TRANSPARENT) if opaque else TRANSPARENT)
        elif y == 2:
            row = bytearray([200]) * width
        while len(row) < width:
            if not deck:
                deck = list(range(1, PCX_LONGEST_RUN + 1)) + list(LONG_STRETCHES)
                rng.shuffle(deck)
            length = min(deck.pop(), width - len(row))
            if rng.random() < 0.25:
                value = TRANSPARENT
            else:
                value = rng.randrange(TRANSPARENT)
            row += bytes([value]) * length
        rows.append(bytes(row[:width]))
    return b"".join(rows)


def written_picture(out, width, height, seed, writer):
    from PIL import Image

    indices = stretched_indices(width, height, seed)
    # 256 distinct colours, so that every writer keeps index i for colour i.
    palette = [(c, 255 - c, (c * 7) % 256) for c in range(256)]
    flat = bytes(v for colour in palette for v in colour)
    image = Image.frombytes("P", (width, height), indices)
    image.putpalette(flat)
    with tempfile.TemporaryDirectory() as work:
        if writer == "pillow":
            image.save(out, format="PCX")
        elif writer == "magick":
            png = os.path.join(work, "picture.png")
            image.save(png)
            subprocess.run(["convert", png, "-type", "Palette", f"PCX:{out}"], check=True)
        elif writer == "netpbm":
            ppm = os.path.join(work, "picture.ppm")
            palette_ppm = os.path.join(work, "palette.ppm")
            with open(ppm, "wb") as f:
                f.write(b"P6\n%d %d\n255\n" % (width, height))
                f.write(image.convert("RGB").tobytes())
            with open(palette_ppm, "wb") as f:
                f.write(b"P6\n256 1\n255\n" + flat)
            with open(out, "wb") as f:
                subprocess.run(["ppmtopcx", "-8bit", f"-palette={palette_ppm}", ppm], stdout=f,
                               stderr=subprocess.DEVNULL, check=True)
        else:
            sys.exit(f"make_picture.py: no writer {writer!r} (pillow, magick or netpbm)")
    with open(out, "rb") as f:
        header = f.read(128)
    if header[3] != 8 or header[65] != 1:
        sys.exit(f"make_picture.py: {writer} made no 8-bit, one-plane picture")
    if Image.open(out).tobytes() != indices:
        sys.exit(f"make_picture.py: {writer}'s picture does not decode to the indices given")


def main():
    out, width, height, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    if len(sys.argv) > 5:
        written_picture(out, width, height, seed, sys.argv[5])
    else:
        plain_picture(out, width, height, seed)


main()
