#!/usr/bin/env python3
"""Turns the benchmarks' JSON output into bench/README.md and one log-log plot per operation.

usage: report.py RESULTS.json... [--commit COMMIT]

Benchmark names are SET/OPERATION/SHAPE/NODES (core/load/wide/1000000). The table gives
the mean wall time of each; the plots (bench/plots/SET-OPERATION.png, drawn by gnuplot)
show time against nodes for every shape.
"""

import argparse
import datetime
import json
import os
import platform
import subprocess
import sys
from collections import defaultdict

HERE = os.path.dirname(os.path.abspath(__file__))
PLOTS = os.path.join(HERE, "plots")
SHAPES = ["wide", "deep", "onemenu"]
UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def read_results(paths):
    """{(set, operation): {shape: {nodes: milliseconds}}} and the context of the first file."""
    results = defaultdict(lambda: defaultdict(dict))
    context = {}
    for path in paths:
        with open(path, encoding="utf-8") as file:
            data = json.load(file)
        context = context or data.get("context", {})
        for run in data.get("benchmarks", []):
            if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
                continue
            parts = run["name"].split("/")
            if len(parts) < 4 or not parts[3].isdigit():
                continue
            bench_set, operation, shape, nodes = parts[0], parts[1], parts[2], int(parts[3])
            results[(bench_set, operation)][shape][nodes] = run["real_time"] * UNIT_TO_MS[run["time_unit"]]
    return results, context


def format_ms(value):
    if value is None:
        return "–"
    if value >= 100:
        return f"{value:,.0f}"
    if value >= 1:
        return f"{value:.1f}"
    if value >= 0.01:
        return f"{value:.3f}"
    # An edit of the findings index takes below a microsecond: two digits that count.
    return f"{value:.2g}"


def machine(context):
    cpu = ""
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as file:
            cpu = next((line.split(":", 1)[1].strip() for line in file if line.startswith("model name")), "")
    except OSError:
        pass
    cores = context.get("num_cpus", os.cpu_count())
    return f"{cpu or platform.processor()}, {cores} cores, {platform.system()} {platform.release()}"


def current_commit():
    try:
        return subprocess.run(["git", "-C", HERE, "rev-parse", "--short", "HEAD"], capture_output=True,
                              text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def plot(key, by_shape):
    """One log-log plot of time against nodes, a line per shape."""
    os.makedirs(PLOTS, exist_ok=True)
    name = f"{key[0]}-{key[1]}"
    data_lines = []
    series = []
    for shape in SHAPES:
        points = sorted(by_shape.get(shape, {}).items())
        if not points:
            continue
        series.append(f"'-' using 1:2 with linespoints title '{shape}'")
        data_lines.extend(f"{nodes} {max(ms, 1e-4)}" for nodes, ms in points)
        data_lines.append("e")
    if not series:
        return None
    script = "\n".join([
        "set terminal pngcairo size 640,420",
        f"set output '{os.path.join(PLOTS, name + '.png')}'",
        f"set title '{key[0]}: {key[1]}'",
        "set logscale xy",
        "set xlabel 'nodes'",
        "set ylabel 'ms'",
        "set grid",
        "set key left top",
        "plot " + ", ".join(series),
        *data_lines,
        "",
    ])
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    return f"plots/{name}.png"


def write_readme(results, context, commit):
    counts = sorted({nodes for by_shape in results.values() for points in by_shape.values() for nodes in points})
    date = context.get("date", datetime.datetime.now().isoformat())[:10]
    lines = [
        "# Benchmarks",
        "",
        "Made by `bench/run.sh` (Google Benchmark, preset `release`, -O2) and `bench/report.py` from the",
        "results and `bench/history.md`; do not edit by hand. `core` runs the operations on the editor's state",
        "without a window; `window` runs them through the window on the offscreen platform, each until its",
        "events are handled, the view is laid out again and has painted once. The window's tree is fully",
        "expanded before every operation but \"alles öffnen\" and `open` (\"laden\" into an empty window, then",
        "\"alles öffnen\"). `preview` runs a selection, a rename and its undo through the window with the",
        "device preview open (`-closed`: the same without it, so the preview's share shows), on a tree",
        "shown collapsed.",
        "`findings` runs an edit of the tree with the index of the check's findings following it, and",
        "`treeonly` the same edit without the index, so the index's share of an edit shows.",
        "`arrange` runs the arranging commands, find and replace on the editor's state through the history, on",
        "10,000 and 1,000,000 nodes (`undo-`: the edit's undo); the `block` edits move, copy, duplicate or paste",
        "a subtree of a tenth as many nodes again (100,000 on a million), `pasteblocktext` from the plain text",
        "alone, and `find` searches for what no node holds, the longest a first match can take.",
        "",
        "`bench/run.sh --compare BEFORE AFTER` measures a change before it lands: it builds both commits",
        "optimized in scratch copies under `build/compare/`, runs the same benchmark programs of both taking",
        "turns (five rounds by default, the order swapped each round) and prints, for every benchmark, each",
        "build's median and the median and range of the rounds' ratios AFTER/BEFORE, so that a drift of the",
        "machine's speed between rounds falls out of the ratio. `--rounds N`, `--programs \"menueditor_bench",
        "menueditor_findings_bench\"` and `--cpus 2,3` (taskset) choose the rest; arguments after them go to",
        "every run, for instance `--benchmark_filter='window/(load|save)/.*/1000000/'`.",
        "",
        "The time to the first frame is taken from outside, on a display (Xvfb): `LD_PRELOAD` of",
        "`build/release/bench/libmenueditor_firstframe.so` ends a Qt program once its first window has",
        "painted, so that `menueditor DIR` and `bench/menueditor_hellowindow`, the smallest Qt widget",
        "program, can be timed alike, pair by pair (`/usr/bin/time`, or any timer of whole processes).",
        "",
        "Shapes: `wide`, menus of up to 32 entries; `deep`, chains of 100 nested submenus; `onemenu`, one entry",
        "whose children form a single menu. Only `wide` fits the device's tables, so only it is exported.",
        "",
        f"Machine: {machine(context)}. Date: {date}. Commit: `{commit}`.",
        "",
        "Mean wall time in milliseconds:",
        "",
        "| operation | shape | " + " | ".join(f"{n:,}" for n in counts) + " | plot |",
        "|---|---|" + "---|" * len(counts) + "---|",
    ]
    for key in sorted(results):
        picture = plot(key, results[key])
        for shape in SHAPES:
            points = results[key].get(shape)
            if not points:
                continue
            cells = " | ".join(format_ms(points.get(n)) for n in counts)
            link = f"[plot]({picture})" if picture else ""
            lines.append(f"| {key[0]} {key[1]} | {shape} | {cells} | {link} |")
    lines.append("")
    # Figures of earlier commits cannot be measured again from here; they are kept by hand.
    history = os.path.join(HERE, "history.md")
    if os.path.exists(history):
        with open(history, encoding="utf-8") as file:
            lines.append(file.read())
    with open(os.path.join(HERE, "README.md"), "w", encoding="utf-8") as file:
        file.write("\n".join(lines))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("results", nargs="+")
    parser.add_argument("--commit", default=None)
    arguments = parser.parse_args()
    results, context = read_results(arguments.results)
    if not results:
        sys.exit("report.py: no benchmark results in " + ", ".join(arguments.results))
    write_readme(results, context, arguments.commit or current_commit())


if __name__ == "__main__":
    main()
