#!/usr/bin/env bash
# The C++ sources as clang-format leaves them, by the .clang-format at the top of the tree.
# clang-format breaks lines differently from one major version to the next: the sources
# follow version 14 (Debian 12's), and another version skips the check (77) rather than fail.
# Usage: check-format.sh SOURCE_DIR
set -euo pipefail

cd "$1"
formatted_with=14

if ! command -v clang-format >/dev/null 2>&1; then
    echo "skipped: clang-format is not installed"
    exit 77
fi
version=$(clang-format --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != "$formatted_with" ]; then
    echo "skipped: clang-format $version; the sources follow version $formatted_with"
    exit 77
fi

if [ -d .git ] || [ -f .git ]; then
    mapfile -d '' sources < <(git ls-files -z -- '*.cpp' '*.h')
else
    mapfile -d '' sources < <(find src tools tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
if ! clang-format --dry-run --Werror "${sources[@]}" 2>"${TMPDIR:-/tmp}/clang-format.$$"; then
    grep -o '^[^:]*:[0-9]*' "${TMPDIR:-/tmp}/clang-format.$$" | sort -u | head -n 20 >&2
    rm -f "${TMPDIR:-/tmp}/clang-format.$$"
    echo "these lines are not as clang-format leaves them; run: clang-format -i \$(git ls-files '*.cpp' '*.h')" >&2
    exit 1
fi
rm -f "${TMPDIR:-/tmp}/clang-format.$$"
echo "${#sources[@]} sources as clang-format $version leaves them"
