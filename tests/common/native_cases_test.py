#!/usr/bin/env python3
"""The native demo over the scripted cases and the settings that do not parse that the DOS and web tests
compare with it: each case ends with status 0 and a 320 x 200 indexed screenshot that is the same when the
case runs again and, for a paced case, the same as unpaced (the picture depends on the settings alone);
each bad setting ends the headless host and the window host (given no display) with status 2 and the same
one line, leaving no screenshot or temporary file behind.

Usage: native_cases_test.py SPANDEMO DATA_DIR
"""
import os
import shutil
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from spandemo_cases import BAD_SETTINGS, SCRIPTED_CASES, case_name, case_settings, native_run  # noqa: E402

DATA_FILES = ("sprite.bin", "back.bin", "palette.bin")


def screenshot(spandemo, folder, case, name):
    """The screenshot's bytes, or the reason there is none."""
    status, stderr = native_run(spandemo, folder, case_settings(case, name))
    if status != 0:
        return None, f"status {status}, {stderr!r}"
    path = os.path.join(folder, name)
    picture = Image.open(path)
    if picture.mode != "P" or picture.size != (320, 200):
        return None, f"a {picture.mode} picture of {picture.size}"
    with open(path, "rb") as f:
        return f.read(), None


def main():
    spandemo, data = (os.path.abspath(arg) for arg in sys.argv[1:3])
    failures = []
    work = tempfile.mkdtemp(prefix="native-cases-")
    try:
        for file in DATA_FILES:
            shutil.copy(os.path.join(data, file), work)
        for index, case in enumerate(SCRIPTED_CASES):
            first, problem = screenshot(spandemo, work, case, f"shot{index}.png")
            if problem:
                failures.append(f"{case_name(case)}: {problem}")
                continue
            passes, mouse, rate = case
            again, problem = screenshot(spandemo, work, (passes, mouse, None), f"again{index}.png")
            if problem or again != first:
                failures.append(f"{case_name(case)}: unpaced, again: {problem or 'another picture'}")

        for settings in BAD_SETTINGS:
            folder = tempfile.mkdtemp(dir=work)
            for file in DATA_FILES:
                shutil.copy(os.path.join(data, file), folder)
            shot = dict(settings, SPANDEMO_SCREENSHOT="shot.png")
            headless = native_run(spandemo, folder, shot)
            window = native_run(spandemo, folder, shot, host=None)
            if headless[0] != 2 or len(headless[1].splitlines()) != 1:
                failures.append(f"{settings}: headless status {headless[0]}, {headless[1]!r}")
            if window != headless:
                failures.append(f"{settings}: the window host gave {window}, headless {headless}")
            left = sorted(set(os.listdir(folder)) - set(DATA_FILES))
            if left:
                failures.append(f"{settings}: files left behind: {left}")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(failure)
    print(f"{len(SCRIPTED_CASES)} scripted cases, {len(BAD_SETTINGS)} bad settings: "
          f"{'FAILED' if failures else 'all as expected'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
