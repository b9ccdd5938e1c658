#!/usr/bin/env python3
"""SKIPCONV.EXE in DOSBox against the Linux skipconv: over the converter's fixtures, the same sprites
byte for byte, the same statuses, standard output and warnings; its refusals (usage, a missing picture,
a folder for a picture or an output, an output in a missing folder) the same; a 2048 x 2048 picture
converts in extended memory at DOSBox's default memory, and one beyond it is refused as having no
memory. Skipped (77) without the DOS build or dosbox.
Usage: skipconv_test.py BUILD_DOS NATIVE_SKIPCONV FIXTURES MAKE_PICTURE"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402

PICTURE_ENDINGS = (".pcx", ".bmp", ".gif", ".jpg", ".png")


def native(skipconv, folder, arguments):
    """The Linux program run in folder: (status, stdout, stderr)."""
    run = subprocess.run([skipconv] + arguments, cwd=folder, capture_output=True, check=False)
    return run.returncode, run.stdout.decode("latin-1"), run.stderr.decode("latin-1")


def main():
    build, fixtures, make_picture = sys.argv[1], sys.argv[3], sys.argv[4]
    skipconv = os.path.abspath(sys.argv[2])
    program = os.path.join(build, "SKIPCONV.EXE")
    if not os.path.exists(program) or not dosbox.available():
        print("no DOS build (scripts/dos.sh) or no dosbox: skipped")
        return 77
    work = tempfile.mkdtemp(prefix="dos-skipconv-")
    try:
        drive = os.path.join(work, "in")
        linux = os.path.join(work, "linux")
        os.makedirs(drive)
        shutil.copy(program, drive)
        # Every fixture under a short name of its own, in both folders.
        pictures = []
        for sub in ("", "warnings"):
            for name in sorted(os.listdir(os.path.join(fixtures, sub))):
                if name.lower().endswith(PICTURE_ENDINGS):
                    short = f"P{len(pictures):02d}.PCX"
                    shutil.copy(os.path.join(fixtures, sub, name), os.path.join(drive, short))
                    pictures.append((name, short))
        subprocess.run([sys.executable, make_picture, os.path.join(drive, "BIG.PCX"), "2048", "2048", "7"], check=True)
        os.makedirs(os.path.join(drive, "FOLDER"))
        # Cases: the arguments, and the outputs to compare afterwards.
        cases = [([short, short.replace(".PCX", ".SPR")], [short.replace(".PCX", ".SPR")]) for _, short in pictures]
        cases += [
            ([], []),
            (["P00.PCX"], []),
            (["NOPE.PCX", "X.SPR"], []),
            (["FOLDER", "X.SPR"], []),
            (["P00.PCX", "FOLDER"], []),
            (["P00.PCX", "NOWHERE/X.SPR"], []),
            (["BIG.PCX", "BIG.SPR"], ["BIG.SPR"]),
        ]
        shutil.copytree(drive, linux)
        keep = os.path.join(work, "dos")
        results = dosbox.run(drive, [dosbox.Command(" ".join(["SKIPCONV"] + arguments).replace("/", "\\"))
                                     for arguments, _ in cases], time_limit=600, keep=keep)
        failures = 0
        for (arguments, outputs), result in zip(cases, results):
            expected = native(skipconv, linux, arguments)
            # The names as DOS was given them.
            expected_err = expected[2].replace("NOWHERE/X.SPR", "NOWHERE\\X.SPR")
            got = (result.status, result.stdout, result.stderr)
            if got != (expected[0], expected[1], expected_err):
                failures += 1
                print(f"FAIL {arguments}: DOS {got!r}\n  Linux {(expected[0], expected[1], expected_err)!r}")
            for output in outputs:
                # A refused picture leaves no output on either system.
                want = have = None
                if os.path.exists(os.path.join(linux, output)):
                    with open(os.path.join(linux, output), "rb") as f:
                        want = f.read()
                if os.path.exists(dosbox.drive_file(keep, output)):
                    with open(dosbox.drive_file(keep, output), "rb") as f:
                        have = f.read()
                if have != want:
                    failures += 1
                    print(f"FAIL {arguments}: {output} differs ({len(have or b'')} bytes on DOS, {len(want or b'')} on Linux)")
        # No temporary file is left behind by any run.
        left = [name for name in os.listdir(os.path.join(keep, "drive")) if name.upper().endswith(".TMP")]
        if left:
            failures += 1
            print(f"FAIL temporary files left: {left}")

        # Beyond the extended memory DOSBox has by default (16 MB), the program's own refusal.
        huge_folder = os.path.join(work, "huge")
        os.makedirs(huge_folder)
        shutil.copy(program, huge_folder)
        header = bytearray(128)
        header[0:4] = bytes([10, 5, 1, 8])
        header[8:10] = (4095).to_bytes(2, "little")
        header[10:12] = (4095).to_bytes(2, "little")
        header[65] = 1
        header[66:68] = (4096).to_bytes(2, "little")
        with open(os.path.join(huge_folder, "HUGE.PCX"), "wb") as f:
            f.write(bytes(header))
        huge = dosbox.run(huge_folder, [dosbox.Command("SKIPCONV HUGE.PCX HUGE.SPR")])[0]
        want = "skipconv: HUGE.PCX: not enough memory for 4096 x 4096 pixels\n"
        if huge.status != 1 or "File error." not in huge.stdout or huge.stderr != want:
            failures += 1
            print(f"FAIL a picture beyond memory: {huge!r}")
        print(f"{len(cases) + 1} runs, {failures} failures")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
