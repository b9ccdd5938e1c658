#!/usr/bin/env python3
"""skipsprite --help and the manual page's SYNOPSIS give the same command lines, line for line: each
usage line up to its description column against each synopsis line set in plain text (fonts dropped,
lower case, "skipsprite " left off). The page's own line for --help is the usage text itself.
Usage: synopsis_test.py SKIPSPRITE skipsprite.1"""
import difflib
import re
import subprocess
import sys


def usage_synopses(program):
    text = subprocess.run([program, "--help"], capture_output=True, text=True, check=True).stdout
    lines = []
    for line in text.splitlines()[1:]:
        if re.match(r"  \S", line):
            lines.append(re.split(r"\s{2,}", line.strip())[0].lower())
    return lines


def plain(request, words):
    """One roff request's words as set: .B and .I join with spaces, .RB and .IR alternate without."""
    words = [w.replace("\\-", "-").replace("\\(aq", "'").replace("\\&", "").replace("\\|", "") for w in words]
    return " ".join(words) if request in (".B", ".I") else "".join(words)


def man_synopses(page):
    source = open(page).read()
    section = source.split(".SH SYNOPSIS\n", 1)[1].split(".SH ", 1)[0]
    lines = []
    for block in section.split(".br\n"):
        parts = []
        for line in block.splitlines():
            request, _, rest = line.partition(" ") if line.startswith(".") else ("", "", line)
            parts.append(plain(request or ".B", rest.split()))
        lines.append(" ".join(parts).lower())
    return [line.removeprefix("skipsprite ") for line in lines if line != "skipsprite [--help]"]


def main():
    usage = usage_synopses(sys.argv[1])
    man = man_synopses(sys.argv[2])
    if usage != man:
        sys.stdout.writelines(difflib.unified_diff([l + "\n" for l in usage], [l + "\n" for l in man], "--help", "page"))
        sys.exit("skipsprite --help and the manual page's SYNOPSIS differ")
    print(f"{len(usage)} synopses agree")


main()
