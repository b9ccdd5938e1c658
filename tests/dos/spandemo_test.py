#!/usr/bin/env python3
"""SPANDEMO.EXE in DOSBox against the native demo's headless host: the PCX screenshot of each scripted
run (passes, mouse, pace) has the pixels and the palette of the headless PNG screenshot for the same
settings; the data refusals and a setting that does not parse end with the native statuses and messages.
On DOS alone: a pace outside 1 to 70 (the display's refreshes a second) is refused, and so is a machine
without a VGA (EGA, CGA, Hercules), before the display or any file is touched, while a plain VGA runs as
the native demo.

Usage: spandemo_test.py NATIVE_SPANDEMO DATA_DIR BUILD_DOS. Exits 77 (skipped) when BUILD_DOS holds no
SPANDEMO.EXE (or KEYSTUFF.EXE, which puts keystrokes in the BIOS buffer, or TICKS.EXE, which prints the
video mode) or dosbox is missing.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
import dosbox  # noqa: E402
from spandemo_cases import BAD_SETTINGS, SCRIPTED_CASES, case_name, case_settings, native_run  # noqa: E402

from PIL import Image  # noqa: E402

DATA_FILES = ("sprite.bin", "back.bin", "palette.bin")
ESC_CODE = 0x011B  # scan code 1, character 27
HELPERS = ("KEYSTUFF.EXE", "TICKS.EXE")

# The shared scripted cases (their paced ones paced on DOS by the vertical retrace), after a run on the
# live keyboard (passes None) with Esc already waiting in the BIOS buffer, which ends the demo at its first
# key check as no passes do headless (the Esc stays there, and the scripted runs after it do not see it).
# SPANDEMO_PASSES chooses the scripted host on DOS, whose mouse without SPANDEMO_MOUSE is the headless
# host's default.
SCREENSHOT_CASES = [(None, None, None)] + SCRIPTED_CASES

# Paces refused on DOS with status 2 and this line, which gives DOS's range, and no screenshot: (rate, the
# native status). The native hosts refuse 0 too, and keep the paces above the DOS display's 70 refreshes.
DOS_RATE_LINE = ('spandemo: SPANDEMO_RATE: "{}" is not a number of passes per second from 1 to 70, or "max": '
                 'on DOS the display refreshes 70 times a second\n')
DOS_REFUSED_RATES = [("0", 2), ("71", 0), ("1000", 0)]

# The DOS kinds named: (SPANDEMO_HOST, the settings, the native headless settings of the same picture).
# dos takes the keyboard (Esc already waiting: no pass) and the driver whatever the script says.
NAMED_KINDS = [
    ("dos", {"SPANDEMO_PASSES": "7", "SPANDEMO_MOUSE": "0,0"}, {"SPANDEMO_PASSES": "0"}),
    ("dos-script", {"SPANDEMO_PASSES": "7", "SPANDEMO_MOUSE": "639,199 100,50"},
     {"SPANDEMO_PASSES": "7", "SPANDEMO_MOUSE": "639,199 100,50"}),
]
# Kinds refused on DOS with status 2 and this line, as the native hosts refuse theirs.
DOS_HOST_LINE = 'spandemo: SPANDEMO_HOST: "{}" is not a host; use "dos" or "dos-script"\n'
DOS_REFUSED_HOSTS = ["headless", "window", "DOS"]

# DOSBox machines without a VGA: the demo refuses them with this line and status 3, the start-up's
# refusal of a machine it cannot run on, leaving the display in its text mode and writing no file.
NO_VGA_MACHINES = ["ega", "cga", "hercules"]
NO_VGA_LINE = "spandemo: needs a VGA\n"
# A VGA without the SVGA of DOSBox's default machine, and the scripted case it runs as the native demo.
PLAIN_VGA_MACHINE = "vgaonly"
PLAIN_VGA_CASE = (7, "639,199 100,50 320,100", None)


def dos_folder(root, name, data_dir, exe):
    """A drive holding the program and the data in DOS's names."""
    folder = os.path.join(root, name)
    os.makedirs(folder)
    shutil.copy(exe, os.path.join(folder, "SPANDEMO.EXE"))
    for helper in HELPERS:
        shutil.copy(os.path.join(os.path.dirname(exe), helper), os.path.join(folder, helper))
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


def case_environment(passes, mouse, rate, screenshot):
    return case_settings((passes or 0, mouse, rate), screenshot)


