#!/usr/bin/env python3
"""Writes a 256-colour PCX picture of WIDTH x HEIGHT pixels whose colours follow SEED, with transparent
(255) holes, for tests that need a picture of a given size. Usage: make_picture.py OUT WIDTH HEIGHT SEED"""
import random
import sys


def encode_line(pixels):
    """One PCX line, every pixel written alone (a marker byte before those of 192 and up)."""
    out = bytearray()
    for p in pixels:
        if p >= 0xC0:
            out.append(0xC1)
        out.append(p)
    return out


def main():
    out, width, height, seed = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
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


main()
