#!/usr/bin/env bash
# The program as built for installing obeys no test variables: run under a
# real X server and answered by keys, it waits for its user.
# Usage: shipped_program_test.sh TESSARIN_EXECUTABLE (with bin/ffmpeg beside it)
set -euo pipefail

program=$(realpath "$1")
work=$(mktemp -d)
source "$(dirname "$0")/x_session.sh"
trap 'stop_x_session; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

for name in TESSARIN_AUTO_ANSWER TESSARIN_EXIT_AFTER_SHOW; do
    ! grep -qaF "$name" "$program" || fail "$program still holds $name"
done

start_x_session
expect_window_until_closed "$program"

mkdir "$work/alone"
cp "$program" "$work/alone/tessarin"
expect_fatal_box "$work/alone/tessarin"
echo "the shipped program waits for its user"
