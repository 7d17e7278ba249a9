#!/usr/bin/env bash
# Builds the optimized benchmarks, runs them on 1,000 to 1,000,000 nodes and writes
# bench/README.md with its plots. Arguments go to both benchmarks (--benchmark_filter=...).
#
# bench/run.sh --compare BEFORE AFTER [--rounds N] [--programs "P..."] [--cpus LIST] [ARG...]
# builds both commits optimized in scratch copies under build/compare/, runs the same benchmark
# programs of both taking turns (BEFORE AFTER, then AFTER BEFORE, ...) and prints each benchmark's
# medians and the median of the rounds' ratios AFTER/BEFORE; README.md is left as it is. Programs
# default to the core and the window; --cpus pins the runs to those processors (taskset); the
# ARGs go to every run (--benchmark_filter=...).
set -euo pipefail

cd "$(dirname "$0")/.."

# A commit's source as it was, built the way the preset bench builds; the options are given one
# by one because older commits' presets differ. The tests' option makes older commits look for
# QtTest, which their window benchmark needs; only the benchmark programs are built.
build_commit() {
    local commit=$1 directory=$2
    shift 2
    if [ ! -f "$directory/source/CMakeLists.txt" ]; then
        mkdir -p "$directory/source"
        git archive "$commit" | tar -x -C "$directory/source"
    fi
    cmake -S "$directory/source" -B "$directory/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g -DNDEBUG" -DMENUEDITOR_BUILD_TESTS=ON \
        -DMENUEDITOR_BUILD_BENCHMARKS=ON >/dev/null
    local known targets=()
    known=$(cmake --build "$directory/build" --target help)
    for program in "$@"; do
        grep -qw -- "$program" <<<"$known" && targets+=("$program")
    done
    [ "${#targets[@]}" -gt 0 ] || { echo "run.sh: $commit has none of: $*" >&2; return 1; }
    cmake --build "$directory/build" -j 4 --target "${targets[@]}" >/dev/null
}

compare_commits() {
    local before after rounds=5 cpus="" programs="menueditor_bench menueditor_window_bench"
    before=$(git rev-parse --short "$1")
    after=$(git rev-parse --short "$2")
    shift 2
    while [ $# -gt 0 ]; do
        case $1 in
        --rounds) rounds=$2; shift 2 ;;
        --programs) programs=$2; shift 2 ;;
        --cpus) cpus=$2; shift 2 ;;
        *) break ;;
        esac
    done
    local scratch=build/compare results
    results="$scratch/results-$before-$after-$(date +%Y%m%d-%H%M%S)"
    mkdir -p "$results"
    local -a program_list
    read -r -a program_list <<<"$programs"
    for commit in "$before" "$after"; do
        echo "building $commit" >&2
        build_commit "$commit" "$scratch/$commit" "${program_list[@]}"
    done
    local pin=()
    [ -n "$cpus" ] && pin=(taskset -c "$cpus")
    for ((round = 1; round <= rounds; round++)); do
        local order=("$before" "$after")
        ((round % 2 == 0)) && order=("$after" "$before")
        for program in "${program_list[@]}"; do
            for commit in "${order[@]}"; do
                local binary="$scratch/$commit/build/bench/$program"
                [ -x "$binary" ] || continue
                echo "round $round/$rounds: $program of $commit" >&2
                QT_QPA_PLATFORM=offscreen "${pin[@]}" "$binary" --benchmark_out="$results/$round-$commit-$program.json" \
                    --benchmark_out_format=json "$@" >/dev/null 2>>"$results/log"
            done
        done
    done
    echo "results and the programs' messages: $results" >&2
    python3 bench/compare.py "$before" "$after" "$results"
}

if [ "${1:-}" = --compare ]; then
    [ $# -ge 3 ] || { echo "usage: bench/run.sh --compare BEFORE AFTER [--rounds N] [--programs \"P...\"] [--cpus LIST] [ARG...]" >&2; exit 2; }
    shift
    compare_commits "$@"
    exit 0
fi

# gnuplot draws the plots; the variant without X is enough for PNG files.
if ! command -v gnuplot >/dev/null 2>&1; then
    sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends gnuplot-nox
fi

cmake --preset bench
cmake --build --preset bench -j 6 --target menueditor_bench menueditor_window_bench menueditor_preview_bench \
    menueditor_findings_bench menueditor_arrange_bench

results=build/release/bench/results
mkdir -p "$results"
build/release/bench/menueditor_bench --benchmark_out="$results/core.json" --benchmark_out_format=json "$@"
QT_QPA_PLATFORM=offscreen build/release/bench/menueditor_window_bench \
    --benchmark_out="$results/window.json" --benchmark_out_format=json "$@"
QT_QPA_PLATFORM=offscreen build/release/bench/menueditor_preview_bench \
    --benchmark_out="$results/preview.json" --benchmark_out_format=json "$@"
build/release/bench/menueditor_findings_bench --benchmark_out="$results/findings.json" \
    --benchmark_out_format=json "$@"
build/release/bench/menueditor_arrange_bench --benchmark_out="$results/arrange.json" \
    --benchmark_out_format=json "$@"
python3 bench/report.py "$results/core.json" "$results/window.json" "$results/preview.json" \
    "$results/findings.json" "$results/arrange.json"
