#!/usr/bin/env bash
# Start-up of the program and its command line, through the tests' build of
# the front end (boxes printed to stderr, window state printed to stdout):
# it looks for bin/ffmpeg and bin/ffprobe beside its own executable, whatever
# the working directory, and opens a file given as its argument.
# Usage: start_up_test.sh TEST_FRONT_END
set -euo pipefail

built=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/app" "$work/elsewhere"
cp "$built" "$work/app/tessarin"

# No transcoder: only the fatal message, then status 1.
status=0
(cd "$work/elsewhere" && "$work/app/tessarin") >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status without a transcoder"
grep -q "Cannot find ffmpeg. Please re-install Tessarin." "$work/err" || fail "no fatal message"
! grep -q "window shown" "$work/out" || fail "a window appeared without a transcoder"

# The transcoder alone: the prober is missing, and the message names it.
mkdir -p "$work/app/bin/ffmpeg"
status=0
(cd "$work/elsewhere" && "$work/app/tessarin") >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status without a prober"
grep -q "Cannot find ffprobe. Please re-install Tessarin." "$work/err" || fail "no ffprobe message"
! grep -q "window shown" "$work/out" || fail "a window appeared without a prober"

# Folders named ffmpeg and ffprobe pass the start-up test.
mkdir -p "$work/app/bin/ffprobe"
(cd "$work/elsewhere" && "$work/app/tessarin") >"$work/out" 2>"$work/err" ||
    fail "did not start with folders named ffmpeg and ffprobe: $(cat "$work/err")"
grep -q "window shown, transcoder $work/app/bin/ffmpeg\$" "$work/out" || fail "$(cat "$work/out")"

# A link whose target was removed is missing: the transcoder could not run.
rmdir "$work/app/bin/ffprobe"
ln -s "$work/gone/ffprobe" "$work/app/bin/ffprobe"
status=0
(cd "$work/elsewhere" && "$work/app/tessarin") >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status with a dangling prober link"
grep -q "Cannot find ffprobe. Please re-install Tessarin." "$work/err" || fail "dangling link taken"
rm "$work/app/bin/ffprobe"
mkdir -p "$work/app/bin/ffprobe"

# From another working directory, through a link, the same transcoder.
ln -s "$work/app/tessarin" "$work/elsewhere/tessarin"
mkdir -p "$work/elsewhere/bin/ffmpeg" "$work/elsewhere/bin/ffprobe"
(cd / && "$work/elsewhere/tessarin") >"$work/out" 2>"$work/err" || fail "did not start via a link"
grep -q "window shown, transcoder $work/app/bin/ffmpeg\$" "$work/out" || fail "$(cat "$work/out")"

