#!/usr/bin/env bash
# Makes docs/preview.png: the editor and its device preview side by side on Xvfb under openbox,
# with a menu loaded, walked in the preview into "Einstellungen" and onto an entry with an
# umlaut, and Enter pressed there, so that the status line names the routine.
# With "a00" after it, the preview's character set is HD44780 A00 and the picture is
# docs/preview-a00.png: the cursor stands on "Größe wählen", which the display shows with β for
# ß, and the closed "Messen" carries the mark of the warning below it.
# Usage: docs/make-preview-screenshot.sh [MENUEDITOR [a00]]   (needs Xvfb, openbox, xdotool, ImageMagick)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
editor=${1:-$root/build/release/src/editor/menueditor}
charset=${2:-}
picture=$root/docs/preview${charset:+-$charset}.png
source "$root/tests/editor/xvfb-session.sh"

command -v import >/dev/null || fail "ImageMagick's import is not installed"
skip_without_display_tools
start_display
start_window_manager
copy_editor "$editor"
if [ -n "$charset" ]; then
    # The choice is kept for the menu file by the first 16 hexadecimal digits of the SHA-256 of its path.
    key=$(printf '%s' "$program_dir/Menü.txt" | sha256sum | cut -c1-16)
    mkdir -p "$XDG_CONFIG_HOME/menueditor"
    printf '[Zeichensatz]\n%s=%s\n' "$key" "$charset" >"$XDG_CONFIG_HOME/menueditor/menueditor.ini"
fi
start_editor
wait_for_managed_editor
printf '%s\r\n' '1-Start|' '1.1-Messen|' '1.1.1-Spannung|MessU' '1.1.2-Strom :I| MessI ' \
    '1.1.3-Temperatur|MessT' '1.1.4-Durchfluß|MessF' '1.2-Einstellungen|' '1.2.1-Kontrast|SetKontrast' \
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
if [ -n "$charset" ]; then
    # Onto "Größe wählen" of the main menu; "Messen" stays closed over its "Durchfluß".
    xdotool key --delay 100 Return Down Down Down
else
    xdotool key --delay 100 Return Down Return Down Return
fi
sleep 0.5

# Both windows with their frames: the screen around them is black, and -trim cuts it away.
import -window root "$session_dir/screen.png"
convert "$session_dir/screen.png" -trim +repage "$picture"
echo "wrote $picture"
