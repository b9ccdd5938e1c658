#!/usr/bin/python3
"""Writes pictures that attack the artist's path into FOLDER: small files that claim huge sizes, a
progressive JPEG whose scans repeat thousands of times, JPEGs cut short, and a large real background
with ten small frames to go with it. Made at test time so that nothing large is committed.

usage: make_hostile_pictures.py FOLDER [--bomb-scans N]

Files (K from 0 to 9 for the ten-frame sets):
  screen_K.gif     35 bytes: a 1 x 1 image on a 4096 x 4096 logical screen
  wide_K.png       an indexed 4096 x 4096 PNG of one colour (about 16 KB)
  progressive_K.jpg, progressive_10.jpg
                   progressive 4096 x 4096 JPEGs of smooth colour (about 200 KB)
  bomb.jpg         a 4096 x 4096 progressive JPEG with one scan repeated (20,000 times by default)
  cut.jpg          a 200 x 160 JPEG cut in half and closed with an end marker
  tall.jpg         a 64 x 64 JPEG whose header claims 4000 x 4000
  back_4096.jpg    a 4096 x 4096 baseline JPEG background
  frame_K.png      ten 32 x 32 RGBA frames
  back_320.png     a 320 x 200 background
"""
import io
import os
import struct
import sys

from PIL import Image


def gif_on_large_screen(index):
    # Header, a 4096 x 4096 logical screen with a 2-colour table, one 1 x 1 image, the trailer.
    screen = b"GIF89a" + struct.pack("<HHBBB", 4096, 4096, 0x80, 0, 0) + bytes([index, 0, 0, 255, 255, 255])
    image = b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00"
    return screen + image + b"\x3b"


def jpeg_bytes(image, **options):
    out = io.BytesIO()
    image.save(out, "JPEG", **options)
    return out.getvalue()


def segments(data):
    """The JPEG's markers in order: (offset, end) of each, a scan's end taken past its entropy data."""
    found = []
    at = 2
    while at < len(data):
        marker = data[at + 1]
        if marker == 0xD9:
            found.append((at, at + 2, marker))
            break
        length = struct.unpack(">H", data[at + 2:at + 4])[0]
        end = at + 2 + length
        if marker == 0xDA:
            while not (data[end] == 0xFF and data[end + 1] != 0 and not 0xD0 <= data[end + 1] <= 0xD7):
                end += 1
        found.append((at, end, marker))
        at = end
    return found


def scan_bomb(repeats):
    """A progressive JPEG whose smallest scan of its first component (the one with the most blocks, with the
    table before it) is repeated `repeats` times."""
    image = Image.new("RGB", (4096, 4096), (90, 140, 200))
    data = jpeg_bytes(image, progressive=True, quality=75)
    marks = segments(data)
    scans = [i for i, m in enumerate(marks) if m[2] == 0xDA and data[m[0] + 4] == 1 and data[m[0] + 5] == 1]
    smallest = min(scans, key=lambda i: marks[i][1] - marks[i][0])
    start = marks[smallest - 1][0] if marks[smallest - 1][2] == 0xC4 else marks[smallest][0]
    piece = data[start:marks[smallest][1]]
    eoi = marks[-1][0]
    return data[:eoi] + piece * repeats + data[eoi:]


def cut_in_half():
    image = Image.new("RGB", (200, 160))
    image.putdata([((x * 7) % 256, (y * 5) % 256, (x * y) % 256) for y in range(160) for x in range(200)])
    data = jpeg_bytes(image, quality=90)
    return data[:len(data) // 2] + b"\xff\xd9"


def claims_more_rows():
    image = Image.new("RGB", (64, 64))
    image.putdata([((x * 4) % 256, (y * 4) % 256, 128) for y in range(64) for x in range(64)])
    data = bytearray(jpeg_bytes(image, quality=90))
    for at, _, marker in segments(bytes(data)):
        if marker == 0xC0:
            data[at + 5:at + 9] = struct.pack(">HH", 4000, 4000)
    return bytes(data)


def smooth(size, shift):
    image = Image.linear_gradient("L").resize((size, size))
    other = image.rotate(90 + shift)
    return Image.merge("RGB", (image, other, Image.new("L", (size, size), 60 + shift)))


def frame(k):
    image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    for y in range(32):
        for x in range(32):
            if (x - 16) ** 2 + (y - 16) ** 2 < (8 + k // 2) ** 2:
                image.putpixel((x, y), (20 * k, 255 - 20 * k, (x * 6) % 256, 255))
    return image


def main():
    folder = sys.argv[1]
    repeats = int(sys.argv[sys.argv.index("--bomb-scans") + 1]) if "--bomb-scans" in sys.argv else 20000
    os.makedirs(folder, exist_ok=True)

    def put(name, data):
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)

    wide = Image.new("P", (4096, 4096), 3)
    wide.putpalette([i % 256 for i in range(768)])
    for k in range(10):
        put(f"screen_{k}.gif", gif_on_large_screen(k))
        wide.save(os.path.join(folder, f"wide_{k}.png"), optimize=False)
        frame(k).save(os.path.join(folder, f"frame_{k}.png"))
    for k in range(11):
        put(f"progressive_{k}.jpg", jpeg_bytes(smooth(4096, k), progressive=True, quality=60))
    put("bomb.jpg", scan_bomb(repeats))
    put("cut.jpg", cut_in_half())
    put("tall.jpg", claims_more_rows())
    put("back_4096.jpg", jpeg_bytes(smooth(4096, 0), quality=85))
    smooth(320, 0).resize((320, 200)).save(os.path.join(folder, "back_320.png"))


if __name__ == "__main__":
    main()
