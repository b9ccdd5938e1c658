#!/usr/bin/python3
"""Ten game-like frames of 49 x 48 and a background, to measure `skipsprite data --shrink` on.

Usage: game_frames.py FOLDER
Writes FOLDER/back.png (320 x 200 RGB) and FOLDER/frame0.png ... frame9.png (49 x 48 RGBA): a walking
figure with dark outlines and shaded parts over a see-through ground, its limbs swinging from frame to
frame, a cape in some frames and a raised sword in others, and a soft shadow under its feet (alpha below
128, so see-through). The larger poses take more bytes as sprites than their slots hold.
"""
import math
import os
import sys

from PIL import Image, ImageDraw

W, H = 49, 48
OUTLINE = (28, 20, 36, 255)
SKIN = [(150, 96, 70, 255), (214, 150, 112, 255), (244, 196, 160, 255)]   # shade, base, light
TUNIC = [(40, 70, 130, 255), (62, 110, 190, 255), (120, 170, 230, 255)]
LEGS = [(70, 48, 30, 255), (110, 76, 46, 255), (150, 110, 70, 255)]
CAPE = [(110, 20, 30, 255), (170, 36, 48, 255), (214, 80, 84, 255)]
STEEL = [(120, 126, 140, 255), (190, 196, 210, 255), (245, 248, 255, 255)]


def shaded_ellipse(d, box, colours):
    """An outlined ellipse with a shadow side and a highlight, as pixel art shades a ball."""
    x0, y0, x1, y1 = box
    d.ellipse(box, fill=OUTLINE)
    d.ellipse((x0 + 1, y0 + 1, x1 - 1, y1 - 1), fill=colours[0])
    d.ellipse((x0 + 1, y0 + 1, x1 - 2, y1 - 2), fill=colours[1])
    d.ellipse((x0 + 2, y0 + 2, x0 + (x1 - x0) // 2, y0 + (y1 - y0) // 2), fill=colours[2])


def limb(d, start, end, width, colours):
    """An outlined limb from start to end, lit along one edge."""
    d.line((start, end), fill=OUTLINE, width=width + 2)
    d.line((start, end), fill=colours[1], width=width)
    d.line(((start[0] - 1, start[1]), (end[0] - 1, end[1])), fill=colours[2], width=1)


def swing(origin, length, angle):
    return (origin[0] + length * math.sin(angle), origin[1] + length * math.cos(angle))


def frame(k):
    picture = Image.new("RGBA", (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(picture)
    phase = 2 * math.pi * k / 10
    bob = round(math.sin(2 * phase))
    # A soft shadow on the ground: drawn, but see-through in the demo.
    d.ellipse((10, 42, 38, 47), fill=(0, 0, 0, 90))
    if k in (2, 3, 4, 7):  # a cape behind the figure, blown wider in some frames
        spread = 8 + 3 * (k % 3)
        d.polygon([(20, 14 + bob), (29, 14 + bob), (30 + spread, 38), (18 - spread, 38)], fill=OUTLINE)
        d.polygon([(21, 15 + bob), (28, 15 + bob), (29 + spread, 37), (19 - spread, 37)], fill=CAPE[1])
        d.polygon([(21, 15 + bob), (24, 15 + bob), (21 - spread // 2, 37), (19 - spread, 37)], fill=CAPE[2])
        d.line(((26, 16 + bob), (28 + spread, 36)), fill=CAPE[0])
    hip = (24, 30 + bob)
    for side in (-1, 1):  # legs swing opposite ways
        foot = swing(hip, 13, 0.55 * side * math.sin(phase))
        limb(d, (hip[0] + 3 * side, hip[1]), foot, 4, LEGS)
        d.rectangle((foot[0] - 3, foot[1] - 1, foot[0] + 3, foot[1] + 1), fill=OUTLINE)
    # The torso: outlined, shaded on its right, a belt.
    d.rounded_rectangle((15, 13 + bob, 33, 32 + bob), radius=4, fill=OUTLINE)
    d.rounded_rectangle((16, 14 + bob, 32, 31 + bob), radius=3, fill=TUNIC[0])
    d.rounded_rectangle((16, 14 + bob, 29, 30 + bob), radius=3, fill=TUNIC[1])
    d.line(((18, 16 + bob), (18, 27 + bob)), fill=TUNIC[2])
    d.line(((16, 27 + bob), (32, 27 + bob)), fill=LEGS[0], width=2)
    shoulder = (24, 17 + bob)
    for side in (-1, 1):
        angle = 0.8 * -side * math.sin(phase)
        hand = swing((shoulder[0] + 9 * side, shoulder[1]), 12, angle + 0.2 * side)
        limb(d, (shoulder[0] + 9 * side, shoulder[1]), hand, 3, SKIN)
        if side == 1 and k in (5, 6, 8):  # a sword raised in the fighting frames
            tip = (hand[0] + 10, hand[1] - 14 - 2 * (k % 2))
            d.line((hand, tip), fill=OUTLINE, width=4)
            d.line((hand, tip), fill=STEEL[1], width=2)
            d.line(((hand[0] - 3, hand[1] + 2), (hand[0] + 4, hand[1] - 2)), fill=OUTLINE, width=2)
    shaded_ellipse(d, (15, 0 + bob, 33, 16 + bob), SKIN)
    d.pieslice((14, -1 + bob, 34, 12 + bob), 180, 360, fill=LEGS[0])  # hair
    d.point([(26, 8 + bob), (30, 8 + bob)], fill=OUTLINE)  # eyes
    return picture


def background():
    back = Image.new("RGB", (320, 200))
    pixels = back.load()
    for y in range(200):
        for x in range(320):
            sky = y < 120
            pixels[x, y] = (90 + y // 3, 140 + y // 4, 220 - y // 2) if sky else (60 + (x * 7 + y * 3) % 24,
                                                                                 120 + (x ^ y) % 20, 50)
    return back


if __name__ == "__main__":
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    background().save(f"{folder}/back.png")
    for k in range(10):
        frame(k).save(f"{folder}/frame{k}.png")
