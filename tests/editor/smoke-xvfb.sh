#!/usr/bin/env bash
# The installed program on a real X server: a right click on the tree and "export" write
# the assembler file of the start-up menu into the program's directory.
# Usage: smoke-xvfb.sh BUILD_DIR EXPECTED_ASM
set -euo pipefail

build_dir=$1
expected_asm=$2
source "$(dirname "$0")/xvfb-session.sh"

skip_without_display_tools
start_display
install_editor "$build_dir"
start_editor

# The first row of the tree, the node "Start".
choose_at 30 14 export

wait_for test -s "$program_dir/Menü.asm" || fail "export wrote no Menü.asm"
cmp "$program_dir/Menü.asm" "$expected_asm" || fail "Menü.asm differs from $expected_asm"
[ ! -e "$program_dir/Menü.txt" ] || fail "export wrote a menu file"
kill -0 "$editor_pid" || fail "the editor ended"
echo "Menü.asm written by a right click and \"export\": $(wc -l <"$program_dir/Menü.asm") lines as expected"
