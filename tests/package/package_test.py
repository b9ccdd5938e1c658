"""The Debian package that scripts/package.sh makes in build-package/: it holds the three programs, their
manual pages gzipped and as the build makes them, the demo's data and the licence; its Depends names the
libraries the programs link; unpacked with dpkg-deb -x into a temporary root, skipconv and skipsprite make
the demo's sprite sheet from the native build's frames, and spandemo, run elsewhere, names its data folder
in that root, found from its own place, and run there gives the native headless screenshot.
Skipped (77) when build-package/ holds no package.
Usage: package_test.py BUILD_PACKAGE SPANDEMO DEMO_DATA_DIR MAN_PAGE_FOLDER LICENSE VERSION
"""
import glob
import gzip
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from spandemo_cases import native_run, native_screenshot, case_settings  # noqa: E402

PACKAGE = "skipsprite"
PROGRAMS = ["skipconv", "spandemo", "skipsprite"]
DATA_FILES = ["sprite.bin", "back.bin", "palette.bin"]
FRAME_COUNT = 10
# The packages of the libraries the programs link, as Debian names them.
LIBRARIES = [r"libsdl2-2\.0-0", r"libpng16-16", r"libgif7", r"libjpeg62-turbo", r"libimagequant0"]
# A run of many passes whose mouse crosses the screen, so that the screenshot shows the data's every part.
CASE = (30, "10,10 600,190 320,100", None)

failures = []


def fail(message):
    failures.append(message)
    print(f"package_test: {message}", file=sys.stderr)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def run(command, cwd=None):
    done = subprocess.run(command, cwd=cwd, capture_output=True, timeout=60, check=False)
    return done.returncode, done.stdout.decode("latin-1"), done.stderr.decode("latin-1")


def check_contents(deb, man_folder, license_path, root):
    """Every file in its place: the listing, then the unpacked files against the build's own."""
    status, listing, err = run(["dpkg-deb", "--contents", deb])
    if status != 0:
        fail(f"dpkg-deb --contents gave status {status}: {err.strip()}")
        return
    held = {line.split()[-1] for line in listing.splitlines() if line.strip()}
    wanted = ([f"./usr/bin/{p}" for p in PROGRAMS] + [f"./usr/share/man/man1/{p}.1.gz" for p in PROGRAMS]
              + [f"./usr/share/spandemo/{name}" for name in DATA_FILES] + [f"./usr/share/doc/{PACKAGE}/copyright"])
    for path in wanted:
        if path not in held:
            fail(f"the package does not hold {path}")
    for program in PROGRAMS:
        path = os.path.join(root, "usr/bin", program)
        if os.path.exists(path) and not os.access(path, os.X_OK):
            fail(f"/usr/bin/{program} is not executable")
        page = os.path.join(root, "usr/share/man/man1", program + ".1.gz")
        if os.path.exists(page) and gzip.decompress(read(page)) != read(os.path.join(man_folder, program + ".1")):
            fail(f"{program}.1.gz is not the build's manual page, version and all")
    copyright_path = os.path.join(root, "usr/share/doc", PACKAGE, "copyright")
    if os.path.exists(copyright_path) and read(copyright_path) != read(license_path):
        fail("the package's copyright is not the project's LICENSE")


def check_depends(deb):
    status, depends, err = run(["dpkg-deb", "-f", deb, "Depends"])
    if status != 0:
        fail(f"dpkg-deb -f gave status {status}: {err.strip()}")
        return
    named = [entry.split()[0] for entry in depends.strip().split(", ") if entry]
    for library in LIBRARIES:
        if not any(re.fullmatch(library, name) for name in named):
            fail(f"Depends does not name {library.replace(chr(92), '')}: {depends.strip()!r}")


def check_tools(root, data, work, version):
    """skipconv converts the native build's frames and skipsprite lays them into the sheet, which must be
    the native sheet byte for byte."""
    status, out, err = run([os.path.join(root, "usr/bin/skipsprite"), "--version"])
    if (status, out) != (0, f"skipsprite {version}\n"):
        fail(f"skipsprite --version gave status {status}, {out!r}, {err!r}")
    folder = os.path.join(work, "frames")
    os.mkdir(folder)
    sprites = []
    for k in range(FRAME_COUNT):
        sprite = os.path.join(folder, f"frame{k}.spr")
        status, _, err = run([os.path.join(root, "usr/bin/skipconv"), os.path.join(data, f"frame{k}.pcx"), sprite])
        if status != 0:
            fail(f"skipconv frame{k}.pcx gave status {status}: {err.strip()}")
            return
        sprites.append(sprite)
    status, _, err = run([os.path.join(root, "usr/bin/skipsprite"), "sheet"] + sprites + ["sprite.bin"], cwd=folder)
    if status != 0:
        fail(f"skipsprite sheet gave status {status}: {err.strip()}")
    elif read(os.path.join(folder, "sprite.bin")) != read(os.path.join(data, "sprite.bin")):
        fail("the unpacked skipconv and skipsprite made another sprite.bin than the native build's")


def check_demo(root, spandemo, data, work):
    """spandemo from the unpacked root: elsewhere it names its data folder there; in it, the screenshot."""
    installed = os.path.join(root, "usr/share/spandemo")
    program = os.path.join(root, "usr/bin/spandemo")
    elsewhere = os.path.join(work, "elsewhere")
    os.mkdir(elsewhere)
    status, err = native_run(program, elsewhere, case_settings(CASE))
    want = (f"spandemo: sprite.bin: cannot open: No such file or directory (the installed data lies in "
            f"{installed}: run spandemo there)\n")
    if (status, err) != (1, want):
        fail(f"spandemo run elsewhere gave status {status} and {err!r}, not 1 and {want!r}")
    for name in DATA_FILES:
        if os.path.exists(os.path.join(installed, name)) and read(os.path.join(installed, name)) != read(
                os.path.join(data, name)):
            fail(f"the package's {name} is not the native build's")
    if not os.path.isdir(installed):
        return
    shot = os.path.join(elsewhere, "package.png")
    status, err = native_run(program, installed, case_settings(CASE, shot))
    if status != 0 or err:
        fail(f"spandemo run in its data folder gave status {status} and {err!r}")
        return
    native = native_screenshot(spandemo, data, case_settings(CASE), os.path.join(work, "native.png"))
    if read(shot) != read(native):
        fail("the packaged spandemo's screenshot differs from the native build's")


def main():
    build_package, spandemo, data, man_folder, license_path, version = sys.argv[1:7]
    debs = sorted(glob.glob(os.path.join(build_package, f"{PACKAGE}_*.deb")), key=os.path.getmtime)
    if not debs:
        print(f"package_test: no {PACKAGE}_*.deb in {build_package}: run scripts/package.sh", file=sys.stderr)
        return 77
    deb = debs[-1]
    with tempfile.TemporaryDirectory() as work:
        work = os.path.realpath(work)
        root = os.path.join(work, "root")
        status, _, err = run(["dpkg-deb", "-x", deb, root])
        if status != 0:
            fail(f"dpkg-deb -x gave status {status}: {err.strip()}")
            return 1
        check_contents(deb, man_folder, license_path, root)
        check_depends(deb)
        if all(os.path.exists(os.path.join(root, "usr/bin", p)) for p in PROGRAMS):
            check_tools(root, data, work, version)
            check_demo(root, spandemo, data, work)
    print(f"package_test: {os.path.basename(deb)}, {os.path.getsize(deb)} bytes: "
          f"{'failed' if failures else 'holds and runs'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
