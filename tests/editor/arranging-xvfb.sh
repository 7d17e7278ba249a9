#!/usr/bin/env bash
# The clipboard and a drag with the mouse for real, on an X server under openbox: entries
# copied in the editor reach another program as text, text another program put on the
# clipboard is pasted as entries, and a real drag with the mouse moves an entry.
# Usage: arranging-xvfb.sh BUILD_DIR
set -euo pipefail

build_dir=$1
source "$(dirname "$0")/xvfb-session.sh"

skip_without_display_tools
command -v xclip >/dev/null 2>&1 || { echo "skipped: xclip is not installed"; exit 77; }
start_display
start_window_manager
install_editor "$build_dir"
printf '1-A|\r\n1.1-A1|Init\r\n2-B|\r\n3-C|\r\n' >"$program_dir/Menü.txt"
start_editor
wait_for_managed_editor
choose_at 30 14 laden

saved() {
    xdotool key --window "$editor_window" ctrl+s
    wait_for sh -c "printf '$1' | cmp -s - '$program_dir/Menü.txt'" ||
        fail "Menü.txt holds $(od -c "$program_dir/Menü.txt" | head -n 4), not $1"
}

# The first row, "A", copied: another program reads the menu file's lines, and the targets
# hold the editor's own type.
xdotool mousemove --window "$editor_window" 30 14 click 1
xdotool key --window "$editor_window" ctrl+c
clipboard_text() { test "$(xclip -selection clipboard -o 2>/dev/null)" = "$(printf '1-A|\n1.1-A1|Init')"; }
wait_for clipboard_text || fail "the clipboard holds $(xclip -selection clipboard -o 2>&1 | od -c | head -n 3)"
xclip -selection clipboard -t TARGETS -o | grep -qx 'application/x-menueditor-entries' ||
    fail "the clipboard offers no entries: $(xclip -selection clipboard -t TARGETS -o | tr '\n' ' ')"
echo "kopieren: another program reads the entries as the menu file's lines"

# Text from another program, indented with a tab, pasted as the last children of "A".
printf 'Eins\n\tZwei\n' | xclip -selection clipboard
xdotool mousemove --window "$editor_window" 30 14 click 1
xdotool key --window "$editor_window" ctrl+shift+v
saved '1-A|\r\n1.1-A1|Init\r\n1.2-Eins|\r\n1.2.1-Zwei|\r\n2-B|\r\n3-C|\r\n'
echo "einsetzen: text from another program became two entries"

# A real drag with the mouse: "A" from the first row to below the last one, the end of the
# top level, in small steps as a hand moves.
xdotool mousemove --window "$editor_window" 30 14 mousedown 1
sleep 0.3
for y in 18 22 30 45 60 80 100 120 140 160 165; do
    xdotool mousemove --window "$editor_window" 40 "$y"
    sleep 0.1
done
sleep 0.5
xdotool mouseup 1
saved '1-B|\r\n2-C|\r\n3-A|\r\n3.1-A1|Init\r\n3.2-Eins|\r\n3.2.1-Zwei|\r\n'
kill -0 "$editor_pid" || fail "the editor ended"
echo "a drag with the mouse moved \"A\" with its subtree to the end of the top level"
