#!/usr/bin/env python3
"""Runs DOS command lines in DOSBox, headless, over a copy of a folder, and gives back each command's
status, standard output and standard error (the runtime writes it to the file STDERR names).

As a module: run(folder, commands, cycles=CYCLES, time_limit=TIME_LIMIT, keep=None, settings=None) ->
[Result], one per Command(line, environment); the commands run in order in one DOSBox, on its normal
core, and each Result holds status, stdout and stderr (CR LF read as LF). keep= names a folder to hold
the copy (its drive/ is C:), for the files the commands wrote (drive_file); settings= puts DOSBox
settings over the defaults, {section: {name: value}}. DosboxError when DOSBox logs "Exit to error",
passes the time limit or a command leaves no status. available() tells whether dosbox is there.
As a program: dosbox.py FOLDER 'COMMAND LINE' [...] [--set NAME=VALUE] [--setting SECTION.NAME=VALUE]
[--keep FOLDER] prints the results.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field

CYCLES = 20000          # a 386-class machine
TIME_LIMIT = 120        # seconds of wall time for one DOSBox run


@dataclass
class Command:
    line: str
    environment: dict = field(default_factory=dict)


@dataclass
class Result:
    status: int
    stdout: str
    stderr: str


class DosboxError(Exception):
    pass


def available():
    return shutil.which("dosbox") is not None


def _conf(cycles, settings=None):
    """The configuration: DOSBox's settings by section, with `settings` ({section: {name: value}}) over
    them, then the autoexec that runs RUN.BAT on C:."""
    # A number is a fixed pace; "max" runs as fast as the host goes.
    cycles = f"fixed {cycles}" if str(cycles).isdigit() else cycles
    sections = {
        "sdl": {"fullscreen": "false", "output": "surface", "autolock": "false", "waitonerror": "false"},
        "render": {"frameskip": "0", "aspect": "false", "scaler": "none"},
        "cpu": {"core": "normal", "cputype": "auto", "cycles": cycles},
        "mixer": {"nosound": "true"},
        "speaker": {"pcspeaker": "false"},
        "midi": {"mpu401": "none"},
    }
    for section, values in (settings or {}).items():
        sections.setdefault(section, {}).update(values)
    lines = []
    for section, values in sections.items():
        lines.append(f"[{section}]")
        lines += [f"{name}={value}" for name, value in values.items()]
    lines += ["[autoexec]", 'mount c "{folder}"', "c:", "call RUN.BAT", "exit"]
    return "\n".join(lines) + "\n"


def _batch(commands):
    lines = ["@echo off"]
    for index, command in enumerate(commands):
        for name, value in command.environment.items():
            lines.append(f"set {name}={value}")
        lines.append(f"set STDERR=ERR{index}.TXT")
        lines.append(f"{command.line} > OUT{index}.TXT")
        lines.append("set STDERR=")
        for name in command.environment:
            lines.append(f"set {name}=")
        # IF ERRORLEVEL N is true for N or more: the first true one from the top is the status.
        for status in range(255, -1, -1):
            lines.append(f"if errorlevel {status} goto s{index}_{status}")
        for status in range(255, -1, -1):
            lines.append(f":s{index}_{status}")
            lines.append(f"echo {status} > STATUS{index}.TXT")
            lines.append(f"goto done{index}")
        lines.append(f":done{index}")
    return "\r\n".join(lines) + "\r\n"


def _text(path):
    if not os.path.exists(path):
        return ""
    with open(path, "rb") as f:
        return f.read().decode("latin-1").replace("\r\n", "\n")


def run(folder, commands, cycles=CYCLES, time_limit=TIME_LIMIT, keep=None, settings=None):
    """Runs the commands in one DOSBox over a copy of folder (keep: where to make the copy, kept;
    settings: DOSBox settings over the defaults, {section: {name: value}})."""
    work = keep or tempfile.mkdtemp(prefix="dosbox-")
    try:
        drive = os.path.join(work, "drive")
        if os.path.exists(drive):
            shutil.rmtree(drive)
        shutil.copytree(folder, drive)
        with open(os.path.join(drive, "RUN.BAT"), "w", newline="") as f:
            f.write(_batch(commands))
        conf = os.path.join(work, "dosbox.conf")
        with open(conf, "w") as f:
            f.write(_conf(cycles, settings).replace("{folder}", drive))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        log = os.path.join(work, "dosbox.log")
        with open(log, "wb") as out:
            try:
                subprocess.run(["dosbox", "-conf", conf, "-noconsole"], stdout=out, stderr=subprocess.STDOUT,
                               stdin=subprocess.DEVNULL, env=env, cwd=work, timeout=time_limit, check=False)
            except subprocess.TimeoutExpired:
                raise DosboxError(f"DOSBox did not end within {time_limit} s (log: {_text(log)[-2000:]})")
        text = _text(log)
        if "Exit to error" in text:
            raise DosboxError(f"DOSBox failed: {text[-2000:]}")
        results = []
        for index in range(len(commands)):
            status_text = _text(os.path.join(drive, f"STATUS{index}.TXT")).strip()
            if not status_text.isdigit():
                raise DosboxError(f"command {index} ({commands[index].line}) left no status (log: {text[-2000:]})")
            results.append(Result(int(status_text), _text(os.path.join(drive, f"OUT{index}.TXT")),
                                  _text(os.path.join(drive, f"ERR{index}.TXT"))))
        return results
    finally:
        if keep is None:
            shutil.rmtree(work, ignore_errors=True)


def drive_file(keep, name):
    """A file the commands left on C:, from a run made with keep=."""
    return os.path.join(keep, "drive", name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("commands", nargs="+")
    parser.add_argument("--cycles", default=CYCLES, help="emulated cycles per millisecond, or max")
    parser.add_argument("--time-limit", type=float, default=TIME_LIMIT)
    parser.add_argument("--set", action="append", default=[], metavar="NAME=VALUE",
                        help="an environment variable for every command")
    parser.add_argument("--keep", metavar="FOLDER", help="make the copy in FOLDER and keep it (FOLDER/drive is C:)")
    parser.add_argument("--setting", action="append", default=[], metavar="SECTION.NAME=VALUE",
                        help="a DOSBox setting over the defaults")
    args = parser.parse_args()
    environment = dict(item.split("=", 1) for item in args.set)
    settings = {}
    for item in args.setting:
        key, value = item.split("=", 1)
        section, name = key.split(".", 1)
        settings.setdefault(section, {})[name] = value
    start = time.monotonic()
    results = run(args.folder, [Command(line, environment) for line in args.commands], args.cycles, args.time_limit,
                  keep=args.keep, settings=settings)
    for line, result in zip(args.commands, results):
        print(f"{line}: status {result.status}")
        sys.stdout.write(result.stdout)
        sys.stderr.write(result.stderr)
    print(f"({time.monotonic() - start:.2f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
