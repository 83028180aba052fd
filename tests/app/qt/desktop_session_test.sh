#!/usr/bin/env bash
# The real program as a desktop meets it, under a private X server: its
# window's class is the one the desktop entry names, so docks tie the two
# together, and the desktop's own file chooser (Qt's GTK platform theme)
# opens with a title for each Browse.
# Usage: desktop_session_test.sh TESSARIN_EXECUTABLE DESKTOP_ENTRY
set -euo pipefail

program=$(realpath "$1")
entry=$2
work=$(mktemp -d)
source "$(dirname "$0")/x_session.sh"
trap 'stop_x_session; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

wm_class=$(sed -n 's/^StartupWMClass=//p' "$entry")
[ -n "$wm_class" ] || fail "$entry has no StartupWMClass"

start_x_session
touch "$work/movie.mkv"
# GTK's accessibility bridge would wait for a bus that this session lacks.
start_program env QT_QPA_PLATFORMTHEME=gtk3 NO_AT_BRIDGE=1 "$program" "$work/movie.mkv"
window=$(wait_for_window "$program_pid" Tessarin) || fail "no window: $(cat "$work/err")"

# Docks match the class of WM_CLASS (not its instance name) against the entry.
xdotool search --class "^$wm_class\$" 2>/dev/null | grep -qx "$window" ||
    fail "the window's class is not the entry's StartupWMClass '$wm_class'"

# Focus starts on the input path: two Tabs reach Browse, one more Browse output.
for step in "Tab Tab|Open" "Tab|Save As"; do
    IFS='|' read -r keys title <<<"$step"
    # shellcheck disable=SC2086
    type_keys "$window" $keys space
    chooser=
    for _ in $(seq 150); do
        chooser=$(windows_named "$program_pid" "$title" | head -n1)
        [ -n "$chooser" ] && break
        sleep 0.1
    done
    if [ -z "$chooser" ]; then
        for shown in $(xdotool search --onlyvisible --pid "$program_pid"); do
            echo "shown: '$(xdotool getwindowname "$shown")'" >&2
        done
        fail "no chooser titled '$title'"
    fi
    type_keys "$chooser" Escape
    for _ in $(seq 100); do
        [ -z "$(windows_named "$program_pid" "$title")" ] && break
        sleep 0.1
    done
done
type_keys "$window" Escape
wait_for_exit "$program_pid" || fail "Escape did not close the window"
echo "the window's class matches the desktop entry; both choosers have titles"
