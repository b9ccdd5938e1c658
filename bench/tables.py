#!/usr/bin/python3
"""Turns compose_bench JSON runs into the Performance tables: ns per pass, ratio to floor, passes per second,
the span pass's parts per unit of work, and ns per sprite for the grid-count scenes; each row the fastest of
its repetitions. Usage: tables.py RUN1.json [RUN2.json ...]"""
import json
import sys

MAIN_SCENES = ["centre", "top_left", "bottom_right", "sweep"]
GROW_SCENES = ["grids1", "grids2", "grids4"]
METHODS = ["floor", "span", "span_compose", "span_present", "naive", "rle", "sdl2", "allegro4"]
# The span pass's parts and the blitters, each with the work unit its cost is counted in.
PARTS = [
    ("span_walk", "ns_per_run", "run walked"),
    ("span_compose", "ns_per_insertion", "insertion kept"),
    ("span_lists", "ns_per_span", "span read"),
    ("span_present", "ns_per_span", "span presented"),
    ("span", "ns_per_drawn_run", "run drawn"),
    ("rle", "ns_per_drawn_run", "run drawn"),
    ("sdl2", "ns_per_drawn_run", "run drawn"),
    ("allegro4", "ns_per_drawn_run", "run drawn"),
]


def load(path):
    rows = {}
    for bench in json.load(open(path))["benchmarks"]:
        if bench.get("run_type", "iteration") != "iteration":
            continue
        # The fastest repetition: on a shared machine the others carry other work's noise.
        name = bench["run_name"]
        if name not in rows or bench["real_time"] < rows[name]["real_time"]:
            rows[name] = bench
    return rows


def main():
    for index, path in enumerate(sys.argv[1:], 1):
        rows = load(path)
        print(f"\nRun {index}: ns per pass (ratio to floor)\n")
        print("| method | " + " | ".join(MAIN_SCENES) + " |")
        print("|---" * (len(MAIN_SCENES) + 1) + "|")
        for method in METHODS:
            cells = []
            for scene in MAIN_SCENES:
                row = rows.get(f"BM_Pass/{method}/{scene}")
                floor = rows.get(f"BM_Pass/floor/{scene}")
                if row is None:
                    cells.append("–")
                    continue
                cells.append(f"{row['real_time']:,.0f} ({row['real_time'] / floor['real_time']:.1f}×)")
            print(f"| {method} | " + " | ".join(cells) + " |")
        print("\n| scene | span passes/s | allegro4 passes/s | sdl2 passes/s | span / allegro4 | span / sdl2 |")
        print("|---|---|---|---|---|---|")
        for scene in MAIN_SCENES:
            span = rows[f"BM_Pass/span/{scene}"]
            allegro = rows[f"BM_Pass/allegro4/{scene}"]
            sdl = rows[f"BM_Pass/sdl2/{scene}"]
            print(f"| {scene} | {span['passes_per_s']:,.0f} | {allegro['passes_per_s']:,.0f} | "
                  f"{sdl['passes_per_s']:,.0f} | {span['real_time'] / allegro['real_time']:.2f} | "
                  f"{span['real_time'] / sdl['real_time']:.2f} |")
        print(f"\nRun {index}: the span pass's parts and the blitters: ns per pass / ns per unit of work\n")
        print("| method | unit | " + " | ".join(MAIN_SCENES) + " |")
        print("|---" * (len(MAIN_SCENES) + 2) + "|")
        for method, counter, unit in PARTS:
            cells = []
            for scene in MAIN_SCENES:
                row = rows.get(f"BM_Pass/{method}/{scene}")
                cells.append("–" if row is None else f"{row['real_time']:,.0f} / {row[counter] * 1e9:.1f}")
            print(f"| {method} | {unit} | " + " | ".join(cells) + " |")
        print(f"\nRun {index}: more sprites per pass, mouse centred: ns per pass / ns per sprite\n")
        print("| method | " + " | ".join(f"{s[-1]} grid(s), {25 * int(s[-1])} sprites" for s in GROW_SCENES) + " |")
        print("|---" * (len(GROW_SCENES) + 1) + "|")
        for method in METHODS:
            if method in ("floor", "span_present", "span_walk", "span_lists"):
                continue
            cells = []
            for scene in GROW_SCENES:
                row = rows.get(f"BM_Pass/{method}/{scene}")
                if row is None:
                    cells.append("frames differ, not timed")
                    continue
                cell = f"{row['real_time']:,.0f} / {row['ns_per_sprite'] * 1e9:,.0f}"
                if "dropped_per_pass" in row:
                    cell += f", {row['dropped_per_pass']:.0f} dropped"
                cells.append(cell)
            print(f"| {method} | " + " | ".join(cells) + " |")


if __name__ == "__main__":
    main()
