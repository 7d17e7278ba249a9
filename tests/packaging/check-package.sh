#!/usr/bin/env bash
# Checks the Debian package as a distribution would and then uses it: the desktop entry and
# the AppStream metadata validate, lintian finds no error and no warning the README's
# packaging section does not name, and the programs unpacked into a scratch root work from
# there: menu2asm exports a golden case, and the editor, whose program folder cannot be
# written, works on Menü.txt in a scratch data folder (offscreen, and under Xvfb, where
# "speichern" writes it), and so it does where it may write its program folder (as root).
# Usage: check-package.sh PACKAGE.deb
set -euo pipefail

package=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
source "$source_dir/tests/editor/xvfb-session.sh"

for tool in desktop-file-validate appstreamcli lintian dpkg-deb; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is not installed"
done

scratch=$(mktemp -d)
editor_pid=""
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
chmod 755 "$scratch"
root="$scratch/root"
dpkg-deb -x "$package" "$root"

desktop_entry="$root/usr/share/applications/menueditor.desktop"
[ -f "$desktop_entry" ] || fail "the package has no desktop entry"
desktop-file-validate "$desktop_entry" || fail "desktop-file-validate refuses the desktop entry"
grep -qx 'Exec=menueditor %f' "$desktop_entry" || fail "the desktop entry does not start menueditor with %f"
metainfo=$(find "$root/usr/share/metainfo" -name '*.metainfo.xml')
[ -n "$metainfo" ] || fail "the package has no AppStream metadata"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refuses $metainfo"
grep -q '<screenshot type="default">' "$metainfo" || fail "the AppStream metadata has no screenshot"
echo "desktop entry and AppStream metadata valid"

for size in 16 22 24 32 48 64 128 256; do
    icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/menueditor.png"
    file "$icon" | grep -q "PNG image data, $size x $size," || fail "$icon is not a PNG of $size by $size pixels"
done
[ -f "$root/usr/share/icons/hicolor/scalable/apps/menueditor.svg" ] || fail "the package has no SVG icon"
for page in menueditor menu2asm; do
    [ -f "$root/usr/share/man/man1/$page.1.gz" ] || fail "the package has no manual page $page.1"
done

# lintian's verdicts: no error, and each warning named in the README's packaging section.
lintian --tag-display-limit 0 "$package" >"$scratch/lintian.log" 2>&1 || true
cat "$scratch/lintian.log"
grep -q '^E: ' "$scratch/lintian.log" && fail "lintian finds errors in the package"
packaging_section=$(sed -n '/^## Packaging/,/^## /p' "$source_dir/README.md")
for tag in $(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$scratch/lintian.log" | sort -u); do
    grep -qF "\`$tag\`" <<<"$packaging_section" || fail "lintian warns $tag, which the README's packaging section does not name"
done
echo "lintian: no errors, no warnings beyond the README's"

# The programs from the unpacked package, on the libraries the package depends on.
golden_menu="$source_dir/tests/data/editor/measuring/menu.txt"
golden_asm="$source_dir/tests/data/export/worked_example/expected.asm"
"$root/usr/bin/menu2asm" "$golden_menu" -o - | cmp - "$golden_asm" || fail "the packaged menu2asm exports $golden_menu wrongly"
version=$(dpkg-deb -f "$package" Version)
[ "$("$root/usr/bin/menueditor" --version)" = "Menüeditor $version" ] || fail "menueditor --version does not say $version"
echo "menu2asm exports the golden case, menueditor --version says $version"

# The program folder /usr/bin is not the user's to write: the editor runs as a user without
# that right (nobody, when this is root) and with a data folder of its own.
user_prefix=()
if [ "$(id -u)" -eq 0 ]; then
    user_prefix=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
else
    chmod a-w "$root/usr/bin"
fi
data_home="$scratch/data"
mkdir -p "$data_home"
[ "$(id -u)" -eq 0 ] && chown 65534:65534 "$data_home"
data_folder="$data_home/menueditor"
# Each program here execs the next, so the editor keeps the process id that $! gives.
editor=(env -u MENUEDITOR_HOME XDG_DATA_HOME="$data_home" XDG_RUNTIME_DIR="$data_home" HOME="$data_home"
        "${user_prefix[@]}" "$root/usr/bin/menueditor")

QT_QPA_PLATFORM=offscreen "${editor[@]}" >"$scratch/offscreen.log" 2>&1 &
editor_pid=$!
wait_for test -d "$data_folder" || fail "the editor made no data folder: $(cat "$scratch/offscreen.log")"
kill -0 "$editor_pid" || fail "the editor ended: $(cat "$scratch/offscreen.log")"
kill "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=""
written=$(find "$root/usr/bin" -mindepth 1 ! -name menu2asm ! -name menueditor)
[ -z "$written" ] || fail "the editor wrote into its program folder: $written"
echo "offscreen: the editor started on $data_folder/Menü.txt"

if ! command -v Xvfb >/dev/null 2>&1 || ! command -v xdotool >/dev/null 2>&1; then
    echo "skipped the save under Xvfb: Xvfb or xdotool is not installed"
    exit 0
fi
start_display
trap 'end_session; cleanup' EXIT
read_popup_positions "$root/usr/bin/menueditor"
"${editor[@]}" >"$session_dir/editor.log" 2>&1 &
editor_pid=$!
wait_for find_editor_window || fail "no window named Menüeditor: $(cat "$session_dir/editor.log")"
[ "$(xdotool getwindowname "$editor_window")" = "Menüeditor – Menü.txt" ] ||
    fail "the caption is $(xdotool getwindowname "$editor_window")"
choose_at 30 14 speichern
wait_for test -s "$data_folder/Menü.txt" || fail "speichern wrote no $data_folder/Menü.txt"
printf '1-Start|\r\n' | cmp -s - "$data_folder/Menü.txt" || fail "$data_folder/Menü.txt holds $(od -c "$data_folder/Menü.txt")"
echo "Xvfb: \"speichern\" wrote $data_folder/Menü.txt"
kill "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=""

# Installed into a system prefix, the editor never keeps its menu beside itself, even where it
# may write there: as root, or here once the folder is writable.
chmod u+w "$root/usr/bin"
own_data_home="$scratch/own-data"
mkdir -p "$own_data_home"
own_data_folder="$own_data_home/menueditor"
env -u MENUEDITOR_HOME XDG_DATA_HOME="$own_data_home" XDG_RUNTIME_DIR="$session_dir" HOME="$own_data_home" \
    "$root/usr/bin/menueditor" >"$session_dir/editor.log" 2>&1 &
editor_pid=$!
wait_for find_editor_window || fail "no window named Menüeditor: $(cat "$session_dir/editor.log")"
choose_at 30 14 speichern
wait_for test -s "$own_data_folder/Menü.txt" ||
    fail "speichern with a writable program folder wrote no $own_data_folder/Menü.txt: $(ls "$root/usr/bin")"
written=$(find "$root/usr/bin" -mindepth 1 ! -name menu2asm ! -name menueditor)
[ -z "$written" ] || fail "the editor wrote into its writable program folder: $written"
echo "Xvfb: with /usr/bin writable, \"speichern\" still wrote $own_data_folder/Menü.txt"
