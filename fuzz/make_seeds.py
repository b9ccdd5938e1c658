#!/usr/bin/python3
"""Writes the fuzz targets' seed corpora into fuzz/corpus/: small hand-made pictures, sheets and
insertion sequences, plus copies of a few test pictures and the demo's sheet from a built data folder;
for the artist's pictures, small real PNG, GIF, JPEG and PCX files of every kind the reader takes, made
by Pillow (and by hand where Pillow writes no such file: interlaced and 16-bit PNG).
Usage: fuzz/make_seeds.py BUILD_DATA_FOLDER   (e.g. build/data, made by the demo_data target; the sheet's
frame table is read from its frame_table.json, which the build writes from the program's own table)"""
import io
import json
import os
import shutil
import struct
import sys
import zlib

from PIL import Image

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
    with open(os.path.join(data_folder, table["data_files"][0]["name"]), "rb") as f:  # the sheet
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


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


# Adam7's passes: (first column, first row, column step, row step).
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png_by_hand(width, height, depth, colour_type, channels, pixel, interlaced):
    """A PNG whose pixel(x, y) gives the channel values, each packed big-endian in `depth` bits (8 or 16),
    its rows unfiltered, Adam7-interlaced when asked."""
    def row(xs, y):
        out = bytearray([0])
        for x in xs:
            for value in pixel(x, y):
                out += struct.pack(">H", value) if depth == 16 else bytes([value])
        return bytes(out)
    raw = b""
    if interlaced:
        for x0, y0, dx, dy in ADAM7:
            xs = list(range(x0, width, dx))
            if xs:
                raw += b"".join(row(xs, y) for y in range(y0, height, dy))
    else:
        raw = b"".join(row(range(width), y) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) + png_chunk(b"IDAT", zlib.compress(raw, 9)) +
            png_chunk(b"IEND", b""))


def scene(width, height):
    """A small RGB picture with flat areas, edges and gradients: what art gives a decoder to work on."""
    image = Image.new("RGB", (width, height))
    image.putdata([((x * 255) // max(width - 1, 1), (y * 255) // max(height - 1, 1),
                    200 if (x // 4 + y // 4) % 2 else 30) for y in range(height) for x in range(width)])
    return image


def saved(image, kind, **options):
    out = io.BytesIO()
    image.save(out, kind, **options)
    return out.getvalue()


def rgba_seeds(folder):
    rgb = scene(24, 16)
    see_through = rgb.convert("RGBA")
    see_through.putdata([(r, g, b, 0 if (x - 12) ** 2 + (y - 8) ** 2 > 50 else 255)
                         for (r, g, b, _), (x, y) in zip(see_through.getdata(),
                                                        ((x, y) for y in range(16) for x in range(24)))])
    indexed = rgb.quantize(16)
    # PNG: indexed at 8 and 4 bits with transparent entries, grey, grey and alpha, RGB, RGBA, 16 bits a
    # channel, and Adam7-interlaced.
    write(folder, "pillow_p8_trns_24x16.png", saved(rgb.quantize(200), "PNG", transparency=bytes([0, 60, 255, 10])))
    write(folder, "pillow_p4_24x16.png", saved(indexed, "PNG", bits=4, transparency=3))
    write(folder, "pillow_p1_24x16.png", saved(rgb.convert("1").convert("P"), "PNG", bits=1))
    write(folder, "pillow_grey_24x16.png", saved(rgb.convert("L"), "PNG"))
    write(folder, "pillow_grey_alpha_24x16.png", saved(see_through.convert("LA"), "PNG"))
    write(folder, "pillow_rgb_24x16.png", saved(rgb, "PNG"))
    write(folder, "pillow_rgba_24x16.png", saved(see_through, "PNG"))
    write(folder, "pillow_grey16_24x16.png", saved(rgb.convert("L").convert("I").point(lambda v: v * 257).convert("I;16"), "PNG"))
    write(folder, "rgba16_9x7.png", png_by_hand(9, 7, 16, 6, 4, lambda x, y: (x * 7000, y * 9000, 65535 - x * y * 900, 40000), False))
    write(folder, "interlaced_rgb_13x11.png", png_by_hand(13, 11, 8, 2, 3, lambda x, y: (x * 19, y * 23, (x ^ y) * 15), True))
    write(folder, "interlaced_grey16_10x9.png", png_by_hand(10, 9, 16, 0, 1, lambda x, y: ((x * 9 + y) * 700,), True))
    # GIF: interlaced (Pillow interlaces a GIF 16 rows tall or more), a transparent colour, two frames.
    write(folder, "pillow_interlaced_24x20.gif", saved(scene(24, 20).quantize(64), "GIF"))
    write(folder, "pillow_trns_24x16.gif", saved(indexed, "GIF", transparency=3))
    second = rgb.transpose(Image.Transpose.FLIP_LEFT_RIGHT).quantize(16)
    write(folder, "pillow_two_frames_24x16.gif", saved(indexed, "GIF", save_all=True, append_images=[second], duration=50))
    # JPEG: baseline, progressive, grey, and 4:4:4 with Huffman tables made for the picture.
    write(folder, "pillow_baseline_24x16.jpg", saved(rgb, "JPEG", quality=80))
    write(folder, "pillow_progressive_24x16.jpg", saved(rgb, "JPEG", quality=80, progressive=True))
    write(folder, "pillow_grey_24x16.jpg", saved(rgb.convert("L"), "JPEG", quality=80))
    write(folder, "pillow_444_optimized_24x16.jpg", saved(rgb, "JPEG", quality=90, subsampling=0, optimize=True))
    # PCX: 256 colours, grey, and a 24-bit one the reader refuses with advice.
    write(folder, "pillow_p8_24x16.pcx", saved(rgb.quantize(200), "PCX"))
    write(folder, "pillow_grey_24x16.pcx", saved(rgb.convert("L"), "PCX"))
    write(folder, "pillow_rgb_24x16.pcx", saved(rgb, "PCX"))
    # The skipsprite tests' own pictures of these kinds, and a BMP, refused with the command that converts it.
    fixtures = os.path.join(ROOT, "tests", "skipsprite", "fixtures", "rgba")
    for name in ["pillow_grey_16x8.jpg", "pillow_interlaced_20x18.gif", "pillow_p8_11x5.pcx", "pillow_rgb_24x16.jpg",
                 "pillow_rgb_6x4.bmp", "pillow_rgb_6x4.pcx", "pillow_trns3_9x4.gif", "pillow_two_frames_8x6.gif"]:
        shutil.copy(os.path.join(fixtures, name), os.path.join(folder, name))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    corpus = os.path.join(HERE, "corpus")
    shutil.rmtree(corpus, ignore_errors=True)
    pcx_seeds(os.path.join(corpus, "pcx_sprite"), sys.argv[1])
    sheet_seeds(os.path.join(corpus, "sprite_sheet"), sys.argv[1])
    span_seeds(os.path.join(corpus, "span_buffer"))
    rgba_seeds(os.path.join(corpus, "rgba_picture"))


main()
