#!/usr/bin/env bash
# The real tessarin-cli.exe and bin\ffmpeg.exe under Wine, from outside: its
# exit statuses, its outputs read back with the Linux ffprobe, names in a
# console and through a pipe, and a console's Ctrl+C during a conversion. Run
# through tests/support/win32_display_run.sh.
#   cli_win32_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
source "$source_dir/tests/support/win32_script_checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cli="$build_dir/tessarin-cli.exe"
name='Amélie – 東京.mkv'
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
# make_clip OUTPUT SECONDS AUDIO_OPTIONS...: the shipped ffmpeg.exe has no
# generators, so the Linux ffmpeg makes them.
make_clip() {
    local output=$1 seconds=$2
    shift 2
    ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=5 -f lavfi \
        -i sine=frequency=440:sample_rate=48000 -t "$seconds" "$@" \
        -c:v libx264 -preset ultrafast "$output"
}
listing() { (cd "$1" && find . | LC_ALL=C sort); }
streams() { ffprobe -v error -show_entries stream=codec_type,codec_name,channels -of csv=p=0 "$1"; }
video_md5() { ffmpeg -v error -i "$1" -map 0:v:0 -c copy -f md5 -; }

# A folder that converts fully: an AC3 movie and one that already plays.
movies="$work/movies"
mkdir "$movies"
make_clip "$movies/$name" 2 -c:a ac3 -ac 6
make_clip "$movies/plays.mp4" 2 -c:a aac -ac 2
# The same with a file FFmpeg cannot read.
broken="$work/broken"
cp -r "$movies" "$broken"
printf 'not a movie\n%.0s' $(seq 100) >"$broken/broken.mkv"

# status | what | arguments
cases=(
    "2|a PATH that does not exist|$(windows_path "$work/nowhere")"
    "2|a PATH that does not exist beside one that does|--dry-run $(windows_path "$work/nowhere") $(windows_path "$movies")"
    "2|an unknown option|--bogus $(windows_path "$movies")"
    "2|a codec it does not know|--codec opus $(windows_path "$movies")"
    "2|no PATH|--recursive"
    "0|--help|--help"
    "0|--version|--version"
)
before=$(listing "$work")
for row in "${cases[@]}"; do
    IFS='|' read -r expected what arguments <<<"$row"
    status=0
    # Word splitting gives the arguments; none of them holds a space.
    wine_run "$cli" $arguments >"$work/.out" 2>"$work/.err" || status=$?
    check "$what ends with status $expected (status $status)" test "$status" = "$expected"
    if [ "$expected" = 2 ]; then
        check "$what is told on standard error" test -s "$work/.err"
    fi
done
rm -f "$work/.out" "$work/.err"
check "none of them wrote anything" test "$(listing "$work")" = "$before"

# --dry-run: the plan, and nothing written.
before=$(listing "$movies")
status=0
wine_run "$cli" --dry-run "$(windows_path "$movies")" >"$work/dry-run.txt" || status=$?
check "a dry run ends with status 0 (status $status)" test "$status" = 0
check "a dry run writes nothing" test "$(listing "$movies")" = "$before"
check "a dry run tells what it would convert" grep -qF \
    "would convert $(windows_path "$movies/$name") to $(windows_path "$movies/[Mirelo]$name")" \
    "$work/dry-run.txt"

# In a console, names are written as the console's own UTF-16: a terminal
# (Wine's console on a pseudo-terminal) shows them whole. The escape
# sequences of the live display show that the program saw a console. The
# movie is named on the command line, which reaches wmain in UTF-16.
console_command=$(printf 'stty cols 300 rows 40; %q %q run %q --dry-run %q' \
    "$source_dir/scripts/wine" "$WINEPREFIX" "$cli" "$(windows_path "$movies/$name")")
script -qec "$console_command" /dev/null </dev/null >"$work/console.txt" 2>&1 || true
tr -d '\r\n' <"$work/console.txt" >"$work/console-joined.txt"
check "the console shows the name whole" grep -qF \
    "would convert $(windows_path "$movies/$name") to" "$work/console-joined.txt"
check "the program drew on a console" grep -qF $'\e[' "$work/console-joined.txt"

# A folder that converts fully: status 0, the AC3 movie's output checked,
# the one that plays left alone. Through a pipe, names arrive in UTF-8.
status=0
wine_run "$cli" "$(windows_path "$movies")" >"$work/movies.txt" || status=$?
check "a folder that converts fully ends with status 0 (status $status)" test "$status" = 0
output="$movies/[Mirelo]$name"
check "the AC3 movie's output has the video and stereo Vorbis audio" \
    test "$(streams "$output" | tr '\n' ' ')" = "h264,video vorbis,audio,2 "
