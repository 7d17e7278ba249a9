#!/usr/bin/env bash
# The installed program on a real X server: a right click on the tree and "export" write
# the assembler file of the start-up menu into the program's directory. With "openbox", the
# same under a window manager, which frames the window only after it is shown; then the
# start-up layout and a row where the label used to stand are checked as well, and a new
# start over a saved menu, where "speichern" asks before it replaces the file.
# Usage: smoke-xvfb.sh BUILD_DIR EXPECTED_ASM [openbox]
set -euo pipefail

build_dir=$1
expected_asm=$2
window_manager=${3:-}
source "$(dirname "$0")/xvfb-session.sh"

skip_without_display_tools
start_display
[ "$window_manager" = openbox ] && start_window_manager
install_editor "$build_dir"
start_editor
[ -n "$window_manager" ] && wait_for_managed_editor

# The first row of the tree, the node "Start".
choose_at 30 14 export

wait_for test -s "$program_dir/Menü.asm" || fail "export wrote no Menü.asm"
cmp "$program_dir/Menü.asm" "$expected_asm" || fail "Menü.asm differs from $expected_asm"
[ ! -e "$program_dir/Menü.txt" ] || fail "export wrote a menu file"
kill -0 "$editor_pid" || fail "the editor ended"
echo "Menü.asm written by a right click and \"export\": $(wc -l <"$program_dir/Menü.asm") lines as expected"

[ -n "$window_manager" ] || exit 0

# Counting openbox's frame (25 pixels of height), the layout puts the field from 55 to 34
# pixels above the frame's bottom edge, that is from 30 to 9 pixels above the bottom of the
# inner window. Laid out without the frame, the field would stand 25 pixels higher, and a
# click 20 pixels above the bottom would find no control: the typed text would not reach it.
inner_height=$(xdotool getwindowgeometry --shell "$editor_window" | sed -n 's/^HEIGHT=//p')
field_y=$((inner_height - 20))
xdotool mousemove --window "$editor_window" 30 14 click 1
xdotool mousemove --window "$editor_window" 250 "$field_y" click 1
xdotool type --delay 20 Probe
choose_at 30 14 speichern
wait_for test -s "$program_dir/Menü.txt" || fail "speichern wrote no Menü.txt"
printf '1-Start|Probe\r\n' | cmp -s - "$program_dir/Menü.txt" ||
    fail "the click at y $field_y did not reach the field: Menü.txt holds $(od -c "$program_dir/Menü.txt" | head -n 2)"
echo "start-up layout: the field stands where the window manager's frame puts it"

# Made taller, the tree reaches where the label stands in the stored layout, 3270 twips
# (218 pixels) from the top; a row there takes the right click, and "löschen" removes it.
label_y=226
for i in $(seq 1 30); do printf '%d-Eintrag %d|\r\n' "$i" "$i"; done >"$program_dir/Menü.txt"
choose_at 30 14 laden
# The window manager may pass over a request that comes while it is busy: it is repeated.
grown() {
    xdotool windowsize "$editor_window" 309 $((inner_height + 200))
    sleep 0.2
    test "$(xdotool getwindowgeometry --shell "$editor_window" | sed -n 's/^HEIGHT=//p')" = $((inner_height + 200))
}
wait_for grown || fail "the window did not grow"
# The size is the X server's at once, the editor's layout a moment later: until then the
# click lands on the label, which lets it through to the window, and no popup opens;
# choose_at clicks again until the tree's popup does.
choose_at 30 "$label_y" löschen
choose_at 30 14 speichern
wait_for test "$(wc -l <"$program_dir/Menü.txt")" -eq 29 ||
    fail "no row was deleted where the label stood: $(wc -l <"$program_dir/Menü.txt") lines"
head -n 1 "$program_dir/Menü.txt" | grep -q '^1-Eintrag 1|' || fail "the wrong row was deleted"
kill -0 "$editor_pid" || fail "the editor ended"
echo "a right click where the label stood reached the tree's row"

# Started again over the saved menu, "speichern" asks before it puts the start-up tree in its
# place, and "Abbrechen", the default, leaves the file as it was.
kill "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
cp "$program_dir/Menü.txt" "$session_dir/saved.txt"
start_editor
wait_for_managed_editor
choose_at 30 14 speichern asks
question=$(other_editor_window)
[ -n "$question" ] || fail "no question window"
[ -n "${SMOKE_SCREENSHOT:-}" ] && command -v scrot >/dev/null && scrot -o "$SMOKE_SCREENSHOT"
xdotool key Return
wait_for windows_shown 1 || fail "the question did not close"
cmp -s "$program_dir/Menü.txt" "$session_dir/saved.txt" || fail "Abbrechen did not keep Menü.txt"
kill -0 "$editor_pid" || fail "the editor ended"
echo "speichern over a menu saved before the start asked first; Abbrechen kept its $(wc -l <"$program_dir/Menü.txt") lines"

