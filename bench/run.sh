#!/usr/bin/env bash
# Builds the optimized benchmarks, runs them on 1,000 to 1,000,000 nodes and writes
# bench/README.md with its plots. Arguments go to both benchmarks (--benchmark_filter=...).
set -euo pipefail

cd "$(dirname "$0")/.."

# gnuplot draws the plots; the variant without X is enough for PNG files.
if ! command -v gnuplot >/dev/null 2>&1; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends gnuplot-nox
fi

cmake --preset bench
cmake --build --preset bench -j 6 --target menueditor_bench menueditor_window_bench menueditor_preview_bench \
    menueditor_findings_bench

results=build/release/bench/results
mkdir -p "$results"
build/release/bench/menueditor_bench --benchmark_out="$results/core.json" --benchmark_out_format=json "$@"
QT_QPA_PLATFORM=offscreen build/release/bench/menueditor_window_bench \
    --benchmark_out="$results/window.json" --benchmark_out_format=json "$@"
QT_QPA_PLATFORM=offscreen build/release/bench/menueditor_preview_bench \
    --benchmark_out="$results/preview.json" --benchmark_out_format=json "$@"
build/release/bench/menueditor_findings_bench --benchmark_out="$results/findings.json" \
    --benchmark_out_format=json "$@"
python3 bench/report.py "$results/core.json" "$results/window.json" "$results/preview.json" \
    "$results/findings.json"
