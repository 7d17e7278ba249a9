#!/usr/bin/env bash
# The editor on a real X server with its accessibility read over AT-SPI, as Orca reads it:
# the tree control with the rows shown, their names and states, following "laden",
# "alles öffnen" and the keys. Runs itself in a D-Bus session of its own with the AT-SPI bus.
# Usage: atspi-xvfb.sh BUILD_DIR
set -euo pipefail

build_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3
[ -x "$python" ] || python=python3

launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
if [ -z "$launcher" ] || ! command -v dbus-run-session >/dev/null 2>&1 || ! "$python" -c 'import dbus' 2>/dev/null; then
    echo "skipped: the AT-SPI bus, dbus-run-session or python3-dbus is not installed"
    exit 77
fi
if [ -z "${MENUEDITOR_ATSPI_SESSION:-}" ]; then
    export MENUEDITOR_ATSPI_SESSION=1
    exec dbus-run-session -- "$0" "$@"
fi

source "$here/xvfb-session.sh"
skip_without_display_tools
start_display
start_window_manager
"$launcher" --launch-immediately >"$session_dir/atspi.log" 2>&1 &
launcher_pid=$!
trap 'kill $launcher_pid 2>/dev/null; end_session' EXIT

copy_editor "$build_dir/src/editor/menueditor"
printf '1-Start|\r\n1.1-Anzeige|\r\n1.1.1-Kontrast|setKontrast\r\n1.2-Ton|\r\n2-Ende|\r\n' >"$program_dir/Menü.txt"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
start_editor
wait_for_managed_editor

# Compares what AT-SPI reads with the expected lines; a change may reach the reader late.
expect_tree() {
    local expected=$1 actual=""
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        actual=$("$python" "$here/atspi_tree.py" || true)
        [ "$actual" = "$expected" ] && return 0
        [ "$actual" = "no tree" ] && break
        sleep 0.3
    done
    diff <(echo "$expected") <(echo "$actual") >&2 || true
    fail "the tree read over AT-SPI differs ($2)"
}

expect_tree "1 rows
0 tree item Start: focused showing" "at start"

choose_at 30 14 laden
choose_at 30 14 "alles öffnen"
expect_tree "5 rows
0 tree item Start: expandable expanded focused selected showing
1 tree item Anzeige: expandable expanded showing
2 tree item Kontrast: showing
3 tree item Ton: showing
4 tree item Ende: showing" "after laden and alles öffnen"

xdotool key --window "$editor_window" Down Down
expect_tree "5 rows
0 tree item Start: expandable expanded showing
1 tree item Anzeige: expandable expanded showing
2 tree item Kontrast: focused selected showing
3 tree item Ton: showing
4 tree item Ende: showing" "after Down, Down"

# Left goes to the parent, Left again collapses it.
xdotool key --window "$editor_window" Left Left
expect_tree "4 rows
0 tree item Start: expandable expanded showing
1 tree item Anzeige: collapsed expandable focused selected showing
2 tree item Ton: showing
3 tree item Ende: showing" "after Left, Left"

kill -0 "$editor_pid" || fail "the editor ended"
if grep -q -E 'ERROR: AddressSanitizer|runtime error' "$session_dir/editor.log"; then
    cat "$session_dir/editor.log" >&2
    fail "the sanitizers reported an error"
fi
echo "the tree reads over AT-SPI as shown, through laden, alles öffnen and the keys"
