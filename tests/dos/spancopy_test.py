#!/usr/bin/env python3
"""One of the compositor's test programs for the bare 386 in DOSBox, on the emulated 386 and on DOSBox's
own choice of processor: SPANCOPY.EXE copies spans of every length and offset of a line into a line with
guard bytes and compares; SPANLIST.EXE rebuilds random span lists with the 386 form and the portable
form and compares. Each must end with status 0 and print one line that matches EXPECTED (a regular
expression). Skipped (77) without the DOS build or dosbox.
Usage: spancopy_test.py BUILD_DOS PROGRAM EXPECTED"""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402


def main():
    build, name, expected = sys.argv[1], sys.argv[2], sys.argv[3]
    program = os.path.join(build, name)
    if not os.path.exists(program) or not dosbox.available():
        print("no DOS build (scripts/dos.sh) or no dosbox: skipped")
        return 77
    folder = tempfile.mkdtemp(prefix="dos-compositor-")
    try:
        shutil.copy(program, folder)
        runs = {cputype: dosbox.run(folder, [dosbox.Command(name)], cycles="max",
                                    settings={"cpu": {"cputype": cputype}})[0]
                for cputype in ("auto", "386")}
    finally:
        shutil.rmtree(folder)
    failures = [f"cputype={cputype}: status {r.status}, output {r.stdout!r} {r.stderr!r}"
                for cputype, r in runs.items() if r.status != 0 or not re.fullmatch(expected, r.stdout.rstrip("\n"))]
    for cputype, r in runs.items():
        print(f"cputype={cputype}: {r.stdout.strip()}")
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
