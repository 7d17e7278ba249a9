#!/usr/bin/env bash
# Makes docs/preview.png: the editor and its device preview side by side on Xvfb under openbox,
# with a menu loaded, walked in the preview into "Einstellungen" and onto an entry with an
# umlaut, and Enter pressed there, so that the status line names the routine.
# Usage: docs/make-preview-screenshot.sh [MENUEDITOR]   (needs Xvfb, openbox, xdotool, ImageMagick)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
editor=${1:-$root/build/release/src/editor/menueditor}
source "$root/tests/editor/xvfb-session.sh"

command -v import >/dev/null || fail "ImageMagick's import is not installed"
skip_without_display_tools
start_display
start_window_manager
copy_editor "$editor"
start_editor
wait_for_managed_editor
printf '%s\r\n' '1-Start|' '1.1-Messen|' '1.1.1-Spannung|MessU' '1.1.2-Strom :I| MessI ' \
    '1.1.3-Temperatur|MessT' '1.2-Einstellungen|' '1.2.1-Kontrast|SetKontrast' \
    '1.2.2-Helligkeit ändern|SetHell' '1.2.3-Licht ein-aus|ToggleLight' '1.3-Info|ShowInfo' \
    '1.4-Größe wählen|' '2-Ende|PowerOff' | iconv -f UTF-8 -t WINDOWS-1252 >"$program_dir/Menü.txt"
choose_at 30 14 laden
# The preview opens beside the editor's right edge: room for it on the screen.
xdotool windowmove --sync "$editor_window" 20 40
sleep 0.3
xdotool windowactivate --sync "$editor_window" key F4
wait_for windows_shown 2 || fail "F4 opened no preview"
preview=$(xdotool search --onlyvisible --name 'Gerätevorschau' | head -n1)
xdotool windowactivate --sync "$preview"
xdotool key --delay 100 Return Down Return Down Return
sleep 0.5

# Both windows with their frames: the screen around them is black, and -trim cuts it away.
import -window root "$session_dir/screen.png"
convert "$session_dir/screen.png" -trim +repage "$root/docs/preview.png"
echo "wrote $root/docs/preview.png"
