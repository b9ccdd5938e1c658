#!/usr/bin/python3
"""Compares the documented table of the sheet's ten slots with the frame table the build wrote.

Usage: slot_table_test.py docs/art.md frame_table.json
The table is the one after "<!-- slot-table -->": rows "| frame | offset | slot size |", numbers with
commas allowed. Exit status 0 when every row matches the program's table, 1 otherwise.
"""
import json
import re
import sys

text = open(sys.argv[1]).read()
table = json.load(open(sys.argv[2]))
offsets = table["frame_offsets"]
ends = offsets[1:] + [table["sheet_size"]]
want = [(k, offsets[k], ends[k] - offsets[k]) for k in range(len(offsets))]

mark = text.find("<!-- slot-table -->")
if mark < 0:
    sys.exit(f"{sys.argv[1]}: no slot table")
rows = []
for line in text[mark:].splitlines()[1:]:
    if not line.startswith("|"):
        if rows:
            break
        continue
    cells = [c.strip().strip("`").replace(",", "") for c in line.strip("|").split("|")]
    if cells[0].isdigit():
        rows.append(tuple(int(c) for c in cells[:3]))
if rows != want:
    print("documented rows (frame, offset, size):", rows)
    print("frame table:                          ", want)
    sys.exit(1)
total = re.search(r"<!-- slot-table -->.*?sheet is ([\d,]+) bytes", text, re.S)
if not total or int(total.group(1).replace(",", "")) != table["sheet_size"]:
    sys.exit(f"{sys.argv[1]}: the sheet size is not {table['sheet_size']}")
