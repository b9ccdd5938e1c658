#!/usr/bin/env python3
"""SKIPCONV.EXE in DOSBox against the Linux skipconv: over the converter's fixtures and over pictures that
Pillow, ImageMagick and netpbm write at run time (sprites from 8 KB to 3 MB, the largest converted in
extended memory), the same sprites byte for byte, the same statuses, standard output and warnings (their
advice, on DOS, sent to Linux); its refusals (usage, a missing picture, a folder for a picture or an
output, an output in a missing folder, a row of too many runs) the same; names that DOS would shorten or
take a wildcard into refused, on DOS alone, with nothing written; the largest picture is refused for
memory without XMS, and one beyond DOSBox's default memory is refused as having no memory. Skipped (77)
without the DOS build or dosbox.
Usage: skipconv_test.py BUILD_DOS NATIVE_SKIPCONV FIXTURES MAKE_PICTURE"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402

PICTURE_ENDINGS = (".pcx", ".bmp", ".gif", ".jpg", ".png")
# Pictures saved by each independent PCX writer at run time: (writer, width, height, seed). Odd widths
# give lines a spare byte; the last, of 4 MB, fits only in extended memory.
WRITTEN_PICTURES = [(writer, width, height, seed)
                    for seed, writer in enumerate(("pillow", "magick", "netpbm"), start=11)
                    for width, height in ((100, 100), (320, 200), (641, 480), (1024, 1024), (2047, 2048))]
LARGEST = WRITTEN_PICTURES[-1]


BANNER = " [ Format Converter ] : PCX To Zero-Skippin'-Sprite\n"
# On DOS, which has neither skipsprite nor ImageMagick, the advice for a file of another format sends the
# user to Linux: the Linux line with this replacement.
DOS_ADVICE = ("PCX anyway; ", "PCX anyway; on Linux, ")
ADVISED_PROGRAMS = ("`skipsprite", "`convert")
NOT_DOS_NAME = ("not a DOS file name (each part: at most 8 letters, digits or !#$%&'()-@^_`{}~, then a dot and "
                "at most 3)")
# Names DOS would shorten, take a wildcard into or refuse, on either side: (arguments, the name refused,
# what failed). PICTUREF.PCX and LONGFOLD\ exist, so that a name cut short would find them.
DOS_NAME_CASES = [
    (["P.PCX", "LONGOUTPUTNAME.SPR"], "LONGOUTPUTNAME.SPR", "cannot create"),
    (["P.PCX", "X.SPRITE"], "X.SPRITE", "cannot create"),
    (["P.PCX", "*.SPR"], "*.SPR", "cannot create"),
    (["P.PCX", "X?.SPR"], "X?.SPR", "cannot create"),
    (["P.PCX", "A.B.SPR"], "A.B.SPR", "cannot create"),
    (["P.PCX", "LONGFOLDERNAME\\X.SPR"], "LONGFOLDERNAME\\X.SPR", "cannot create"),
    (["PICTUREFILE.PCX", "X.SPR"], "PICTUREFILE.PCX", "cannot open"),
    (["PICTUREF.PCXX", "X.SPR"], "PICTUREF.PCXX", "cannot open"),
    (["PICTURE*.PCX", "X.SPR"], "PICTURE*.PCX", "cannot open"),
    (["PICTURE?.PCX", "X.SPR"], "PICTURE?.PCX", "cannot open"),
    (["P.P.PCX", "X.SPR"], "P.P.PCX", "cannot open"),
    (["LONGFOLDERNAME\\P.PCX", "X.SPR"], "LONGFOLDERNAME\\P.PCX", "cannot open"),
]


def check_dos_names(work, program, picture):
    """The refusals of names DOS would change: status 1, "File error." and the line, no file written; and
    names with "." and ".." parts, which convert. The number of failures."""
    folder = os.path.join(work, "names")
    os.makedirs(os.path.join(folder, "LONGFOLD"))
    shutil.copy(program, folder)
    for name in ("P.PCX", "PICTUREF.PCX", os.path.join("LONGFOLD", "P.PCX")):
        shutil.copy(picture, os.path.join(folder, name))
    before = sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, fs in os.walk(folder) for f in fs)
    fitting = [".\\P.PCX", "LONGFOLD\\..\\OK.SPR"]
    keep = os.path.join(work, "names-run")
    lines = [" ".join(["SKIPCONV"] + arguments) for arguments, _, _ in DOS_NAME_CASES + [(fitting, None, None)]]
    results = dosbox.run(folder, [dosbox.Command(line) for line in lines], keep=keep)
    failures = 0
    for (arguments, name, failed), result in zip(DOS_NAME_CASES, results):
        # The refusal is the last line: the picture's warnings, if any, come before it.
        want = (1, BANNER + "File error.\n", [f"skipconv: {name}: {failed}: {NOT_DOS_NAME}"])
        if (result.status, result.stdout, result.stderr.splitlines()[-1:]) != want:
            failures += 1
            print(f"FAIL {arguments}: {result!r}\n  expected {want!r}")
    if results[-1].status != 0 or not os.path.exists(dosbox.drive_file(keep, "OK.SPR")):
        failures += 1
        print(f"FAIL {fitting}: {results[-1]!r}, OK.SPR written: {os.path.exists(dosbox.drive_file(keep, 'OK.SPR'))}")
    drive = os.path.join(keep, "drive")
    after = sorted(os.path.relpath(os.path.join(d, f), drive) for d, _, fs in os.walk(drive) for f in fs)
    batch = ("RUN.BAT", "OUT", "ERR", "STATUS")
    written = [name for name in after if name not in before and name != "OK.SPR" and not name.startswith(batch)]
    if written:
        failures += 1
        print(f"FAIL refused names left files: {written}")
    return failures


def written_name(writer, width):
    """The picture's 8.3 name: the writer's first two letters and the width."""
    return f"{writer[:2].upper()}{width}.PCX"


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
        for writer, width, height, seed in WRITTEN_PICTURES:
            subprocess.run([sys.executable, make_picture, os.path.join(drive, written_name(writer, width)),
                            str(width), str(height), str(seed), writer], check=True)
        # One pixel in five transparent over 1024 pixels: rows of more runs (182 in row 0) than fit.
        subprocess.run([sys.executable, make_picture, os.path.join(drive, "RUNS.PCX"), "1024", "3", "7"], check=True)
        os.makedirs(os.path.join(drive, "FOLDER"))
        # Cases: the arguments, the outputs to compare afterwards, and whether both must convert.
        cases = [([short, short.replace(".PCX", ".SPR")], [short.replace(".PCX", ".SPR")], False)
                 for _, short in pictures]
        cases += [([written_name(writer, width), written_name(writer, width).replace(".PCX", ".SPR")],
                   [written_name(writer, width).replace(".PCX", ".SPR")], True)
                  for writer, width, _, _ in WRITTEN_PICTURES]
        cases += [
            ([], [], False),
            (["P00.PCX"], [], False),
            (["NOPE.PCX", "X.SPR"], [], False),
            (["FOLDER", "X.SPR"], [], False),
            (["P00.PCX", "FOLDER"], [], False),
            (["P00.PCX", "NOWHERE/X.SPR"], [], False),
            (["RUNS.PCX", "RUNS.SPR"], ["RUNS.SPR"], False),
        ]
        shutil.copytree(drive, linux)
        keep = os.path.join(work, "dos")
        results = dosbox.run(drive, [dosbox.Command(" ".join(["SKIPCONV"] + arguments).replace("/", "\\"))
                                     for arguments, _, _ in cases], time_limit=600, keep=keep)
        failures = 0
        sizes = {}
        for (arguments, outputs, converts), result in zip(cases, results):
            expected = native(skipconv, linux, arguments)
            # The names as DOS was given them, and the advice as DOS words it.
            expected_err = expected[2].replace("NOWHERE/X.SPR", "NOWHERE\\X.SPR").replace(*DOS_ADVICE)
            got = (result.status, result.stdout, result.stderr)
            if got != (expected[0], expected[1], expected_err):
                failures += 1
                print(f"FAIL {arguments}: DOS {got!r}\n  from Linux {(expected[0], expected[1], expected_err)!r}")
            for line in result.stderr.splitlines():
                if any(program in line for program in ADVISED_PROGRAMS) and DOS_ADVICE[1] not in line:
                    failures += 1
                    print(f"FAIL {arguments}: advice for a program DOS has not: {line}")
            if converts and (result.status, expected[0]) != (0, 0):
                failures += 1
                print(f"FAIL {arguments}: status {result.status} on DOS, {expected[0]} on Linux, not 0 on both")
            for output in outputs:
                # A refused picture leaves no output on either system.
                want = have = None
                if os.path.exists(os.path.join(linux, output)):
                    with open(os.path.join(linux, output), "rb") as f:
                        want = f.read()
                if os.path.exists(dosbox.drive_file(keep, output)):
                    with open(dosbox.drive_file(keep, output), "rb") as f:
                        have = f.read()
                if converts and want is None:
                    failures += 1
                    print(f"FAIL {arguments}: no {output} on Linux")
                if have != want:
                    failures += 1
                    at = next((i for i, (a, b) in enumerate(zip(have or b"", want or b"")) if a != b), None)
                    print(f"FAIL {arguments}: {output} differs ({len(have or b'')} bytes on DOS, "
                          f"{len(want or b'')} on Linux, first at byte {at})")
                sizes[arguments[0]] = (len(want or b""), have == want)
        for writer, width, height, _ in WRITTEN_PICTURES:
            size, equal = sizes[written_name(writer, width)]
            print(f"{writer} {width} x {height}: {size} sprite bytes, {'equal' if equal else 'DIFFERENT'}")
        # No temporary file is left behind by any run.
        left = [name for name in os.listdir(os.path.join(keep, "drive")) if name.upper().endswith(".TMP")]
        if left:
            failures += 1
            print(f"FAIL temporary files left: {left}")

        # Without XMS the largest picture finds no room: the conversion above went through extended memory.
        writer, width, height, _ = LARGEST
        largest = written_name(writer, width)
        no_xms = dosbox.run(drive, [dosbox.Command(f"SKIPCONV {largest} X.SPR")], settings={"dos": {"xms": "false"}})[0]
        want = f"skipconv: {largest}: not enough memory for {width} x {height} pixels\n"
        if no_xms.status != 1 or "File error." not in no_xms.stdout or not no_xms.stderr.endswith(want):
            failures += 1
            print(f"FAIL the largest picture without XMS: {no_xms!r}")

        failures += check_dos_names(work, program, os.path.join(drive, "P00.PCX"))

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
        print(f"{len(cases) + len(DOS_NAME_CASES) + 4} runs, {failures} failures")
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
