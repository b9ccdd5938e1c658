#!/usr/bin/env python3
"""The whole suite's one summary line, from the JUnit files ctest wrote (one per build folder) and the
fuzz run's report: suites, tests passed, failed and skipped, and the time taken. A test whose name starts
with a --must-run prefix counts as failed when it was skipped: scripts/test.sh has just built what it
needs (the DOS programs, the web pages), so a skip there means the test did not find them.

Usage: suite_summary.py --seconds N [--must-run PREFIX]... [--fuzz FUZZ_REPORT] RESULTS.xml...
Exit status 1 when a test failed or a test that must run was skipped.
"""
import argparse
import os
import re
import sys
import xml.etree.ElementTree as ElementTree


def ctest_suite(path, must_run):
    """(passed, failed, skipped, the skipped tests that must run) of one ctest run."""
    passed = failed = skipped = 0
    unrun = []
    for case in ElementTree.parse(path).getroot().iter("testcase"):
        name, status = case.get("name"), case.get("status")
        if status == "run":
            passed += 1
        elif status == "notrun" or case.find("skipped") is not None:
            if name.startswith(tuple(must_run)):
                unrun.append(name)
                failed += 1
            else:
                skipped += 1
        else:
            failed += 1
    return passed, failed, skipped, unrun


def fuzz_suite(path):
    """(passed, failed) of the fuzz run: its lines "fuzz TARGET: passed, ..." or "...: FAILED; ...". A run
    that stopped before any target ended counts as one failure."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    passed = len(re.findall(r"^fuzz \w+: passed", text, re.M))
    failed = len(re.findall(r"^fuzz \w+: FAILED", text, re.M))
    return passed, failed if passed + failed else 1


def duration(seconds):
    minutes, seconds = divmod(int(seconds), 60)
    return f"{minutes} min {seconds:02d} s" if minutes else f"{seconds} s"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--seconds", type=float, required=True)
    parser.add_argument("--must-run", action="append", default=[])
    parser.add_argument("--fuzz")
    parser.add_argument("results", nargs="*")
    args = parser.parse_args()

    passed = failed = skipped = suites = 0
    for path in args.results:
        suites += 1
        if not os.path.exists(path):
            print(f"{path}: no results (the run stopped before its tests)")
            failed += 1
            continue
        p, f, s, unrun = ctest_suite(path, args.must_run)
        passed, failed, skipped = passed + p, failed + f, skipped + s
        for name in unrun:
            suite = os.path.splitext(os.path.basename(path))[0]
            print(f"{name} was skipped in {suite}, though its build was just made")
    if args.fuzz:
        suites += 1
        p, f = fuzz_suite(args.fuzz) if os.path.exists(args.fuzz) else (0, 1)
        passed, failed = passed + p, failed + f
    print(f"{suites} suites: {passed} tests passed, {failed} failed, {skipped} skipped, "
          f"in {duration(args.seconds)}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
