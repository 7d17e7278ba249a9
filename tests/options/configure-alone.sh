#!/usr/bin/env bash
# The build's options as a machine without Google Benchmark sees them: by default only the
# programs are configured, and with the tests on and no Google Benchmark to be found the
# configuration still succeeds, with the tests and without the benchmarks.
# Usage: configure-alone.sh SOURCE_DIR
set -euo pipefail

source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

targets() {
    cmake --build "$1" --target help | sed -n 's/^\.\.\. \([^ ]*\).*/\1/p' | sort
}

cmake -S "$source_dir" -B "$scratch/programs" -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$scratch/programs.log" 2>&1 ||
    { cat "$scratch/programs.log"; echo "the programs alone do not configure without Google Benchmark"; exit 1; }
programs=$(targets "$scratch/programs")
for target in menueditor menu2asm; do
    grep -qx "$target" <<<"$programs" || { echo "no target $target by default"; exit 1; }
done
if grep -E '^(tst_|menueditor_bench|.*_fuzz_replay)' <<<"$programs"; then
    echo "the default configuration builds tests, benchmarks or fuzz replays"
    exit 1
fi

cmake -S "$source_dir" -B "$scratch/tests" -DMENUEDITOR_BUILD_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
    >"$scratch/tests.log" 2>&1 ||
    { cat "$scratch/tests.log"; echo "the tests do not configure without Google Benchmark"; exit 1; }
tests=$(targets "$scratch/tests")
grep -qx tst_menufile <<<"$tests" || { echo "the tests are not configured"; exit 1; }
if grep -E '^menueditor_.*bench$' <<<"$tests"; then
    echo "benchmarks configured although they are off"
    exit 1
fi
echo "without Google Benchmark: $(wc -l <<<"$programs") targets by default, $(wc -l <<<"$tests") with the tests"
