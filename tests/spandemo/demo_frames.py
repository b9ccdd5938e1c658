"""The frames spandemo should show, painted pixel by pixel from its data files, for the window tests.

DemoData(folder, frame_table_json) reads sprite.bin, back.bin and palette.bin as the demo does;
painted(frame, mouse_x, mouse_y) gives the 64,000 colour indices of the background under the 5 x 5 grid
of that animation frame around the mouse (in screen pixels), and colours the palette widened to 8 bits.
"""
import json
import os


class DemoData:
    def __init__(self, folder, table_file):
        table = json.load(open(table_file))
        self.offsets = table["frame_offsets"]
        self.sheet = open(os.path.join(folder, "sprite.bin"), "rb").read()[:table["sheet_size"]]
        self.back = open(os.path.join(folder, "back.bin"), "rb").read()[:64000]
        raw = open(os.path.join(folder, "palette.bin"), "rb").read()[:768]
        widened = [((v & 63) << 2) | ((v & 63) >> 4) for v in raw]
        self.colours = [tuple(widened[3 * i:3 * i + 3]) for i in range(256)]

    def painted(self, frame, mouse_x, mouse_y):
        """The 320 x 200 colour indices: the background, then the 5 x 5 grid of `frame` at the mouse."""
        sheet = self.sheet
        picture = bytearray(self.back)
        for gy in range(5):
            for gx in range(5):
                x0, y0 = mouse_x + 50 * gx - 125, mouse_y + 50 * gy - 125
                p = self.offsets[frame]
                rows = sheet[p] | sheet[p + 1] << 8
                p += 2
                for row in range(rows):
                    runs = sheet[p]
                    p += 1
                    column = 0
                    for _ in range(runs):
                        column += sheet[p] | sheet[p + 1] << 8
                        length = sheet[p + 2] | sheet[p + 3] << 8
                        p += 4
                        for i in range(length):
                            x, y, v = x0 + column + i, y0 + row, sheet[p + i]
                            if v != 255 and 0 <= x < 320 and 0 <= y < 200:
                                picture[y * 320 + x] = v
                        p += length
                        column += length
        return picture
