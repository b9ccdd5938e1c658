#!/usr/bin/env python3
"""The README's dos/dosbox.conf with a real pointer: DOSBox in a window under a virtual X server runs
SPANDEMO.EXE, the pointer is moved over the window's left edge and a key is pressed; the screenshot the
demo writes at its end must show the grid moved left from the centre, where the mouse driver starts it
(no click or Ctrl+F10 first). The window is captured beside the screenshot for a person to look at.

Usage: dosbox_conf_test.py CONF BUILD_DOS DATA_DIR [CAPTURE.png]. Exits 77 (skipped) without the DOS
build, dosbox, Xvfb, xdotool or ImageMagick's import.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from PIL import Image

DATA_FILES = ("sprite.bin", "back.bin", "palette.bin")
# Columns the grid covers with the mouse at the driver's centre (320 of 640: column 160): its left cell
# starts at 160 - 125, so no sprite pixel lies left of it.
CENTRED_LEFT = 160 - 125


def conf_for(conf_path, drive):
    """The shipped configuration with C: on `drive` and the demo run from its autoexec."""
    with open(conf_path) as f:
        text = f.read()
    text, mounts = re.subn(r"(?m)^mount c .*$", f'mount c "{drive}"', text)
    if mounts != 1:
        raise SystemExit(f"{conf_path}: no 'mount c' line")
    return text + "set SPANDEMO_SCREENSHOT=SHOT.PCX\nSPANDEMO\nexit\n"


def leftmost_sprite_column(shot, background):
    """The first column where the screenshot differs from the background, or None."""
    pixels = shot.tobytes()
    for x in range(320):
        if any(pixels[y * 320 + x] != background[y * 320 + x] for y in range(200)):
            return x
    return None


def x_tool(display, *arguments):
    return subprocess.run(["xdotool", *arguments], env=dict(os.environ, DISPLAY=display), capture_output=True,
                          text=True, timeout=20, check=False)


def find_window(display, title, seconds=60):
    """The newest window whose title matches `title`, waiting for it; "" when there is none."""
    for _ in range(int(seconds * 10)):
        found = x_tool(display, "search", "--name", title).stdout.split()
        if found:
            return found[-1]
        time.sleep(0.1)
    return ""


def main():
    conf, build, data = sys.argv[1], sys.argv[2], sys.argv[3]
    capture = sys.argv[4] if len(sys.argv) > 4 else None
    tools = ("dosbox", "Xvfb", "xdotool", "import")
    if not os.path.exists(os.path.join(build, "SPANDEMO.EXE")) or any(shutil.which(t) is None for t in tools):
        print("no DOS build, dosbox, Xvfb, xdotool or import: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="dosbox-conf-")
    server = dosbox = None
    try:
        drive = os.path.join(work, "drive")
        os.makedirs(drive)
        shutil.copy(os.path.join(build, "SPANDEMO.EXE"), drive)
        for name in DATA_FILES:
            shutil.copy(os.path.join(data, name), os.path.join(drive, name.upper()))
        with open(os.path.join(work, "dosbox.conf"), "w") as f:
            f.write(conf_for(conf, drive))

        read_end, write_end = os.pipe()
        server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten",
                                   "tcp", "-noreset"], pass_fds=(write_end,), stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as f:
            display = ":" + f.readline().strip()
        # The server names its display before it takes clients: wait until one gets in (-noreset: the
        # server does not start anew when that client leaves, which would shut DOSBox out for a moment).
        for _ in range(300):
            if x_tool(display, "getmouselocation").returncode == 0:
                break
            time.sleep(0.1)
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        with open(os.path.join(work, "dosbox.log"), "wb") as log:
            dosbox = subprocess.Popen(["dosbox", "-conf", os.path.join(work, "dosbox.conf"), "-noconsole"], cwd=work,
                                      env=env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)
        # DOSBox names the program it runs in its title; SDL may make the window anew when the demo changes
        # the mode, so it is looked for again once the demo has had time to start.
        if not find_window(display, "SPANDEMO"):
            with open(os.path.join(work, "dosbox.log"), "rb") as f:
                log = f.read().decode("latin-1")
            print(f"FAIL DOSBox showed no window running SPANDEMO; its log ends: {log[-500:]!r}")
            return 1
        time.sleep(3)
        window = find_window(display, "SPANDEMO")
        # The pointer goes to the window's left edge, in steps as a hand moves it.
        for x in (300, 200, 100, 20, 2):
            x_tool(display, "mousemove", "--window", window, str(x), "200")
            time.sleep(0.3)
        time.sleep(1)
        if capture:
            subprocess.run(["import", "-display", display, "-window", window, capture], timeout=20, check=False)
        x_tool(display, "key", "--window", window, "space")
        try:
            dosbox.wait(timeout=60)
        except subprocess.TimeoutExpired:
            print("FAIL DOSBox did not end after the key")
            return 1
        shot_path = os.path.join(drive, "SHOT.PCX")
        if not os.path.exists(shot_path):
            print("FAIL the demo wrote no screenshot: it did not end on the key")
            return 1
        with open(os.path.join(data, "back.bin"), "rb") as f:
            background = f.read()
        left = leftmost_sprite_column(Image.open(shot_path), background)
        print(f"the grid's leftmost sprite column: {left} (centred: {CENTRED_LEFT} or more)")
        if left is None or left >= CENTRED_LEFT:
            print("FAIL the pointer did not move the grid")
            return 1
        return 0
    finally:
        for process in (dosbox, server):
            if process is not None and process.poll() is None:
                process.kill()
                process.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