def compare_screenshots(case, pcx, png):
    """What differs between the DOS run's PCX screenshot and the native run's PNG of the same case."""
    if not os.path.exists(pcx):
        return [f"{case}: no screenshot"]
    failures = [f"{case}: {problem}" for problem in check_pcx_layout(pcx)]
    dos_mode, dos_size, dos_pixels, dos_palette = picture(pcx)
    png_mode, png_size, png_pixels, png_palette = picture(png)
    if (dos_mode, dos_size) != (png_mode, png_size):
        failures.append(f"{case}: PCX {dos_mode} {dos_size}, PNG {png_mode} {png_size}")
    elif dos_pixels != png_pixels:
        differ = sum(1 for a, b in zip(dos_pixels, png_pixels) if a != b)
        failures.append(f"{case}: {differ} pixels differ")
    if dos_palette != png_palette:
        failures.append(f"{case}: the palettes differ")
    return failures


def check_kinds(root, data_dir, exe, native, spandemo):
    """SPANDEMO_HOST names the DOS kind: each shows the native picture of the input it takes, and a name
    of no DOS kind is refused, all in one DOSBox."""
    drive = dos_folder(root, "kinds", data_dir, exe)
    commands = []
    for index, (kind, settings, _) in enumerate(NAMED_KINDS):
        if kind == "dos":
            commands.append(dosbox.Command(f"KEYSTUFF.EXE {ESC_CODE:04X}"))
        commands.append(dosbox.Command("SPANDEMO.EXE", {"SPANDEMO_HOST": kind, "SPANDEMO_SCREENSHOT": f"KIND{index}.PCX",
                                                        **settings}))
    commands += [dosbox.Command("SPANDEMO.EXE", {"SPANDEMO_HOST": kind, "SPANDEMO_PASSES": "1"})
                 for kind in DOS_REFUSED_HOSTS]
    keep = os.path.join(root, "kinds-run")
    results = [result for command, result in zip(commands, dosbox.run(drive, commands, keep=keep))
               if command.line == "SPANDEMO.EXE"]
    failures = []
    for index, ((kind, _, headless), result) in enumerate(zip(NAMED_KINDS, results)):
        status, stderr = native_run(spandemo, native, {**headless, "SPANDEMO_SCREENSHOT": f"kind{index}.png"})
        if (result.status, result.stderr) != (status, stderr):
            failures.append(f"SPANDEMO_HOST={kind}: DOS status {result.status} {result.stderr!r}, native {status} {stderr!r}")
            continue
        failures += compare_screenshots(f"SPANDEMO_HOST={kind}", dosbox.drive_file(keep, f"KIND{index}.PCX"),
                                        os.path.join(native, f"kind{index}.png"))
    for kind, result in zip(DOS_REFUSED_HOSTS, results[len(NAMED_KINDS):]):
        if (result.status, result.stderr) != (2, DOS_HOST_LINE.format(kind)):
            failures.append(f"SPANDEMO_HOST={kind!r}: DOS status {result.status} {result.stderr!r}")
    return failures


def check_machines(root, data_dir, exe, native, spandemo):
    """Each machine without a VGA refuses the demo before it touches the display or a file; the plain VGA
    runs it as the native demo. Each machine in a DOSBox of its own, TICKS.EXE before and after."""
    failures = []
    passes, mouse, rate = PLAIN_VGA_CASE
    for machine in NO_VGA_MACHINES + [PLAIN_VGA_MACHINE]:
        drive = dos_folder(root, f"machine-{machine}", data_dir, exe)
        before = set(os.listdir(drive))
        commands = [dosbox.Command("TICKS.EXE"),
                    dosbox.Command("SPANDEMO.EXE", case_environment(passes, mouse, rate, "SHOT.PCX")),
                    dosbox.Command("TICKS.EXE")]
        keep = os.path.join(root, f"machine-{machine}-run")
        first, result, last = dosbox.run(drive, commands, keep=keep, settings={"dosbox": {"machine": machine}})
        case = f"machine={machine}"
        # TICKS.EXE's video mode and cursor: a mode set between them would have homed the cursor.
        display_before, display_after = first.stdout.split()[2:], last.stdout.split()[2:]
        if machine == PLAIN_VGA_MACHINE:
            status, stderr = native_run(spandemo, native, case_environment(passes, mouse, rate, "vga.png"))
            if (result.status, result.stderr) != (status, stderr):
                failures.append(f"{case}: DOS status {result.status} {result.stderr!r}, native {status} {stderr!r}")
            else:
                failures += compare_screenshots(case, dosbox.drive_file(keep, "SHOT.PCX"),
                                                os.path.join(native, "vga.png"))
        else:
            if (result.status, result.stdout, result.stderr) != (3, "", NO_VGA_LINE):
                failures.append(f"{case}: status {result.status}, output {result.stdout!r}, {result.stderr!r}")
            # The batch's own files aside, the drive holds what it held.
            written = {name for name in os.listdir(os.path.join(keep, "drive"))
                       if not name.startswith(("OUT", "ERR", "STATUS"))} - before - {"RUN.BAT"}
            if written:
                failures.append(f"{case}: files written: {sorted(written)}")
            if display_after != display_before:
                failures.append(f"{case}: {' '.join(display_before)} before the demo, {' '.join(display_after)} after")
    return failures


