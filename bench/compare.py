#!/usr/bin/env python3
"""Pairs the benchmark results of two builds round by round and prints their medians and ratios.

usage: compare.py BEFORE_LABEL AFTER_LABEL RESULTS_DIR

RESULTS_DIR holds ROUND-LABEL-PROGRAM.json, written by `bench/run.sh --compare`, in which both
builds ran the same benchmark programs taking turns. A round's ratio is after/before of that
round's two runs of a benchmark, so that a drift of the machine's speed between rounds falls
out of it; the table gives each build's median over the rounds and the median of the ratios
with their range.
"""

import argparse
import json
import math
import os
import re
import statistics
import sys
from collections import defaultdict

UNIT_TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
RESULT_FILE = re.compile(r"^(\d+)-(.+)-([A-Za-z0-9_]+)\.json$")
# What Google Benchmark appends to a name for the fixed iterations and the wall time.
RUN_OPTIONS = re.compile(r"(/iterations:\d+)?(/real_time)?$")


def read_rounds(directory, labels):
    """{benchmark name: {label: {round: milliseconds}}}"""
    times = defaultdict(lambda: defaultdict(dict))
    for entry in sorted(os.listdir(directory)):
        match = RESULT_FILE.match(entry)
        if not match or match.group(2) not in labels:
            continue
        round_number, label = int(match.group(1)), match.group(2)
        try:
            with open(os.path.join(directory, entry), encoding="utf-8") as file:
                data = json.load(file)
        except ValueError:
            # A program that matched no benchmark leaves its file empty.
            continue
        for run in data.get("benchmarks", []):
            if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
                continue
            times[RUN_OPTIONS.sub("", run["name"])][label][round_number] = run["real_time"] * UNIT_TO_MS[run["time_unit"]]
    return times


def format_ms(value):
    if value >= 100:
        return f"{value:,.0f}"
    if value >= 1:
        return f"{value:.1f}"
    if value >= 0.01:
        return f"{value:.3f}"
    return f"{value:.2g}"


def compare(times, before, after):
    lines = [
        f"| benchmark | {before} (ms) | {after} (ms) | ratio {after}/{before} | ratios' range | pairs |",
        "|---|---|---|---|---|---|",
    ]
    ratios_of_medians = []
    only = []
    for name in sorted(times):
        by_label = times[name]
        rounds = sorted(set(by_label.get(before, {})) & set(by_label.get(after, {})))
        if not rounds:
            only.append(name)
            continue
        ratios = [by_label[after][r] / by_label[before][r] for r in rounds if by_label[before][r] > 0]
        if not ratios:
            continue
        before_median = statistics.median(by_label[before][r] for r in rounds)
        after_median = statistics.median(by_label[after][r] for r in rounds)
        ratio = statistics.median(ratios)
        ratios_of_medians.append(ratio)
        lines.append(f"| {name} | {format_ms(before_median)} | {format_ms(after_median)} | {ratio:.2f} | "
                     f"{min(ratios):.2f}–{max(ratios):.2f} | {len(rounds)} |")
    if ratios_of_medians:
        mean = math.exp(statistics.fmean(math.log(r) for r in ratios_of_medians))
        slower = sum(1 for r in ratios_of_medians if r > 1.1)
        lines.append("")
        lines.append(f"{len(ratios_of_medians)} benchmarks; geometric mean of the median ratios {mean:.2f}; "
                     f"{slower} at more than 1.10.")
    if only:
        lines.append("")
        lines.append("Run by one build alone: " + ", ".join(only))
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("directory")
    arguments = parser.parse_args()
    times = read_rounds(arguments.directory, {arguments.before, arguments.after})
    if not times:
        sys.exit(f"compare.py: no benchmark results in {arguments.directory}")
    print(compare(times, arguments.before, arguments.after))


if __name__ == "__main__":
    main()
