#!/usr/bin/env python3
"""The DOS presentation's span copy in DOSBox: SPANCOPY.EXE copies spans of every length and offset of a
line into a line with guard bytes and compares; it must say how many it copied and end with status 0, on
the emulated 386 as on DOSBox's own choice of processor. Skipped (77) without the DOS build or dosbox."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402

CASES = 320 * 321 // 2  # every length 1 to 320 at every offset that keeps it within the line


def main():
    program = os.path.join(sys.argv[1], "SPANCOPY.EXE")
    if not os.path.exists(program) or not dosbox.available():
        print("no DOS build (scripts/dos.sh) or no dosbox: skipped")
        return 77
    folder = tempfile.mkdtemp(prefix="dos-spancopy-")
    try:
        shutil.copy(program, folder)
        runs = {cputype: dosbox.run(folder, [dosbox.Command("SPANCOPY.EXE")], cycles="max",
                                    settings={"cpu": {"cputype": cputype}})[0]
                for cputype in ("auto", "386")}
    finally:
        shutil.rmtree(folder)
    failures = [f"cputype={cputype}: status {r.status}, output {r.stdout!r} {r.stderr!r}"
                for cputype, r in runs.items() if (r.status, r.stdout) != (0, f"spans copied: {CASES}\n")]
    for line in failures:
        print(line)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
