#!/usr/bin/env python3
"""SPANDEMO.EXE's pace on DOS, timed in the machine's own time: TICKS.EXE reads the BIOS tick count just
before and just after each run, all in one DOSBox, and a run of no passes gives the share of the start-up
and the batch, which is taken off. With SPANDEMO_RATE=r (at most 70), a frame goes at r of every 70 vertical
retraces, so PASSES passes take PASSES / r seconds, within 3 %. Unpaced (no SPANDEMO_RATE, or "max") they do
not wait for the retrace: faster than the pace of 70 could ever be.

The paced runs are on a 386-class machine (PACED_CYCLES cycles a millisecond), whose passes fit in a
retrace period (1/70 s) with room to spare; the unpaced runs on a machine five times as fast, where no
pass comes near a retrace period, so that what they show is that nothing waits, not how fast a pass is.

Usage: pace_test.py BUILD_DOS. Exits 77 (skipped) without SPANDEMO.EXE and TICKS.EXE there, or without dosbox.
"""
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dosbox  # noqa: E402

PACED_CYCLES = 20000
UNPACED_CYCLES = 100000
PASSES = 700
TICKS_PER_SECOND = 1193182 / 65536  # the timer's 18.2 interrupts a second
TICKS_PER_DAY = 0x1800B0            # where the BIOS count starts again from 0, at midnight
TOLERANCE = 0.03
DATA_FILES = ("SPRITE.BIN", "BACK.BIN", "PALETTE.BIN")

# SPANDEMO_RATE, and the seconds that PASSES passes take at it; 50 presents on one retrace or two in turn.
PACED = [("70", PASSES / 70), ("35", PASSES / 35), ("50", PASSES / 50)]
# Runs without a pace: no SPANDEMO_RATE, and "max".
UNPACED = [None, "max"]


def seconds_between(before, after):
    """Seconds from one TICKS.EXE line to another, across midnight too."""
    ticks = (int(after.stdout.split()[1]) - int(before.stdout.split()[1])) % TICKS_PER_DAY
    return ticks / TICKS_PER_SECOND


def main():
    build_dos = os.path.abspath(sys.argv[1])
    needed = ("SPANDEMO.EXE", "TICKS.EXE") + DATA_FILES
    if not all(os.path.exists(os.path.join(build_dos, name)) for name in needed) or not dosbox.available():
        print("skipped: no build-dos/SPANDEMO.EXE, TICKS.EXE and the data, or no dosbox")
        return 77
    folder = tempfile.mkdtemp(prefix="spandemo-pace-")
    try:
        for name in needed:
            shutil.copy(os.path.join(build_dos, name), folder)
        # One DOSBox for each machine, each with its run of no passes first.
        paced = [("no passes", {"SPANDEMO_PASSES": "0"})]
        paced += [(f"SPANDEMO_RATE={rate}", {"SPANDEMO_PASSES": str(PASSES), "SPANDEMO_RATE": rate})
                  for rate, _ in PACED]
        unpaced = [("no passes", {"SPANDEMO_PASSES": "0"})]
        unpaced += [(f"SPANDEMO_RATE={rate}" if rate else "no SPANDEMO_RATE",
                     {"SPANDEMO_PASSES": str(PASSES), **({"SPANDEMO_RATE": rate} if rate else {})})
                    for rate in UNPACED]
        timed = {}
        failures = []
        for runs, cycles in ((paced, PACED_CYCLES), (unpaced, UNPACED_CYCLES)):
            commands = []
            for _, environment in runs:
                commands += [dosbox.Command("TICKS.EXE"), dosbox.Command("SPANDEMO.EXE", environment),
                             dosbox.Command("TICKS.EXE")]
            results = dosbox.run(folder, commands, cycles=cycles, time_limit=300)
            seconds = {}
            for index, (name, _) in enumerate(runs):
                before, demo, after = results[3 * index:3 * index + 3]
                if (demo.status, demo.stderr) != (0, ""):
                    failures.append(f"{name}: status {demo.status} {demo.stderr!r}")
                seconds[name] = seconds_between(before, after)
            timed.update({name: took - seconds["no passes"] for name, took in seconds.items()})
    finally:
        shutil.rmtree(folder, ignore_errors=True)

    for rate, expected in PACED:
        name = f"SPANDEMO_RATE={rate}"
        took = timed[name]
        print(f"{name}: {PASSES} passes in {took:.2f} s of the machine's time, {PACED_CYCLES} cycles a ms "
              f"(expected {expected:.2f} s)")
        if abs(took - expected) > TOLERANCE * expected:
            failures.append(f"{name}: {PASSES} passes took {took:.2f} s, not {expected:.2f} s within 3 %")
    # The pace of 70 can be no faster than one pass a retrace: unpaced runs must be.
    fastest_paced = PASSES / 70 * (1 - TOLERANCE)
    for rate in UNPACED:
        name = f"SPANDEMO_RATE={rate}" if rate else "no SPANDEMO_RATE"
        took = timed[name]
        print(f"{name}: {PASSES} passes in {took:.2f} s of the machine's time, {UNPACED_CYCLES} cycles a ms")
        if took >= fastest_paced:
            failures.append(f"{name}: {PASSES} passes took {took:.2f} s, as long as a pace of 70 or more")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
