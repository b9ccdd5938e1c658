#!/usr/bin/python3
"""Peak memory and time of `skipsprite data` over hostile pictures (tests/skipsprite/make_hostile_pictures.py).

usage: hostile_bench.py SKIPSPRITE [FOLDER]

Each case runs the program once in a fresh process; the table gives its status, wall time, peak resident
memory (the kernel's ru_maxrss of that child) and the first line it wrote on standard error.
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MAKER = os.path.join(HERE, "..", "tests", "skipsprite", "make_hostile_pictures.py")

FRAMES = [f"frame_{k}.png" for k in range(10)]
CASES = [
    ("ten GIF frames on 4096 x 4096 screens", ["back_320.png"] + [f"screen_{k}.gif" for k in range(10)]),
    ("ten 4096 x 4096 PNG frames", ["back_320.png"] + [f"wide_{k}.png" for k in range(10)]),
    ("eleven 4096 x 4096 progressive JPEGs, --fit", ["--fit", "progressive_10.jpg"] +
     [f"progressive_{k}.jpg" for k in range(10)]),
    ("scan bomb as background, --fit", ["--fit", "bomb.jpg"] + FRAMES),
    ("scan bomb as a frame", ["back_320.png", "bomb.jpg"] + FRAMES[1:]),
    ("4096 x 4096 JPEG background, --fit", ["--fit", "back_4096.jpg"] + FRAMES),
    ("JPEG cut in half as background, --fit", ["--fit", "cut.jpg"] + FRAMES),
    ("JPEG claiming 4000 x 4000 as background, --fit", ["--fit", "tall.jpg"] + FRAMES),
]


def run(program, folder, arguments):
    out = tempfile.mkdtemp(prefix="made-", dir=folder)
    os.rmdir(out)
    start = time.monotonic()
    child = subprocess.Popen([program, "data"] + arguments + [out], cwd=folder, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE)
    errors = child.stderr.read().decode(errors="replace")
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.monotonic() - start
    child.stderr.close()
    return os.waitstatus_to_exitcode(status), seconds, usage.ru_maxrss / 1024, errors.split("\n")[0]


def main():
    program = os.path.abspath(sys.argv[1])
    folder = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="hostile-")
    if not os.path.exists(os.path.join(folder, "bomb.jpg")):
        subprocess.run([sys.executable, MAKER, folder], check=True)
    print("| case | status | seconds | peak MB | first line |")
    print("|---|---|---|---|---|")
    for name, arguments in CASES:
        status, seconds, peak, line = run(program, folder, arguments)
        print(f"| {name} | {status} | {seconds:.2f} | {peak:.0f} | {line[:110]} |", flush=True)


if __name__ == "__main__":
    main()
