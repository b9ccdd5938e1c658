#!/usr/bin/env python3
"""The DOS machine in DOSBox: a program over the machine alone runs in protected mode, sees its
arguments, a zeroed bss and a large static array, and ends with its status; a CPU fault ends the program
with its report and status 3, naming the faulting instruction's address; thousands of real-mode calls of
every kind, from stack depths over more than 64 KB and with the timer ticking, change no byte of the
program's bss and heap, with the XMS driver and without. Skipped (77) without the DOS
build or dosbox."""
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402

# (argument, vector, the function the address lies in)
FAULTS = [("divide", 0, "dos_start"), ("opcode", 6, "dos_start"), ("selector", 13, "dos_start")]


def function_range(map_path, name):
    """The [start, end) of a function in the link map lld wrote."""
    with open(map_path) as f:
        for line in f:
            fields = line.split()
            if len(fields) >= 5 and fields[-1] == name and fields[-2] != "=" and int(fields[2], 16) > 0:
                start = int(fields[0], 16)
                return start, start + int(fields[2], 16)
    raise AssertionError(f"{name} not in {map_path}")


def main():
    build = sys.argv[1]
    programs = [os.path.join(build, name) for name in ("HELLO.EXE", "FAULT.EXE", "GUARD.EXE")]
    if not all(os.path.exists(p) for p in programs) or not dosbox.available():
        print("no DOS build (scripts/dos.sh) or no dosbox: skipped")
        return 77
    folder = tempfile.mkdtemp(prefix="dos-machine-")
    try:
        for p in programs:
            shutil.copy(p, folder)
        commands = [dosbox.Command("HELLO.EXE one two  three"), dosbox.Command("HELLO.EXE")]
        commands += [dosbox.Command(f"FAULT.EXE {argument}") for argument, _, _ in FAULTS]
        commands.append(dosbox.Command("GUARD.EXE"))
        results = dosbox.run(folder, commands)
        guard_without_xms = dosbox.run(folder, [dosbox.Command("GUARD.EXE")], settings={"dos": {"xms": "false"}})[0]
    finally:
        shutil.rmtree(folder)

    failures = []

    def expect(what, got, wanted):
        if got != wanted:
            failures.append(f"{what}: got {got!r}, wanted {wanted!r}")

    for result, words in zip(results[:2], (3, 0)):
        expect(f"hello with {words} arguments: status", result.status, 5)
        expect(f"hello with {words} arguments: output", result.stdout,
               f"hello from protected mode, arguments: {words}\n")
    for result, xms in ((results[-1], True), (guard_without_xms, False)):
        match = re.fullmatch(r"guard: (\d+) calls over (\d+) ticks(, no XMS)?, the memory unchanged\n", result.stdout)
        if result.status != 0 or not match:
            failures.append(f"guard (XMS {xms}): status {result.status}, {result.stdout!r}")
            continue
        expect(f"guard (XMS {xms}): without XMS", match.group(3) is not None, not xms)
        if int(match.group(1)) < 10000 or int(match.group(2)) < 18:
            failures.append(f"guard (XMS {xms}): too few calls or ticks: {result.stdout!r}")
    for (argument, vector, function), result in zip(FAULTS, results[2:]):
        expect(f"fault {argument}: status", result.status, 3)
        match = re.fullmatch(r"fault: CPU fault (\d+) at ([0-9A-F]{8})\n", result.stdout)
        if not match:
            failures.append(f"fault {argument}: report {result.stdout!r}")
            continue
        expect(f"fault {argument}: vector", int(match.group(1)), vector)
        start, end = function_range(os.path.join(build, "FAULT.MAP"), function)
        address = int(match.group(2), 16)
        if not start <= address < end:
            failures.append(f"fault {argument}: address {address:08X} outside {function} [{start:08X}, {end:08X})")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