# The command line. Each case: arguments (relative to $work/videos), the exit
# status, and a text expected in stdout and in stderr ('-' for none expected).
# What ends without a window is answered without any display too: over SSH,
# on a text console, in scripts.
mkdir -p "$work/videos/a folder"
touch "$work/videos/movie.VOB" "$work/videos/it's \"quoted\".mkv"
cases=(
    "movie.VOB|0|input: $work/videos/movie.VOB|-"
    "./movie.VOB|0|output: $work/videos/[Mirelo]movie.VOB|-"
    "movie.VOB|0|codec: MP2|-"
    "it's \"quoted\".mkv|0|output: $work/videos/[Mirelo]it's \"quoted\".mkv|-"
    "missing.mkv|0|transcode enabled: 0|missing.mkv cannot be opened. Please choose a video file."
    "file://$work/videos/it's%20%22quoted%22.mkv|0|input: $work/videos/it's \"quoted\".mkv|-"
    "http://example.org/movie.VOB|0|transcode enabled: 0|http://example.org/movie.VOB cannot be opened."
    "--version|0|Tessarin 1.2.0.1|-"
    "--help|0|Usage: tessarin|-"
    "--help-all|0|Usage: tessarin|-"
    "--frobnicate|2|-|Unknown option 'frobnicate'"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r arguments expected_status expected_out expected_err <<<"$entry"
    argv=("$arguments")
    display=()
    if [ "$expected_status" -ne 0 ] || [[ "$arguments" == --* ]]; then
        display=(-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
    fi
    status=0
    (cd "$work/videos" && env "${display[@]}" "$work/app/tessarin" "${argv[@]}") >"$work/out" \
        2>"$work/err" || status=$?
    [ "$status" -eq "$expected_status" ] ||
        fail "tessarin $arguments: exit status $status, expected $expected_status: $(cat "$work/err")"
    if [ "$expected_out" != - ]; then
        grep -qF -- "$expected_out" "$work/out" ||
            fail "tessarin $arguments: stdout lacks '$expected_out': $(cat "$work/out")"
    fi
    if [ "$expected_err" != - ]; then
        grep -qF -- "$expected_err" "$work/err" ||
            fail "tessarin $arguments: stderr lacks '$expected_err': $(cat "$work/err")"
    fi
    if [ "$expected_status" -ne 0 ] || [[ "$arguments" == --* ]]; then
        ! grep -q "window shown" "$work/out" || fail "tessarin $arguments showed the window"
    fi
done
# Qt's own options are Qt's, not unknown ones.
(cd "$work/videos" && "$work/app/tessarin" -platform offscreen movie.VOB) >"$work/out" 2>"$work/err" ||
    fail "Qt's -platform option was refused: $(cat "$work/err")"
grep -qF "input: $work/videos/movie.VOB" "$work/out" || fail "with -platform: $(cat "$work/out")"
grep -qx "Tessarin 1.2.0.1" <(cd "$work/videos" && "$work/app/tessarin" --version) ||
    fail "--version is not the single line 'Tessarin 1.2.0.1'"
(cd "$work/videos" && "$work/app/tessarin" missing.mkv) | grep -qx "input: " ||
    fail "a missing file was chosen as the input"
# A name that is no UTF-8 (Latin-1), given as bytes: the field shows its
# display form, and the file is found, not refused as missing.
latin1=$(printf 'Caf\351.mkv')
touch "$work/videos/$latin1"
(cd "$work/videos" && "$work/app/tessarin" "$latin1") >"$work/out" 2>"$work/err" ||
    fail "a Latin-1 name was refused: $(cat "$work/err")"
grep -qxF 'input: '"$work"'/videos/Caf\xE9.mkv' "$work/out" || fail "a Latin-1 name: $(cat "$work/out")"
! grep -q "cannot be opened" "$work/err" || fail "a Latin-1 name: $(cat "$work/err")"
# Several files, or a folder, open the list window instead; its readers need
# a prober that starts (this one reads nothing).
rmdir "$work/app/bin/ffprobe"
printf '#!/bin/sh\nexit 1\n' >"$work/app/bin/ffprobe"
chmod +x "$work/app/bin/ffprobe"
(cd "$work/videos" && "$work/app/tessarin" movie.VOB missing.mkv) >"$work/out" 2>"$work/err" ||
    fail "two files were refused: $(cat "$work/err")"
grep -qxF "list shown: Tessarin — 2 files" "$work/out" || fail "two files: $(cat "$work/out")"
grep -qxF "row: $work/videos/missing.mkv" "$work/out" || fail "two files: $(cat "$work/out")"
! grep -q "window shown" "$work/out" || fail "two files showed the main window"
(cd "$work/videos" && "$work/app/tessarin" "a folder") >"$work/out" 2>"$work/err" ||
    fail "a folder was refused: $(cat "$work/err")"
grep -qxF "list shown: Tessarin — 0 files" "$work/out" || fail "a folder: $(cat "$work/out")"
# The list keeps the Latin-1 name's bytes, given or found in a folder.
mkdir "$work/latin1"
cp "$work/videos/$latin1" "$work/latin1/"
(cd "$work/videos" && "$work/app/tessarin" "$latin1" movie.VOB) >"$work/out" 2>"$work/err" ||
    fail "two files with a Latin-1 name were refused: $(cat "$work/err")"
LC_ALL=C grep -qxF "row: $work/videos/$latin1" "$work/out" || fail "given: $(cat "$work/out")"
(cd "$work/videos" && "$work/app/tessarin" "$work/latin1") >"$work/out" 2>"$work/err" ||
    fail "a folder with a Latin-1 name was refused: $(cat "$work/err")"
LC_ALL=C grep -qxF "row: $work/latin1/$latin1" "$work/out" || fail "in a folder: $(cat "$work/out")"
echo "start-up behaves"
