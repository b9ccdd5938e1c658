#!/usr/bin/python3
"""skipsprite data over hostile pictures, in bounded memory: frames that claim 4096 x 4096 pixels are
refused from their headers within 64 MB of address space, a 4096 x 4096 JPEG background is fitted within
twice its RGBA size and 64 MB more, a progressive JPEG of 20,000 scans is refused for its scans, and JPEGs
cut short are refused like the other formats. Nothing is written for a refusal.

usage: bounded_test.py SKIPSPRITE

With SANITIZED=ON in the environment the address-space limits are left off (the sanitizers reserve far
more address space than they use); every message and status is still checked.
"""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PROGRAM = None
PICTURES = None
MB = 1024 * 1024
FRAMES = [f"frame_{k}.png" for k in range(10)]


def run_data(arguments, limit_bytes):
    """Runs skipsprite data into a new folder name under an address-space limit; (status, error lines, folder)."""
    folder = os.path.join(tempfile.mkdtemp(prefix="made-", dir=PICTURES), "made")
    limit = "" if os.environ.get("SANITIZED") == "ON" else f"ulimit -v {limit_bytes // 1024}; "
    # One thread for the palette's quantizer: each thread's stack is address space the limit would count.
    done = subprocess.run(["bash", "-c", limit + 'exec "$@"', "bash", PROGRAM, "data"] + arguments + [folder],
                          cwd=PICTURES, capture_output=True, text=True, env=dict(os.environ, OMP_NUM_THREADS="1"))
    return done.returncode, done.stderr.splitlines(), folder


class HostileFrames(unittest.TestCase):
    def test_frames_claiming_4096_by_4096_are_each_refused_from_their_headers(self):
        # A background that is not decoded either, since nothing will be written.
        for background, kind in [(["back_320.png"], "screen_{}.gif"), (["back_320.png"], "wide_{}.png"),
                                 (["--fit", "progressive_10.jpg"], "progressive_{}.jpg")]:
            with self.subTest(kind=kind):
                frames = [kind.format(k) for k in range(10)]
                status, lines, folder = run_data(background + frames, 64 * MB)
                self.assertEqual(status, 1)
                self.assertEqual(lines, [f"skipsprite: {frames[k]}: frame {k} is 4096 x 4096 pixels; a frame may be "
                                         "at most 255 x 255" for k in range(10)])
                self.assertFalse(os.path.exists(folder))

    def test_scan_bomb_as_a_frame_is_refused_from_its_header(self):
        status, lines, folder = run_data(["back_320.png", "bomb.jpg"] + FRAMES[1:], 64 * MB)
        self.assertEqual(status, 1)
        self.assertEqual(lines, ["skipsprite: bomb.jpg: frame 0 is 4096 x 4096 pixels; a frame may be at most 255 x 255"])
        self.assertFalse(os.path.exists(folder))


class HostileBackgrounds(unittest.TestCase):
    def test_large_jpeg_background_is_fitted_within_twice_its_size(self):
        status, lines, folder = run_data(["--fit", "back_4096.jpg"] + FRAMES, 2 * 64 * MB + 64 * MB)
        self.assertEqual(status, 0, lines)
        # The same data as without a limit.
        free_status, _, free_folder = run_data(["--fit", "back_4096.jpg"] + FRAMES, 1 << 40)
        self.assertEqual(free_status, 0)
        for name in ["sprite.bin", "back.bin", "palette.bin"]:
            with open(os.path.join(folder, name), "rb") as made, open(os.path.join(free_folder, name), "rb") as free:
                self.assertEqual(made.read(), free.read(), name)

    def test_refusals(self):
        cases = [
            ("a progressive JPEG of 20,000 scans", "bomb.jpg",
             "not a readable JPEG: more than 100 progressive scans, where a picture needs a dozen or so"),
            ("a JPEG cut in half and closed", "cut.jpg", "not a readable JPEG: cut short: the file ends before the picture does"),
            ("a JPEG header claiming more rows than its data", "tall.jpg",
             "not a readable JPEG: cut short: the file ends before the picture does"),
        ]
        for name, picture, reason in cases:
            with self.subTest(name):
                status, lines, folder = run_data(["--fit", picture] + FRAMES, 2 * 64 * MB + 64 * MB)
                self.assertEqual(status, 1)
                self.assertEqual(lines, [f"skipsprite: {picture}: {reason}"])
                self.assertFalse(os.path.exists(folder))


if __name__ == "__main__":
    PROGRAM = os.path.abspath(sys.argv.pop(1))
    PICTURES = tempfile.mkdtemp(prefix="hostile-")
    subprocess.run([sys.executable, os.path.join(HERE, "make_hostile_pictures.py"), PICTURES], check=True)
    try:
        unittest.main(verbosity=2)
    finally:
        subprocess.run(["rm", "-rf", PICTURES])
