#!/usr/bin/env bash
# The real program killed by a signal during a real run: the transcoder's
# process group goes with it and the input stays as it was. TERM, INT and HUP
# are a close the user accepted (the program ends normally); KILL gives the
# program no chance to act, so the transcoder must be tied to it by the kernel.
# Usage: signal_test.sh TESSARIN_EXECUTABLE FFMPEG SIGNAL...
set -euo pipefail

program=$(realpath "$1")
ffmpeg=$2
shift 2
work=$(mktemp -d)
source "$(dirname "$0")/x_session.sh"
cleanup() {
    if [ -n "${program_pid:-}" ]; then kill -KILL "$program_pid" 2>/dev/null || true; fi
    if [ -n "${transcoder:-}" ]; then kill -KILL -- "-$transcoder" 2>/dev/null || true; fi
    stop_x_session
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A member of the group that is not a zombie: an orphan's zombie may wait for
# a reaper that never comes here.
group_alive() {
    ps -e -o pgid=,stat= | awk -v group="$1" '$1 == group && $2 !~ /^Z/ { found = 1 } END { exit !found }'
}

# Long enough that the conversion still runs when the signal comes.
input=$work/clip.mp4
"$ffmpeg" -nostdin -v error -f lavfi -i testsrc2=size=64x48:rate=1:duration=3600 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=3600 \
    -ac 2 -c:v mpeg4 -c:a ac3 -shortest "$input"
checksum=$(md5sum <"$input")
output="$work/[Mirelo]clip.mp4"

start_x_session
for signal in "$@"; do
    rm -f "$output"
    transcoder=
    start_program "$program" "$input"
    window=$(wait_for_window "$program_pid" Tessarin) || fail "no window: $(cat "$work/err")"
    # Tab order from the input edit: output edit, two Browse buttons, codec,
    # sound, Cancel, Transcode.
    type_keys "$window" Tab Tab Tab Tab Tab Tab Tab space
    for ((i = 0; i < 600; i++)); do
        transcoder=$(pgrep -P "$program_pid" -x ffmpeg || true)
        [ -z "$transcoder" ] || break
        kill -0 "$program_pid" 2>/dev/null || fail "SIG$signal: the program ended before its run"
        sleep 0.1
    done
    [ -n "$transcoder" ] || fail "SIG$signal: no transcoder started"
    # Until FFmpeg converts, a write to its dead reader would still kill it.
    for ((i = 0; i < 600; i++)); do
        [ "$(stat -c %s "$output")" -lt 1000000 ] || break
        group_alive "$transcoder" || break
        sleep 0.1
    done
    group_alive "$transcoder" || fail "SIG$signal: the transcoder ended before the signal"

    kill "-$signal" "$program_pid"
    for ((i = 0; i < 200; i++)); do
        group_alive "$transcoder" || break
        sleep 0.1
    done
    if group_alive "$transcoder"; then
        fail "SIG$signal: the transcoder's process group outlived the program"
    fi
    transcoder=
    wait_for_exit "$program_pid" || fail "SIG$signal: the program did not end"
    status=$exit_status
    program_pid=
    if [ "$signal" = KILL ]; then
        [ "$status" -eq $((128 + 9)) ] || fail "SIGKILL: exit status $status"
    else
        [ "$status" -eq 0 ] || fail "SIG$signal: exit status $status, expected a normal end"
    fi
    [ "$(md5sum <"$input")" = "$checksum" ] || fail "SIG$signal: the input changed"
    echo "SIG$signal: transcoder gone, exit status $status, input untouched"
done

# With a question open (the output of the last run exists) the signal ends
# the question and the window alike.
if [ "$*" != KILL ]; then
    start_program "$program" "$input"
    window=$(wait_for_window "$program_pid" Tessarin) || fail "no window: $(cat "$work/err")"
    type_keys "$window" Tab Tab Tab Tab Tab Tab Tab space
    wait_for_window "$program_pid" "$(basename "$program")" >/dev/null ||
        fail "no overwrite question"
    kill -TERM "$program_pid"
    wait_for_exit "$program_pid" || fail "SIGTERM did not end the program during a question"
    [ "$exit_status" -eq 0 ] || fail "SIGTERM during a question: exit status $exit_status"
    program_pid=
    echo "SIGTERM during a question: exit status 0"
fi
