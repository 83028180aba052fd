#!/usr/bin/env bash
# Start-up of the built program: it looks for bin/ffmpeg beside its own
# executable, whatever the working directory.
# Usage: start_up_test.sh TESSARIN_EXECUTABLE
set -euo pipefail

built=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen TESSARIN_AUTO_ANSWER=1 TESSARIN_EXIT_AFTER_SHOW=1

fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/app" "$work/elsewhere"
cp "$built" "$work/app/tessarin"

# No transcoder: only the fatal message, then status 1.
status=0
(cd "$work/elsewhere" && "$work/app/tessarin") >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status without a transcoder"
grep -q "Cannot find ffmpeg. Please re-install Tessarin." "$work/err" || fail "no fatal message"
! grep -q "window shown" "$work/out" || fail "a window appeared without a transcoder"

# A folder named ffmpeg passes the start-up test.
mkdir -p "$work/app/bin/ffmpeg"
(cd "$work/elsewhere" && "$work/app/tessarin") >"$work/out" 2>"$work/err" ||
    fail "did not start with a folder named ffmpeg: $(cat "$work/err")"
grep -q "window shown, transcoder $work/app/bin/ffmpeg\$" "$work/out" || fail "$(cat "$work/out")"

# From another working directory, through a link, the same transcoder.
ln -s "$work/app/tessarin" "$work/elsewhere/tessarin"
mkdir -p "$work/elsewhere/bin/ffmpeg"
(cd / && "$work/elsewhere/tessarin") >"$work/out" 2>"$work/err" || fail "did not start via a link"
grep -q "window shown, transcoder $work/app/bin/ffmpeg\$" "$work/out" || fail "$(cat "$work/out")"
echo "start-up behaves"
