#!/usr/bin/env bash
# The real program as a desktop meets it, under a private X server: its
# window's class is the one the desktop entry names, so docks tie the two
# together.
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
start_program "$program"
window=$(wait_for_window "$program_pid" Tessarin) || fail "no window: $(cat "$work/err")"

# Docks match the class of WM_CLASS (not its instance name) against the entry.
xdotool search --class "^$wm_class\$" 2>/dev/null | grep -qx "$window" ||
    fail "the window's class is not the entry's StartupWMClass '$wm_class'"

type_keys "$window" Escape
wait_for_exit "$program_pid" || fail "Escape did not close the window"
echo "the window's class matches the desktop entry"
