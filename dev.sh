#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor (start) or runs all tests (test).
set -euo pipefail

cd "$(dirname "$0")"

# libxxhash-dev, found through pkg-config, hashes the files read and written for the save guard.
build_packages=(cmake g++ make pkg-config qt6-base-dev qt6-translations-l10n libxxhash-dev)
# libbenchmark-dev builds the benchmarks; clang and libclang-rt-dev (libFuzzer, which clang
# only recommends) build the fuzz targets;
# dbus, at-spi2-core and python3-dbus let a test read the window as a screen reader does;
# python3 also runs the README's examples; clang-format checks the sources' layout.
test_packages=(libbenchmark-dev python3 xvfb xauth xdotool xclip openbox nasm clang libclang-rt-dev dbus at-spi2-core python3-dbus
               clang-format)

# dpkg-dev (dpkg-shlibdeps) and file let CPack compute the package's dependencies;
# desktop-file-utils, appstream and lintian check the package in "test".
package_packages=(dpkg-dev file)
package_check_packages=(desktop-file-utils appstream lintian)

# Seconds each libFuzzer target runs in "test", beside the replay of its seeds in CTest.
fuzz_seconds=15

usage() {
    echo "usage: $0 start|test|package" >&2
    exit 2
}

install_missing() {
    if ! command -v dpkg-query >/dev/null 2>&1; then
        echo "dev.sh: no Debian package manager here; install CMake, a C++20 compiler, Qt 6 and Google Benchmark yourself." >&2
        return
    fi
    local missing=()
    for package in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    echo "dev.sh: installing ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# Builds the fuzz targets with clang and runs them side by side for fuzz_seconds each on a
# scratch copy of their seeds; a crash fails the run and leaves its input in the scratch folder.
# The same build has none of the SSE2 code, as on processors without it: the menu file's tests
# run on it first.
run_fuzzers() {
    cmake --preset fuzz
    cmake --build --preset fuzz -j "$jobs"
    ctest --test-dir build/fuzz --output-on-failure -j "$jobs" \
        -R '^tst_(menufile|menufilecases|menufileroundtrip|utf8scan|fastpaths|bytebuffer)$'
    local scratch
    scratch=$(mktemp -d)
    local targets=(menufile:corpus fileroundtrip:corpus asmtables:asmcorpus commands:commandcorpus)
    local pids=() target name
    for target in "${targets[@]}"; do
        name=${target%%:*}
        mkdir -p "$scratch/$name"
        cp -r "fuzz/${target#*:}/." "$scratch/$name/"
        local dictionary=()
        [ -r "fuzz/$name.dict" ] && dictionary=(-dict="fuzz/$name.dict")
        build/fuzz/fuzz/"${name}_fuzzer" -max_total_time="$fuzz_seconds" -max_len=4096 "${dictionary[@]}" \
            -artifact_prefix="$scratch/$name-" "$scratch/$name" >"$scratch/$name.log" 2>&1 &
        pids+=($!)
    done
    local failed=0 i
    for i in "${!targets[@]}"; do
        name=${targets[$i]%%:*}
        if wait "${pids[$i]}"; then
            echo "fuzz $name: $(grep -E '^Done [0-9]+ runs' "$scratch/$name.log" || tail -n 1 "$scratch/$name.log")"
        else
            echo "fuzz $name FAILED; input and log in $scratch" >&2
            tail -n 40 "$scratch/$name.log" >&2
            failed=1
        fi
    done
    [ "$failed" -eq 0 ] && rm -rf "$scratch"
    return "$failed"
}

# The package build (the release build for a system prefix, whose editor never keeps its menu
# file beside itself) and its Debian package, build/package/menueditor_VERSION_ARCH.deb; the
# same as "cmake --workflow --preset package", with all processors.
build_package() {
    cmake --preset package
    cmake --build --preset package -j "$jobs"
    rm -f build/package/menueditor_*.deb
    cpack --preset package
    package_file=$(echo build/package/menueditor_*.deb)
}

jobs=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)

case "${1:-}" in
start)
    install_missing "${build_packages[@]}"
    cmake --preset release
    cmake --build --preset release -j "$jobs"
    # The editor keeps Menü.txt beside itself, so it runs from a folder of its own, outside
    # the build tree and the checkout: removing either never takes the menu with it.
    program_folder=${MENUEDITOR_HOME:-${XDG_DATA_HOME:-$HOME/.local/share}/Menueditor}
    cmake --install build/release --prefix "$program_folder"
    echo "dev.sh: menueditor and menu2asm are in $program_folder/bin; to call menu2asm by its name:"
    echo "    export PATH=\"$program_folder/bin:\$PATH\""
    exec "$program_folder/bin/menueditor"
    ;;
test)
    install_missing "${build_packages[@]}" "${test_packages[@]}" "${package_packages[@]}" "${package_check_packages[@]}"
    cmake --preset ci
    cmake --build --preset ci -j "$jobs"
    ctest --preset ci -j "$jobs"
    build_package
    tests/packaging/check-package.sh "$package_file"
    run_fuzzers
    ;;
package)
    install_missing "${build_packages[@]}" "${package_packages[@]}"
    build_package
    echo "dev.sh: $package_file"
    ;;
*)
    usage
    ;;
esac
