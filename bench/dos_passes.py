#!/usr/bin/env python3
"""Passes per second of SPANDEMO.EXE in DOSBox (its normal core) at a fixed pace of emulated cycles and
at `max`, the emulated cycles a pass takes, and the pace a 70-passes-a-second demo needs. A benchmark,
not a test.

    bench/dos_passes.py BUILD_DOS [FIXED_CYCLES] [RUNS]

Scripted with the mouse centred, unpaced: each DOSBox run (a copy of SPANDEMO.EXE and its data) is timed
whole, less a run of no passes, so that DOSBox's start and the demo's loading drop out; RUNS times
(default 3) each, the medians taken. At a fixed pace DOSBox runs FIXED_CYCLES (default 20000, a 386-class
machine) emulated cycles each millisecond, so cycles per pass = FIXED_CYCLES * 1000 / passes per second.
"""
import os, shutil, statistics, sys, tempfile, time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'dos'))
import dosbox  # noqa: E402

TARGET_RATE = 70  # passes a second: one a refresh of the 320 x 200 mode


def seconds(folder, cycles, passes):
    start = time.monotonic()
    [result] = dosbox.run(folder, [dosbox.Command('SPANDEMO.EXE', {'SPANDEMO_PASSES': str(passes)})],
                          cycles=cycles, time_limit=600)
    if result.status != 0:
        raise SystemExit(f'SPANDEMO.EXE ended with {result.status}: {result.stderr}')
    return time.monotonic() - start


def rate(folder, cycles, passes, runs):
    """Passes per second: the median run of `passes` less the median run of none."""
    full = statistics.median(seconds(folder, cycles, passes) for _ in range(runs))
    none = statistics.median(seconds(folder, cycles, 0) for _ in range(runs))
    return passes / (full - none), full, none


def main():
    build_dos = sys.argv[1]
    fixed = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    if not dosbox.available():
        raise SystemExit('dosbox is missing')
    folder = tempfile.mkdtemp(prefix='dos-passes-')
    try:
        for name in ('SPANDEMO.EXE', 'SPRITE.BIN', 'BACK.BIN', 'PALETTE.BIN'):
            shutil.copy(os.path.join(build_dos, name), folder)
        # About 10 s of passes at the fixed pace, found from a short first run.
        guess, _, _ = rate(folder, fixed, 20, 1)
        passes = max(20, int(guess * 10))
        fixed_rate, full, none = rate(folder, fixed, passes, runs)
        per_pass = fixed * 1000 / fixed_rate
        print(f'cycles=fixed {fixed}: {fixed_rate:.2f} passes/s ({passes} passes in {full - none:.2f} s, '
              f'{none:.2f} s without), {per_pass:,.0f} emulated cycles a pass')
        print(f'{TARGET_RATE} passes/s needs cycles=fixed {per_pass * TARGET_RATE / 1000:,.0f} '
              f'({per_pass * TARGET_RATE / 1e6:.1f} million emulated cycles a second)')
        max_passes = max(passes, int(fixed_rate * 40))
        max_rate, full, none = rate(folder, 'max', max_passes, runs)
        print(f'cycles=max: {max_rate:.2f} passes/s ({max_passes} passes in {full - none:.2f} s, '
              f'{none:.2f} s without), about {max_rate * per_pass / 1000:,.0f} emulated cycles a millisecond')
    finally:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == '__main__':
    main()
