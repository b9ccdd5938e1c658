#!/usr/bin/env python3
"""SPANDEMO.EXE in DOSBox against the native demo's headless host: the PCX screenshot of each scripted
run (passes, mouse) has the pixels and the palette of the headless PNG screenshot for the same settings;
the data refusals and a setting that does not parse end with the native statuses and messages.

Usage: spandemo_test.py NATIVE_SPANDEMO DATA_DIR BUILD_DOS. Exits 77 (skipped) when BUILD_DOS holds no
SPANDEMO.EXE (or KEYSTUFF.EXE, which puts keystrokes in the BIOS buffer) or dosbox is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402

from PIL import Image  # noqa: E402

DATA_FILES = ("sprite.bin", "back.bin", "palette.bin")
ESC_CODE = 0x011B  # scan code 1, character 27

# (passes, SPANDEMO_MOUSE or None): first the live keyboard (passes None), Esc already waiting in the
# BIOS buffer, which ends the demo at its first key check as no passes do headless (the Esc stays there,
# and the scripted runs after it do not see it); then no pass, one, and runs whose mouse moves in turn over the corners and
# the middle of the driver's range, longer than one cycle of the sprite's frames. Without SPANDEMO_MOUSE
# the DOS demo asks the mouse driver, which DOSBox starts at the centre: the headless host's default.
SCREENSHOT_CASES = [
    (None, None),
    (0, None),
    (1, None),
    (3, "0,0"),
    (7, "639,199 100,50 320,100"),
    (23, "10,10 600,190 333,77"),
]

# Settings that do not parse: each ends with status 2 and the native line.
BAD_SETTINGS = [
    {"SPANDEMO_PASSES": "ten"},
    {"SPANDEMO_MOUSE": "640,0"},
    {"SPANDEMO_RATE": "0"},
]


def native_run(spandemo, folder, environment):
    env = {k: v for k, v in os.environ.items() if not k.startswith("SPANDEMO_")}
    env.update(environment, SPANDEMO_HOST="headless")
    done = subprocess.run([spandemo], cwd=folder, env=env, capture_output=True, timeout=60, check=False)
    return done.returncode, done.stderr.decode("latin-1")


def dos_folder(root, name, data_dir, exe):
    """A drive holding the program and the data in DOS's names."""
    folder = os.path.join(root, name)
    os.makedirs(folder)
    shutil.copy(exe, os.path.join(folder, "SPANDEMO.EXE"))
    shutil.copy(os.path.join(os.path.dirname(exe), "KEYSTUFF.EXE"), os.path.join(folder, "KEYSTUFF.EXE"))
    for file in DATA_FILES:
        shutil.copy(os.path.join(data_dir, file), os.path.join(folder, file.upper()))
    return folder


def native_folder(root, name, data_dir):
    folder = os.path.join(root, name)
    os.makedirs(folder)
    for file in DATA_FILES:
        shutil.copy(os.path.join(data_dir, file), os.path.join(folder, file))
    return folder


def check_pcx_layout(path):
    """Version 5, run-length encoded, 8 bits in one plane, 320 x 200, the palette after a 12."""
    with open(path, "rb") as f:
        data = f.read()
    header = data[:128]
    problems = []
    if header[0] != 10 or header[1] != 5 or header[2] != 1 or header[3] != 8 or header[65] != 1:
        problems.append(f"header {header[:4].hex()} planes {header[65]}")
    width = int.from_bytes(header[8:10], "little") - int.from_bytes(header[4:6], "little") + 1
    height = int.from_bytes(header[10:12], "little") - int.from_bytes(header[6:8], "little") + 1
    if (width, height) != (320, 200):
        problems.append(f"size {width} x {height}")
    if len(data) < 128 + 769 or data[-769] != 12:
        problems.append("no palette after a 12")
    return problems


def picture(path):
    image = Image.open(path)
    image.load()
    return image.mode, image.size, image.tobytes(), image.getpalette()[:768]


