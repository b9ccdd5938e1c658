#!/usr/bin/python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus/: small hand-made pictures, sheets and
insertion sequences, plus copies of a few test pictures and the demo's sheet from a built data folder.
Usage: fuzz/make_seeds.py BUILD_DATA_FOLDER   (e.g. build/data, made by the demo_data target; the sheet's
frame table is read from its frame_table.json, which the build writes from the program's own table)"""
import json
import os
import shutil
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def pcx(width, height, bytes_per_line, data, xmin=0, ymin=0):
    """A 128-byte one-plane 8-bit header for the given edges, then the data."""
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, 8])
    struct.pack_into("<HHHH", header, 4, xmin, ymin, (xmin + width - 1) & 0xFFFF, (ymin + height - 1) & 0xFFFF)
    header[65] = 1
    struct.pack_into("<H", header, 66, bytes_per_line)
    return bytes(header) + bytes(data)


def encode_lines(rows, bytes_per_line):
    """Run-length encodes each row, padded with 0 to bytes_per_line, runs capped at 63."""
    out = bytearray()
    for row in rows:
        line = list(row) + [0] * (bytes_per_line - len(row))
        i = 0
        while i < len(line):
            n = 1
            while i + n < len(line) and line[i + n] == line[i] and n < 63:
                n += 1
            if n > 1 or line[i] >= 0xC0:
                out += bytes([0xC0 | n, line[i]])
            else:
                out.append(line[i])
            i += n
    return bytes(out)


def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def pcx_seeds(folder, data_folder):
    write(folder, "empty", b"")
    write(folder, "odd-width-spare-byte", pcx(5, 2, 6, bytes.fromhex("C307C3FF010203040506")))
    write(folder, "run-past-line-end", pcx(4, 2, 4, bytes.fromhex("C60905060708")))
    write(folder, "zero-count-marker", pcx(4, 1, 4, bytes.fromhex("C03301020304")))
    write(folder, "cut-short", pcx(4, 3, 4, bytes.fromhex("0102")))
    write(folder, "no-pixels", pcx(0, 5, 2, b""))
    crowded = [[8 if x % 2 == 0 else 255 for x in range(257)]]
    write(folder, "crowded-row", pcx(257, 1, 258, encode_lines(crowded, 258)))
    full = [[x % 256 for x in range(256)] for _ in range(3)]
    write(folder, "all-colours", pcx(256, 3, 256, encode_lines(full, 256)))
    long_runs = [[(x // 70) * 40 + 3 for x in range(300)] for _ in range(2)]
    write(folder, "long-runs", pcx(300, 2, 300, encode_lines(long_runs, 300), xmin=100, ymin=7))
    fixtures = os.path.join(ROOT, "tests", "converter", "fixtures")
    for name in ["pillow_odd13x5.pcx", "netpbm_wide301x4.pcx", "magick_column1x6.pcx"]:
        shutil.copy(os.path.join(fixtures, name), os.path.join(folder, name))
    shutil.copy(os.path.join(data_folder, "frame0.pcx"), os.path.join(folder, "demo-frame0.pcx"))


def sprite(rows):
    """A sprite from rows given as lists of (skip, pixels) runs."""
    out = bytearray(struct.pack("<H", len(rows)))
    for runs in rows:
        out.append(len(runs))
        for skip, pixels in runs:
            out += struct.pack("<HH", skip, len(pixels)) + bytes(pixels)
    return bytes(out)


def sheet_seeds(folder, data_folder):
    with open(os.path.join(data_folder, "frame_table.json")) as f:
        table = json.load(f)
    with open(os.path.join(data_folder, "sprite.bin"), "rb") as f:
        demo = f.read()
    write(folder, "demo-sheet", demo)
    write(folder, "demo-sheet-with-positions", demo + struct.pack("<hhhhhh", 10, 10, -250, 180, 319, -254))
    small = bytearray(table["sheet_size"])
    frames = [
        sprite([[(2, [10, 11, 12])], [], [(0, [20]), (4, [21, 22])]]),
        sprite([]),
        sprite([[(0, list(range(255)))]]),
        sprite([[(255, [7])]] * 200),
        sprite([[(1, [k]) for k in range(60)]] * 4),
    ]
    for k, offset in enumerate(table["frame_offsets"]):
        frame = frames[k % len(frames)]
        small[offset:offset + len(frame)] = frame
    write(folder, "small-frames", bytes(small))


def span_seeds(folder):
    def records(spans):
        return b"".join(struct.pack("<hBhB", x, y + 28, length, source) for x, y, length, source in spans)
    write(folder, "split-in-three", records([(100, 5, 20, 1)]))
    write(folder, "cover-and-cut", records([(100, 5, 20, 1), (110, 5, 30, 2), (130, 5, 10, 3), (90, 5, 60, 4)]))
    write(folder, "edges", records([(-10, 0, 25, 1), (-24, 1, 25, 2), (-25, 2, 25, 3), (300, 3, 20, 4),
                                    (319, 4, 20, 5), (320, 5, 20, 6), (0, 199, 1, 7), (-10, 6, 400, 8),
                                    (100, 200, 5, 9), (100, -1, 5, 9), (100, 7, 0, 1), (100, 7, -5, 1),
                                    (-32768, 8, 32767, 10), (32767, 9, 32767, 11)]))
    write(folder, "crowded-line", records([(x, 9, 2, x % 256) for x in range(0, 320, 4)]))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    corpus = os.path.join(HERE, "corpus")
    shutil.rmtree(corpus, ignore_errors=True)
    pcx_seeds(os.path.join(corpus, "pcx_sprite"), sys.argv[1])
    sheet_seeds(os.path.join(corpus, "sprite_sheet"), sys.argv[1])
    span_seeds(os.path.join(corpus, "span_buffer"))


main()
