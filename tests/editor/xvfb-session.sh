# Runs the editor on a private Xvfb display and drives it with xdotool, for the smoke test
# and the screenshot. Source it; every helper exits with a message when a step fails.

# Where each popup item stands among the items the arrow keys reach, as the program lists its
# shown items (menueditor --list-commands: id, caption and key, a line each, top to bottom).
declare -A popup_position=()
read_popup_positions() {
    local editor=$1
    local id caption key position=0
    while IFS=$'\t' read -r id caption key; do
        [ -n "$caption" ] || continue
        position=$((position + 1))
        popup_position[$caption]=$position
    done < <("$editor" --list-commands)
    [ "$position" -gt 0 ] || { echo "$editor --list-commands listed no popup items" >&2; exit 1; }
}

session_dir=""
xvfb_pid=""
window_manager_pid=""
editor_pid=""
editor_window=""

fail() {
    echo "$*" >&2
    exit 1
}

skip_without_display_tools() {
    local tool
    for tool in Xvfb xdotool; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "skipped: $tool is not installed"
            exit 77
        fi
    done
}

# Ends what the session started; a process that already ended is no failure here.
end_session() {
    set +e
    trap - ERR
    for pid in "$editor_pid" "$window_manager_pid" "$xvfb_pid"; do
        if [ -n "$pid" ]; then
            kill "$pid" 2>/dev/null
            wait "$pid" 2>/dev/null
        fi
    done
    [ -n "$session_dir" ] && rm -rf "$session_dir"
}

# Polls a condition given as a command, tries times ten to a second.
poll() {
    local tries=$1
    shift
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || return 1
        sleep 0.1
    done
}

# Polls for up to 30 seconds, or for up to 3.
wait_for() { poll 300 "$@"; }
wait_briefly_for() { poll 30 "$@"; }

# Starts Xvfb on the first free display; its number comes back through a pipe.
start_display() {
    session_dir=$(mktemp -d)
    trap end_session EXIT
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$session_dir/display" 2>"$session_dir/xvfb.log" &
    xvfb_pid=$!
    wait_for test -s "$session_dir/display" || fail "Xvfb did not start: $(cat "$session_dir/xvfb.log")"
    export DISPLAY=":$(head -n1 "$session_dir/display")"
    # Files the editor keeps in the user's data folder, and its settings, stay in the session.
    export XDG_DATA_HOME="$session_dir/data"
    export XDG_CONFIG_HOME="$session_dir/config"
}

# Runs openbox on the display, as a desktop would: it frames each window once it is shown.
start_window_manager() {
    if ! command -v openbox >/dev/null 2>&1; then
        echo "skipped: openbox is not installed"
        exit 77
    fi
    openbox --sm-disable >"$session_dir/openbox.log" 2>&1 &
    window_manager_pid=$!
    # Only a window manager tells how many desktops there are.
    wait_for xdotool get_num_desktops >/dev/null 2>&1 || fail "openbox did not start: $(cat "$session_dir/openbox.log")"
}

# Under a window manager: waits until it has taken the editor's window in and activated it.
wait_for_managed_editor() {
    wait_for test "$(xdotool getactivewindow 2>/dev/null)" = "$editor_window" ||
        fail "the window manager did not activate the editor"
}

# Installs the built editor into a prefix of the session's own; the installed program's
# directory is where it keeps Menü.txt and Menü.asm.
install_editor() {
    local build_dir=$1
    cmake --install "$build_dir" --prefix "$session_dir/installed" >"$session_dir/install.log" 2>&1 ||
        fail "cmake --install failed: $(cat "$session_dir/install.log")"
    program_dir="$session_dir/installed/bin"
    [ -x "$program_dir/menueditor" ] || fail "cmake --install put no menueditor into $program_dir"
}

# Copies the editor into a program directory of its own.
copy_editor() {
    local editor=$1
    program_dir="$session_dir/program"
    mkdir -p "$program_dir"
    cp "$editor" "$program_dir/menueditor"
}

start_editor() {
    read_popup_positions "$program_dir/menueditor"
    "$program_dir/menueditor" >"$session_dir/editor.log" 2>&1 &
    editor_pid=$!
    wait_for find_editor_window || fail "no window named Menüeditor: $(cat "$session_dir/editor.log")"
}

find_editor_window() {
    editor_window=$(xdotool search --onlyvisible --name 'Menüeditor' 2>/dev/null | head -n1)
    [ -n "$editor_window" ]
}

# xdotool fails when it finds no window, and also, with an X error and half a list, when a
# window goes away while it looks (a popup closing): that search is made again. Either way
# the count comes back, so that a caller under "set -e -o pipefail" goes on.
visible_windows() {
    local windows tries=100
    until windows=$(xdotool search --onlyvisible --pid "$editor_pid" 2>"$session_dir/xdotool.log"); do
        if ! grep -q 'X Error' "$session_dir/xdotool.log"; then
            windows=""
            break
        fi
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "xdotool fails again and again: $(cat "$session_dir/xdotool.log")"
    done
    if [ -n "$windows" ]; then
        printf '%s\n' "$windows" | wc -l
    else
        echo 0
    fi
}

# Conditions for wait_for, which counts the windows anew on each try.
windows_shown() { test "$(visible_windows)" -eq "$1"; }
more_windows_than() { test "$(visible_windows)" -gt "$1"; }
at_most_windows() { test "$(visible_windows)" -le "$1"; }

# A real right click at x, y inside the window, then the item picked with the arrow keys.
# With "asks" as fourth argument, the item opens a question, which stays open.
choose_at() {
    local x=$1 y=$2 item=$3 opens=0
    [ "${4:-}" = asks ] && opens=1
    local position=${popup_position[$item]}
    [ -n "$position" ] || fail "no popup item $item"
    local before
    before=$(visible_windows)
    # The pointer comes from elsewhere, as a hand's would: after an item was picked with
    # the keys, Qt on X takes the next press only once the pointer has moved.
    # Right after a popup closed, Qt may not take a press yet, so the click is repeated
    # (ten tries, each given three seconds); a click that never reaches the tree still fails.
    local tries=10
    while :; do
        xdotool mousemove --window "$editor_window" $((x + 20)) $((y + 20)) \
            mousemove --window "$editor_window" "$x" "$y" click 3
        wait_briefly_for more_windows_than "$before" && break
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "the popup menu did not open at $x, $y"
    done
    local keys=()
    for ((i = 0; i < position; i++)); do keys+=(Down); done
    xdotool key --delay 20 "${keys[@]}" Return
    if [ "$opens" = 1 ]; then
        wait_for windows_shown $((before + 1)) || fail "$item opened no question"
    else
        wait_for at_most_windows "$before" || fail "the popup menu did not close"
    fi
}

# The editor's window that is not its main window, such as an open question.
other_editor_window() {
    xdotool search --onlyvisible --pid "$editor_pid" 2>/dev/null | grep -vx "$editor_window" | head -n1
}
