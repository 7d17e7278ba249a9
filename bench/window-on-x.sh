#!/usr/bin/env bash
# The editor on a real X server (Xvfb, with openbox when it is installed) on a big menu:
# "laden", "alles öffnen", End, Home, "löschen" and "alles schliessen", each timed until
# the window answers a right click again, with the program's memory after each.
# Usage: bench/window-on-x.sh [wide|deep|onemenu [NODES]]
set -Eeuo pipefail
# A step that fails ends the measurement, and says so once: which command, where, and its
# status (a failure inside $(...) is told by the command that used it).
report_failure() {
    local status=$?
    [ "$BASH_SUBSHELL" -eq 0 ] || return 0
    trap - ERR
    echo "window-on-x.sh: \"$BASH_COMMAND\" ended with status $status (line $1 of ${BASH_SOURCE[1]##*/})" >&2
}
trap 'report_failure $LINENO' ERR

cd "$(dirname "$0")/.."
shape=${1:-wide}
nodes=${2:-1000000}
source tests/editor/xvfb-session.sh

skip_without_display_tools
cmake --preset bench >/dev/null
cmake --build --preset bench -j 6 --target menueditor menueditor_makemenu >/dev/null
start_display
wm_pid=""
if command -v openbox >/dev/null 2>&1; then
    openbox >/dev/null 2>&1 &
    wm_pid=$!
    trap 'kill $wm_pid 2>/dev/null; end_session' EXIT
fi
# MENUEDITOR names another build of the editor to measure, an older one for instance.
copy_editor "${MENUEDITOR:-build/release/src/editor/menueditor}"
build/release/bench/menueditor_makemenu "$shape" "$nodes" "$program_dir/Menü.txt"
start_editor

# The measurement's own steps are kept short, so that its floor stays small against what
# it measures: xdotool's click sleeps 100 ms after the click unless told not to, and the
# popup is looked for every 10 ms.
# A right click opens the popup once the window handles events again; Qt on X may drop a
# press that waited behind a busy window, so the click is repeated until the popup shows.
open_popup() {
    local tries=3000
    popup_before=$(visible_windows)
    until [ "$(visible_windows)" -gt "$popup_before" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the window did not answer"
        xdotool mousemove --window "$editor_window" 50 34 mousemove --window "$editor_window" 30 14 click --delay 0 3
        sleep 0.01
    done
}

popup_closed() {
    local tries=3000
    until [ "$(visible_windows)" -le "$popup_before" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.01
    done
}

close_popup_with() {
    xdotool key --delay 0 "$@"
    popup_closed || fail "the popup menu did not close"
}

answer() {
    open_popup
    close_popup_with Escape
}

# A popup item on the first row, picked with the arrow keys.
item_then_answer() {
    local position=${popup_position[$1]}
    local keys=()
    for ((i = 0; i < position; i++)); do keys+=(Down); done
    open_popup
    close_popup_with "${keys[@]}" Return
    answer
}

key_then_answer() {
    xdotool key --window "$editor_window" "$1"
    answer
}

memory() {
    grep -E 'VmHWM|VmRSS' "/proc/$editor_pid/status" | tr -s ' \t' ' ' | tr '\n' ' '
}

measure() {
    local label=$1
    shift
    local start end
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    printf '%-22s %6.2f s   %s\n' "$label" "$(echo "$end - $start" | bc)" "$(memory)"
}

echo "$shape, $nodes nodes; each until the window answers a right click again"
measure "nothing (the floor)" answer
# A popup item that does nothing on a window holding no menu: the floor of a popup command.
measure "nothing, as a popup item" item_then_answer "alles schliessen"
measure "laden" item_then_answer laden
measure "alles öffnen" item_then_answer "alles öffnen"
measure "End" key_then_answer End
measure "Home" key_then_answer Home
measure "löschen" item_then_answer "löschen"
measure "alles schliessen" item_then_answer "alles schliessen"
