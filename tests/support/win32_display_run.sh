#!/usr/bin/env bash
# Runs a command on a private X display (Xvfb with openbox as window manager)
# inside a Wine session of its own that belongs to that display.
#   win32_display_run.sh SOURCE_DIR WINE_PREFIX COMMAND [ARGS...]
# The command finds the display in DISPLAY and Wine's prefix in WINEPREFIX.
# The display's scale is 96 DPI (100 %), or TESSARIN_WINE_DPI.
set -euo pipefail
source_dir=$1
prefix=$2
shift 2
wine_script="$source_dir/scripts/wine"

state=$(mktemp -d)
xvfb_pid=""
openbox_pid=""
cleanup() {
    "$wine_script" "$prefix" stop || true
    [ -n "$openbox_pid" ] && kill "$openbox_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$state"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$state/display" 2>"$state/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$state/display" ] && break
    sleep 0.1
done
[ -s "$state/display" ] || { cat "$state/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$state/display")"
openbox --sm-disable >"$state/openbox.log" 2>&1 &
openbox_pid=$!

# Wine's desktop process takes the display of the session's first program:
# the session has to begin here, with DISPLAY set.
export WINEPREFIX="$prefix" WINEDEBUG=-all
"$wine_script" "$prefix" stop
"$wine_script" "$prefix" start
# Set each time, since the prefix is shared; Wine reads the scale from there
# as each program starts.
"$wine_script" "$prefix" run reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
    /t REG_DWORD /d "${TESSARIN_WINE_DPI:-96}" /f >/dev/null
"$@"
