#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor (start) or runs all tests (test).
set -euo pipefail

cd "$(dirname "$0")"

build_packages=(cmake g++ make qt6-base-dev qt6-translations-l10n libbenchmark-dev)
test_packages=(xvfb xauth xdotool openbox nasm)

usage() {
    echo "usage: $0 start|test" >&2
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
    exec "$program_folder/bin/menueditor"
    ;;
test)
    install_missing "${build_packages[@]}" "${test_packages[@]}"
    cmake --preset ci
    cmake --build --preset ci -j "$jobs"
    ctest --preset ci -j "$jobs"
    ;;
*)
    usage
    ;;
esac
