#!/usr/bin/env bash
# Makes docs/screenshot.png: the editor on Xvfb with the six-entry example menu loaded,
# expanded, and "Info" clicked so that its function text shows.
# Usage: docs/make-screenshot.sh [MENUEDITOR]   (needs Xvfb, xdotool and ImageMagick)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
editor=${1:-$root/build/release/src/editor/menueditor}
source "$root/tests/editor/xvfb-session.sh"

command -v import >/dev/null || fail "ImageMagick's import is not installed"
skip_without_display_tools
start_display
copy_editor "$editor"
start_editor
cp "$root/tests/data/editor/six-node/menu.txt" "$program_dir/Menü.txt"
# Xvfb has no window manager, so the window has no frame; at the outer size a common frame
# gives it (8 x 27 pixels more than the inner size), the layout rule shows the window as it
# looks on a desktop.
xdotool windowsize "$editor_window" 317 271
wait_for test "$(xdotool getwindowgeometry --shell "$editor_window" | grep HEIGHT)" = HEIGHT=271

# The tree's rows, from the top of the tree at 4 pixels.
row_height=17
row() { echo $((4 + $1 * row_height + row_height / 2)); }

choose_at 30 "$(row 0)" laden
choose_at 30 "$(row 0)" "alles öffnen"
xdotool mousemove --window "$editor_window" 60 "$(row 2)" mousemove --window "$editor_window" 50 "$(row 1)" click 1
wait_for test -n "$(xdotool getwindowfocus 2>/dev/null)"
import -window "$editor_window" "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"