# Unsaved work shows in the caption; closing with the window manager's Alt+F4 asks nothing,
# ends the program and keeps the work in the recovery file, with which the next start begins.
choose_at 30 14 einfügen
case "$(xdotool getwindowname "$editor_window")" in
Menüeditor\**) ;;
*) fail "the caption does not mark the change: $(xdotool getwindowname "$editor_window")" ;;
esac
xdotool key alt+F4
wait_for sh -c "! kill -0 $editor_pid 2>/dev/null" || fail "the editor did not end on close"
recovery=$(find "$XDG_DATA_HOME/menueditor/Wiederherstellung" -name 'Menü.txt.*.wiederherstellung' 2>/dev/null | head -n1)
[ -n "$recovery" ] || fail "closing kept no recovery file"
start_editor
wait_for windows_shown 2 || fail "the start told nothing of the recovered menu"
[ -n "${SMOKE_SCREENSHOT:-}" ] && command -v scrot >/dev/null && scrot -o "${SMOKE_SCREENSHOT%.png}-recovered.png"
xdotool key Return
wait_for windows_shown 1 || fail "the message did not close"
case "$(xdotool getwindowname "$editor_window")" in
Menüeditor\**) ;;
*) fail "the recovered menu is not marked unsaved" ;;
esac
cmp -s "$program_dir/Menü.txt" "$session_dir/saved.txt" || fail "the recovery changed Menü.txt"
echo "closing kept the change in $(basename "$recovery"); the next start began with it, marked unsaved"

# F4 opens the preview beside the window, drawn as a character display: its unlit cells, in the
# panel's colour, fill a good part of it. F4 in the preview closes it again.
xdotool windowactivate --sync "$editor_window" key F4
wait_for windows_shown 2 || fail "F4 opened no preview"
preview=$(xdotool search --onlyvisible --name 'Gerätevorschau' 2>/dev/null | head -n1)
[ -n "$preview" ] || fail "no window named Gerätevorschau"
if command -v import >/dev/null && command -v convert >/dev/null; then
    # The window is mapped before it is painted: its picture is taken until the cells show.
    cells=0
    preview_drawn() {
        import -window "$preview" "$session_dir/preview.png" 2>/dev/null || return 1
        cells=$(convert "$session_dir/preview.png" -fill black +opaque '#88B230' -fill white -opaque '#88B230' \
            -format '%[fx:round(mean*w*h)]' info:)
        [ "$cells" -gt 2000 ]
    }
    wait_briefly_for preview_drawn || fail "the preview shows no display: $cells pixels of its cells"
    [ -n "${SMOKE_SCREENSHOT:-}" ] && cp "$session_dir/preview.png" "${SMOKE_SCREENSHOT%.png}-preview.png"
    echo "F4 opened the preview, drawn with $cells pixels of unlit cells"
else
    echo "F4 opened the preview (ImageMagick is not installed: its picture is not looked at)"
fi
xdotool windowactivate --sync "$preview" key F4
wait_for windows_shown 1 || fail "F4 in the preview did not close it"
kill -0 "$editor_pid" || fail "the editor ended"

# The keys on a real X server. Ctrl+L loads a one-entry menu in place of the recovered one. The
# Menu key opens one popup, not a second one from the server's own context menu event for the
# key; Escape closes it. In the field, where the X11 key scheme takes Ctrl+E for the end of
# the line, Ctrl+E exports; Shift+Tab, Einfg and Ctrl+S then insert into the tree and save it.
rm -f "$program_dir/Menü.asm"
printf '1-Start|\r\n' >"$program_dir/Menü.txt"
xdotool windowactivate --sync "$editor_window"
xdotool mousemove --window "$editor_window" 50 34 mousemove --window "$editor_window" 30 14 click 1
xdotool key ctrl+l
wait_for sh -c "! xdotool getwindowname $editor_window | grep -q '^Menüeditor\*'" || fail "Ctrl+L did not load"
xdotool mousemove --window "$editor_window" 50 34 mousemove --window "$editor_window" 30 14 click 1
xdotool key Menu
wait_for windows_shown 2 || fail "the Menu key opened no popup"
# A second popup, from the server's context menu event for the key, would follow the first
# within a few milliseconds: no window can say that none is coming, so the check gives it time.
sleep 0.3
[ "$(visible_windows)" -eq 2 ] || fail "the Menu key opened $(($(visible_windows) - 1)) popups"
xdotool key Escape
wait_for windows_shown 1 || fail "Escape did not close the popup"
xdotool key Tab
xdotool type --delay 20 Taste
xdotool key Home ctrl+e
wait_for test -s "$program_dir/Menü.asm" || fail "Ctrl+E in the field wrote no Menü.asm"
xdotool key shift+Tab Insert ctrl+s
wait_for grep -q '^1\.1-leer|' "$program_dir/Menü.txt" || fail "Einfg and Ctrl+S saved no new entry"
printf '1-Start|Taste\r\n1.1-leer|\r\n' | cmp -s - "$program_dir/Menü.txt" ||
    fail "Ctrl+S saved $(od -c "$program_dir/Menü.txt" | head -n 3)"
kill -0 "$editor_pid" || fail "the editor ended"
echo "the Menu key opened one popup; Ctrl+E in the field exported, Einfg and Ctrl+S in the tree saved"