check "and the video stream unchanged" test "$(video_md5 "$output")" = "$(video_md5 "$movies/$name")"
check "the movie that plays has no output and nothing else is left" \
    test "$(listing "$movies")" = "$(printf '.\n./%s\n./%s\n./plays.mp4' "$name" "[Mirelo]$name")"
check "names come through a pipe in UTF-8" grep -qxF \
    "converted $(windows_path "$movies/$name") to $(windows_path "$output")" "$work/movies.txt"
# The dry runs above read both movies: the library memory (in the prefix's
# %LOCALAPPDATA%) recalls them by their names.
check "the summary" grep -qxF \
    "1 converted, 1 skipped, 0 could not be read, 0 failed (2 remembered, not read again)" \
    "$work/movies.txt"
status=0
wine_run "$cli" --quiet "$(windows_path "$movies")" >/dev/null || status=$?
check "again, with the output there, status 0 (status $status)" test "$status" = 0

# An unreadable file: status 1, the rest converted all the same.
status=0
wine_run "$cli" "$(windows_path "$broken")" >"$work/broken.txt" || status=$?
check "a folder with an unreadable file ends with status 1 (status $status)" test "$status" = 1
check "the unreadable file is named" grep -qF "could not read $(windows_path "$broken/broken.mkv")" \
    "$work/broken.txt"
check "the AC3 movie beside it is converted" \
    test "$(streams "$broken/[Mirelo]$name" | tr '\n' ' ')" = "h264,video vorbis,audio,2 "

# A console's Ctrl+C during a long conversion: it reaches tessarin-cli.exe
# alone, which stops FFmpeg, reports the file stopped, leaves no output, and
# ends with status 130.
long="$work/long"
mkdir "$long"
make_clip "$long/$name" 600 -c:a ac3 -ac 6 -b:a 192k
before=$(listing "$long")
status=0
wine_run "$build_dir/console_interrupt.exe" '"event":"progress"' "$(windows_path "$cli")" --json \
    "$(windows_path "$long")" >"$work/interrupted.txt" || status=$?
check "interrupted, it ends with status 130 (status $status)" test "$status" = 130
check "only tessarin-cli.exe shares the console" \
    test "$(grep '^on the console: ' "$work/interrupted.txt")" = "on the console: tessarin-cli.exe"
check "the file is reported stopped" grep -qF '"verdict":"stopped"' "$work/interrupted.txt"
check "the summary counts it stopped" grep -qF '"stopped":1' "$work/interrupted.txt"
check "no FFmpeg is left running" grep -qx 'left running: 0' "$work/interrupted.txt"
check "nothing is left beside the input" test "$(listing "$long")" = "$before"

# A reader that goes away ("| head -n 1"): the closed pipe stops the run as
# an interruption does, with status 141, and nothing is left behind.
set +e +o pipefail
wine_run "$cli" --json "$(windows_path "$long")" | head -n 1 >"$work/head.txt"
status=${PIPESTATUS[0]}
set -e -o pipefail
check "a closed standard output ends it with status 141 (status $status)" test "$status" = 141
check "the reader got its one line" grep -qF '"event":"planned"' "$work/head.txt"
check "nothing is left beside the input once the reader has gone" test "$(listing "$long")" = "$before"

# A watch: a file copied in once the watch began converts once, another
# moved in too, and a console's Ctrl+C after the second ends it with 130.
# Wine's ReadDirectoryChangesW hears the copy's changes; whether a Linux
# writer holds a file, Wine cannot see.
watched="$work/watched"
mkdir "$watched"
(
    eventually grep -qsF '"event":"watching"' "$work/watch.txt"
    cp "$movies/$name" "$watched/first.mkv"
    eventually grep -qsF '"verdict":"converted"' "$work/watch.txt"
    cp "$movies/$name" "$work/second.mkv"
    mv "$work/second.mkv" "$watched/second.mkv"
) &
copier=$!
status=0
wine_run "$build_dir/console_interrupt.exe" '"event":"ended","index":1' "$(windows_path "$cli")" \
    --watch --json --library "$(windows_path "$work/library.sqlite")" \
    "$(windows_path "$watched")" >"$work/watch.txt" || status=$?
wait "$copier" || true
check "a watch ends with status 130 at a Ctrl+C (status $status)" test "$status" = 130
check "the watch converted each arrival once" \
    test "$(grep -cF '"verdict":"converted"' "$work/watch.txt")" = 2
check "the first arrival's output was checked" \
    test "$(streams "$watched/[Mirelo]first.mkv" | tr '\n' ' ')" = "h264,video vorbis,audio,2 "
check "the library memory was made where asked" test -s "$work/library.sqlite"

if [ "$failed" -gt 0 ]; then
    for file in "$work"/*.txt; do
        echo "--- $(basename "$file")" >&2
        cat "$file" >&2
    done
fi
report
