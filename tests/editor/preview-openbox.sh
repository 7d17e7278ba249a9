#!/usr/bin/env bash
# The preview under a window manager, with restarts between: F4 leaves the keyboard focus where
# it was and F6 moves it into the preview and back; the preview opens again after the editor
# closed with it open; both windows open exactly where they were left, however often the
# preview opens and closes, and always inside the screen, also scaled by two or with a kept
# place off the screen.
# Usage: preview-openbox.sh EDITOR
set -euo pipefail

editor=$1
source "$(dirname "$0")/xvfb-session.sh"

skip_without_display_tools
start_display
start_window_manager
copy_editor "$editor"
settings="$XDG_CONFIG_HOME/menueditor/menueditor.ini"

find_preview() {
    preview=$(xdotool search --onlyvisible --name 'Gerätevorschau' 2>/dev/null | head -n1)
    [ -n "$preview" ]
}

# x y width height of a window's inside on the screen.
place_of() {
    xdotool getwindowgeometry --shell "$1" | sed -n 's/^[XYWIDTHEG]*=//p' | tr '\n' ' ' | sed 's/ $//'
}

# Waits until a window's place has held still for half a second, and gives it.
settled_place_of() {
    local window=$1 last="" now tries=60
    while :; do
        now=$(place_of "$window")
        [ "$now" = "$last" ] && break
        last=$now
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the window does not come to rest: $now"
        sleep 0.5
    done
    echo "$now"
}

open_preview() {
    xdotool windowactivate --sync "$editor_window" key F4
    wait_for windows_shown 2 || fail "F4 opened no preview"
    wait_for find_preview || fail "no window named Gerätevorschau"
}

close_preview() {
    xdotool windowactivate --sync "$editor_window" key F4
    wait_for windows_shown 1 || fail "F4 did not close the preview"
}

quit_editor() {
    xdotool windowactivate --sync "$editor_window" key alt+F4
    wait_for sh -c "! kill -0 $editor_pid 2>/dev/null" || fail "the editor did not end on close"
    wait "$editor_pid" 2>/dev/null || true
}

active_is() { test "$(xdotool getactivewindow 2>/dev/null)" = "$1"; }

start_editor
wait_for_managed_editor
open_preview
# The editor keeps the focus: Einfg and Strg+S reach the tree at once.
sleep 0.3
active_is "$editor_window" || fail "F4 gave the focus to the preview"
xdotool key Insert ctrl+s
wait_for grep -q 'leer|' "$program_dir/Menü.txt" 2>/dev/null || fail "Einfg and Strg+S after F4 did not reach the tree"
xdotool key F6
wait_for active_is "$preview" || fail "F6 did not move the focus into the preview"
xdotool key F6
wait_for active_is "$editor_window" || fail "F6 in the preview did not move the focus back"
echo "F4 left the focus in the editor; F6 moved it into the preview and back"

xdotool windowmove --sync "$preview" 520 300
left=$(settled_place_of "$preview")
for round in 1 2 3; do
    close_preview
    open_preview
    now=$(settled_place_of "$preview")
    [ "$now" = "$left" ] || fail "opened the ${round}. time at $now, left at $left"
done
echo "the preview opened three times where it was left: $left"

xdotool windowmove --sync "$editor_window" 40 60
xdotool windowsize --sync "$editor_window" 360 300
editor_left=$(settled_place_of "$editor_window")
quit_editor
grep -qx 'offen=true' "$settings" || fail "closing the editor kept the preview closed: $(cat "$settings")"
for round in 1 2; do
    start_editor
    wait_for windows_shown 2 || fail "the preview did not open again with the ${round}. start"
    wait_for find_preview || fail "no window named Gerätevorschau"
    wait_for_managed_editor
    now=$(settled_place_of "$preview")
    [ "$now" = "$left" ] || fail "the ${round}. start opened the preview at $now, left at $left"
    now=$(settled_place_of "$editor_window")
    [ "$now" = "$editor_left" ] || fail "the ${round}. start opened the editor at $now, left at $editor_left"
    # Opened with the start, the preview leaves the focus in the editor until F6.
    active_is "$editor_window" || fail "the ${round}. start gave the focus to the preview"
    xdotool key F6
    wait_for active_is "$preview" || fail "F6 after the ${round}. start did not reach the preview"
    xdotool key F6
    wait_for active_is "$editor_window" || fail "F6 after the ${round}. start did not come back"
    quit_editor
done
echo "two starts opened the preview at $left and the editor at $editor_left again"

# Inside the screen, frame included: the inside is at least a title bar below the top.
inside_screen() {
    local x y width height
    read -r x y width height <<<"$(settled_place_of "$1")"
    [ "$x" -ge 0 ] && [ "$y" -ge 10 ] && [ $((x + width)) -le 1024 ] && [ $((y + height)) -le 768 ] ||
        fail "$2: the window stands at $x $y, $width × $height, not inside the screen"
}

sed -i 's/^Rahmen=.*/Rahmen=@Rect(900 -40 400 300)/' "$settings"
start_editor
wait_for find_preview || fail "no preview after a place half off the screen"
inside_screen "$preview" "a place half off the screen"
quit_editor
echo "a place kept half off the screen opened inside it"

QT_SCALE_FACTOR=2 start_editor
wait_for find_preview || fail "no preview scaled by two"
inside_screen "$preview" "scaled by two"
inside_screen "$editor_window" "the editor scaled by two"
quit_editor
echo "scaled by two, both windows opened inside the screen"