def main():
    spandemo, data_dir, build_dos = (os.path.abspath(arg) for arg in sys.argv[1:4])
    exe = os.path.join(build_dos, "SPANDEMO.EXE")
    keystuff = os.path.join(build_dos, "KEYSTUFF.EXE")
    if not os.path.exists(exe) or not os.path.exists(keystuff) or not dosbox.available():
        print("skipped: no build-dos/SPANDEMO.EXE or no dosbox")
        return 77
    failures = []
    root = tempfile.mkdtemp(prefix="spandemo-dos-")
    try:
        # The screenshot cases, all in one DOSBox.
        drive = dos_folder(root, "shots", data_dir, exe)
        commands = []
        for index, (passes, mouse) in enumerate(SCREENSHOT_CASES):
            environment = {"SPANDEMO_SCREENSHOT": f"SHOT{index}.PCX"}
            if passes is None:
                commands.append(dosbox.Command(f"KEYSTUFF.EXE {ESC_CODE:04X}"))
            else:
                environment["SPANDEMO_PASSES"] = str(passes)
            if mouse is not None:
                environment["SPANDEMO_MOUSE"] = mouse
            commands.append(dosbox.Command("SPANDEMO.EXE", environment))
        keep = os.path.join(root, "shots-run")
        results = [result for command, result in zip(commands, dosbox.run(drive, commands, keep=keep))
                   if command.line == "SPANDEMO.EXE"]
        native = native_folder(root, "native", data_dir)
        for index, ((passes, mouse), result) in enumerate(zip(SCREENSHOT_CASES, results)):
            case = f"passes {passes if passes is not None else 'from the keyboard'}, mouse {mouse}"
            environment = {"SPANDEMO_PASSES": str(passes or 0), "SPANDEMO_SCREENSHOT": f"shot{index}.png"}
            if mouse is not None:
                environment["SPANDEMO_MOUSE"] = mouse
            status, stderr = native_run(spandemo, native, environment)
            if (result.status, result.stderr) != (status, stderr):
                failures.append(f"{case}: DOS status {result.status} {result.stderr!r}, native {status} {stderr!r}")
                continue
            pcx = dosbox.drive_file(keep, f"SHOT{index}.PCX")
            if not os.path.exists(pcx):
                failures.append(f"{case}: no screenshot")
                continue
            failures += [f"{case}: {problem}" for problem in check_pcx_layout(pcx)]
            dos_mode, dos_size, dos_pixels, dos_palette = picture(pcx)
            png_mode, png_size, png_pixels, png_palette = picture(os.path.join(native, f"shot{index}.png"))
            if (dos_mode, dos_size) != (png_mode, png_size):
                failures.append(f"{case}: PCX {dos_mode} {dos_size}, PNG {png_mode} {png_size}")
            elif dos_pixels != png_pixels:
                differ = sum(1 for a, b in zip(dos_pixels, png_pixels) if a != b)
                failures.append(f"{case}: {differ} pixels differ")
            if dos_palette != png_palette:
                failures.append(f"{case}: the palettes differ")

        # Refusals: a missing sprite sheet, a short palette and settings that do not parse, each on a
        # drive of its own beside the same native run.
        refusals = []
        missing = dos_folder(root, "missing", data_dir, exe)
        os.remove(os.path.join(missing, "SPRITE.BIN"))
        native_missing = native_folder(root, "native-missing", data_dir)
        os.remove(os.path.join(native_missing, "sprite.bin"))
        refusals.append(("a missing SPRITE.BIN", missing, native_missing, {"SPANDEMO_PASSES": "1"}))
        short = dos_folder(root, "short", data_dir, exe)
        native_short = native_folder(root, "native-short", data_dir)
        for folder, name in ((short, "PALETTE.BIN"), (native_short, "palette.bin")):
            with open(os.path.join(folder, name), "r+b") as f:
                f.truncate(767)
        refusals.append(("a short PALETTE.BIN", short, native_short, {"SPANDEMO_PASSES": "1"}))
        for settings in BAD_SETTINGS:
            refusals.append((f"{settings}", drive, native, settings))
        for case, folder, native_data, settings in refusals:
            [result] = dosbox.run(folder, [dosbox.Command("SPANDEMO.EXE", settings)])
            status, stderr = native_run(spandemo, native_data, settings)
            expected_status = 2 if folder is drive else 1
            if status != expected_status:
                failures.append(f"{case}: native status {status}, expected {expected_status}")
            if (result.status, result.stderr) != (status, stderr):
                failures.append(f"{case}: DOS status {result.status} {result.stderr!r}, native {status} {stderr!r}")
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print(failure)
    print(f"{len(SCREENSHOT_CASES)} screenshot cases, {2 + len(BAD_SETTINGS)} refusals: "
          f"{'FAILED' if failures else 'all as the native demo'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
