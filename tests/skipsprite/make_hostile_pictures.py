#!/usr/bin/python3
"""Writes the hostile pictures of skipsprite data's bounds into FOLDER (see tests/common/hostile_pictures.py):
small files that claim huge sizes, a progressive JPEG whose last scan repeats 20,000 times, JPEGs cut short,
and a large real background with ten small frames to go with it. Made at test time so that nothing large
is committed.

usage: make_hostile_pictures.py FOLDER

Files (K from 0 to 9 for the ten-frame sets):
  screen_K.gif       a 1 x 1 image on a 4096 x 4096 logical screen
  wide_K.png         a flat 4096 x 4096 PNG (a few KB)
  progressive_K.jpg, progressive_10.jpg
                     progressive 4096 x 4096 JPEGs of smooth colour
  bomb.jpg           a 4096 x 4096 progressive JPEG with its last scan repeated 20,000 times
  cut.jpg            a 200 x 160 JPEG cut in half and closed with an end marker
  tall.jpg           a 64 x 64 JPEG whose header claims 4000 x 4000
  back_4096.jpg      a 4096 x 4096 progressive JPEG background with grain
  back_320.png       a 320 x 200 background
  frame_K.png        ten 32 x 32 RGBA frames
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import hostile_pictures  # noqa: E402
from PIL import Image  # noqa: E402


def frame(k):
    image = Image.new("RGBA", (32, 32), (0, 0, 0, 0))
    for y in range(32):
        for x in range(32):
            if (x - 16) ** 2 + (y - 16) ** 2 < (8 + k // 2) ** 2:
                image.putpixel((x, y), (20 * k, 255 - 20 * k, (x * 6) % 256, 255))
    return image


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    path = lambda name: os.path.join(folder, name)
    for k in range(10):
        hostile_pictures.claiming_gif(path(f"screen_{k}.gif"), colour=k)
        hostile_pictures.flat_png(path(f"wide_{k}.png"), 4096, 4096)
        frame(k).save(path(f"frame_{k}.png"))
    for k in range(11):
        hostile_pictures.progressive_jpeg(path(f"progressive_{k}.jpg"), 4096, 4096, quality=60 + k)
    hostile_pictures.scan_bomb(path("bomb.jpg"), 4096, 20000)
    hostile_pictures.jpeg_cut_in_half(path("cut.jpg"))
    hostile_pictures.jpeg_claiming_rows(path("tall.jpg"))
    hostile_pictures.progressive_jpeg(path("back_4096.jpg"), 4096, 4096, noise=40)
    gradient = Image.linear_gradient("L").resize((320, 200))
    Image.merge("RGB", (gradient, gradient.rotate(90), Image.new("L", (320, 200), 60))).save(path("back_320.png"))


if __name__ == "__main__":
    main()
