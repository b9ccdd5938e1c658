#!/usr/bin/python3
"""Renders previews of the demo's data folder with Pillow, for looking at the art by hand.

preview_demo_data.py DATA_FOLDER OUT_FOLDER [FRAME] [MOUSE_X,MOUSE_Y]

Writes OUT_FOLDER/screen.png (the background with the 5x5 grid of one frame, as the demo
composes it, mouse in the driver's 640x200 range) and OUT_FOLDER/strip.png (all ten frames
side by side over the background), both scaled up. Frames come from sprite.bin when it is
there (walked at the frame offsets of DATA_FOLDER/frame_table.json, which the build writes from
the program's own table), otherwise from frame0.pcx to frame9.pcx.
"""
import json
import os
import sys

from PIL import Image


def read_frame_table(folder):
    """The sheet's size and frame offsets from the build's frame_table.json."""
    with open(os.path.join(folder, "frame_table.json")) as f:
        table = json.load(f)
    return table["sheet_size"], table["frame_offsets"]


def read_palette(folder):
    raw = open(os.path.join(folder, "palette.bin"), "rb").read()[:768]
    return [((v & 63) << 2) | ((v & 63) >> 4) for v in raw]


def walk_sprite(sheet, start, end):
    """Returns the opaque pixels of the sprite in sheet[start:end] as {(x, y): index}."""
    pos = start
    rows = sheet[pos]
    pos += 2
    pixels = {}
    for y in range(rows):
        runs = sheet[pos]
        pos += 1
        x = 0
        for _ in range(runs):
            skip, length = sheet[pos], sheet[pos + 2]
            pos += 4
            x += skip
            for i in range(length):
                pixels[(x + i, y)] = sheet[pos + i]
            pos += length
            x += length
    assert pos == end, f"sprite at {start} ends at {pos}, its slot at {end}"
    return pixels


def read_frames(folder):
    sheet_path = os.path.join(folder, "sprite.bin")
    frames = []
    if os.path.exists(sheet_path):
        sheet = open(sheet_path, "rb").read()
        sheet_size, offsets = read_frame_table(folder)
        ends = offsets[1:] + [sheet_size]
        for start, end in zip(offsets, ends):
            frames.append(walk_sprite(sheet, start, end))
        return frames, "sprite.bin"
    for k in range(10):
        image = Image.open(os.path.join(folder, f"frame{k}.pcx"))
        w, h = image.size
        data = image.tobytes()
        frames.append({(x, y): data[y * w + x] for y in range(h) for x in range(w) if data[y * w + x] != 255})
    return frames, "frame*.pcx"


def compose(background, frame, mouse_x, mouse_y):
    screen = bytearray(background)
    for gy in range(5):
        for gx in range(5):
            cx = mouse_x + 50 * gx - 125
            cy = mouse_y + 50 * gy - 125
            for (x, y), v in frame.items():
                sx, sy = cx + x, cy + y
                if 0 <= sx < 320 and 0 <= sy < 200:
                    screen[sy * 320 + sx] = v
    return bytes(screen)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    folder, out = sys.argv[1], sys.argv[2]
    frame_number = int(sys.argv[3]) if len(sys.argv) > 3 else 0
    mouse = sys.argv[4] if len(sys.argv) > 4 else "320,100"
    mx, my = (int(v) for v in mouse.split(","))
    os.makedirs(out, exist_ok=True)
    palette = read_palette(folder)
    background = open(os.path.join(folder, "back.bin"), "rb").read()[:64000]
    frames, source = read_frames(folder)

    screen = Image.frombytes("P", (320, 200), compose(background, frames[frame_number], mx // 2, my))
    screen.putpalette(palette)
    screen.convert("RGB").resize((960, 600), Image.NEAREST).save(os.path.join(out, "screen.png"))

    cell = 50
    count = len(frames)
    strip = Image.frombytes("P", (cell * count, cell), bytes(
        background[y * 320 + x % 320] for y in range(cell) for x in range(cell * count)))
    strip_pixels = strip.load()
    for k, frame in enumerate(frames):
        for (x, y), v in frame.items():
            if x + 1 < cell and y + 1 < cell:
                strip_pixels[k * cell + x + 1, y + 1] = v
    strip.putpalette(palette)
    strip.convert("RGB").resize((cell * count * 4, cell * 4), Image.NEAREST).save(os.path.join(out, "strip.png"))
    print(f"frames from {source}; wrote {out}/screen.png and {out}/strip.png")


if __name__ == "__main__":
    main()
