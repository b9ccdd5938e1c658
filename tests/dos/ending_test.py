#!/usr/bin/env python3
"""A DOS program that ends while it writes an output, by Ctrl-C, a CPU fault or abort: the old file is
kept, no temporary file is left, the status is the one each way out gives, and the extended memory the
program held is given back (a last run takes more than one run's share could leave). Skipped (77)
without the DOS build or dosbox."""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402

ENDINGS = [("break", 130), ("fault", 3), ("abort", 3)]  # the argument, the status
OLD = b"the old output\r\n"


def main():
    program = os.path.join(sys.argv[1], "ENDING.EXE")
    if not os.path.exists(program) or not dosbox.available():
        print("no DOS build (scripts/dos.sh) or no dosbox: skipped")
        return 77
    folder = tempfile.mkdtemp(prefix="dos-ending-")
    keep = tempfile.mkdtemp(prefix="dos-ending-run-")
    failures = []
    try:
        shutil.copy(program, folder)
        with open(os.path.join(folder, "OUT.BIN"), "wb") as f:
            f.write(OLD)
        commands = [dosbox.Command("ENDING.EXE " + name) for name, _ in ENDINGS]
        commands += [dosbox.Command("ENDING.EXE " + name) for name, _ in ENDINGS]  # twice: 48 MB in all
        commands.append(dosbox.Command("ENDING.EXE memory"))
        results = dosbox.run(folder, commands, keep=keep)
        for (name, status), result in zip(ENDINGS * 2, results):
            if result.status != status:
                failures.append(f"{name}: status {result.status}, not {status} ({result.stdout!r} {result.stderr!r})")
        if results[-1].status != 0:
            failures.append(f"the last run found no 12 MB: {results[-1].stdout!r}")
        with open(dosbox.drive_file(keep, "OUT.BIN"), "rb") as f:
            if f.read() != OLD:
                failures.append("OUT.BIN changed")
        drive = os.path.dirname(dosbox.drive_file(keep, "OUT.BIN"))
        left = [n for n in os.listdir(drive) if n.upper().endswith(".TMP")]
        if left:
            failures.append(f"temporary files left: {left}")
    finally:
        shutil.rmtree(folder)
        shutil.rmtree(keep)
    for f in failures:
        print("FAILED", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