def main():
    spandemo, data_dir, build_dos = (os.path.abspath(arg) for arg in sys.argv[1:4])
    exe = os.path.join(build_dos, "SPANDEMO.EXE")
    helpers = [os.path.join(build_dos, helper) for helper in HELPERS]
    if not os.path.exists(exe) or not all(map(os.path.exists, helpers)) or not dosbox.available():
        print("skipped: no build-dos/SPANDEMO.EXE or no dosbox")
        return 77
    failures = []
    root = tempfile.mkdtemp(prefix="spandemo-dos-")
    try:
        # The screenshot cases, all in one DOSBox.
        drive = dos_folder(root, "shots", data_dir, exe)
        commands = []
        for index, (passes, mouse, rate) in enumerate(SCREENSHOT_CASES):
            environment = case_environment(passes, mouse, rate, f"SHOT{index}.PCX")
            if passes is None:
                commands.append(dosbox.Command(f"KEYSTUFF.EXE {ESC_CODE:04X}"))
                del environment["SPANDEMO_PASSES"]
            commands.append(dosbox.Command("SPANDEMO.EXE", environment))
        keep = os.path.join(root, "shots-run")
        results = [result for command, result in zip(commands, dosbox.run(drive, commands, keep=keep))
                   if command.line == "SPANDEMO.EXE"]
        native = native_folder(root, "native", data_dir)
        for index, ((passes, mouse, rate), result) in enumerate(zip(SCREENSHOT_CASES, results)):
            case = case_name((passes, mouse, rate)) if passes is not None else "passes from the keyboard"
            status, stderr = native_run(spandemo, native, case_environment(passes, mouse, rate, f"shot{index}.png"))
            if (result.status, result.stderr) != (status, stderr):
                failures.append(f"{case}: DOS status {result.status} {result.stderr!r}, native {status} {stderr!r}")
                continue
            failures += compare_screenshots(case, dosbox.drive_file(keep, f"SHOT{index}.PCX"),
                                            os.path.join(native, f"shot{index}.png"))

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
            if folder is drive and native_run(spandemo, native_data, settings, host=None) != (status, stderr):
                failures.append(f"{case}: the native window host ends otherwise than headless")

        # Paces outside DOS's range: refused before the screenshot is created.
        commands = [dosbox.Command("SPANDEMO.EXE", case_environment(1, None, rate, f"RATE{rate}.PCX"))
                    for rate, _ in DOS_REFUSED_RATES]
        keep = os.path.join(root, "rates-run")
        for (rate, native_status), result in zip(DOS_REFUSED_RATES, dosbox.run(drive, commands, keep=keep)):
            status, _ = native_run(spandemo, native, case_environment(1, None, rate, f"rate{rate}.png"))
            if status != native_status:
                failures.append(f"SPANDEMO_RATE={rate}: native status {status}, expected {native_status}")
            if (result.status, result.stderr) != (2, DOS_RATE_LINE.format(rate)):
                failures.append(f"SPANDEMO_RATE={rate}: DOS status {result.status} {result.stderr!r}")
            if os.path.exists(dosbox.drive_file(keep, f"RATE{rate}.PCX")):
                failures.append(f"SPANDEMO_RATE={rate}: a screenshot was written")

        failures += check_kinds(root, data_dir, exe, native, spandemo)
        failures += check_machines(root, data_dir, exe, native, spandemo)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    for failure in failures:
        print(failure)
    print(f"{len(SCREENSHOT_CASES)} screenshot cases, {2 + len(BAD_SETTINGS)} refusals, "
          f"{len(NAMED_KINDS)} kinds named, {len(DOS_REFUSED_HOSTS)} kinds, {len(DOS_REFUSED_RATES)} paces and "
          f"{len(NO_VGA_MACHINES)} machines refused on DOS alone, "
          f"{PLAIN_VGA_MACHINE}: {'FAILED' if failures else 'all as expected'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
