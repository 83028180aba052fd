#!/usr/bin/env bash
# The real tessarin.exe under Wine, as a user meets it: started without and
# with bin\ffmpeg.exe, looked at from outside, driven by keyboard, and
# photographed. Run through tests/support/win32_display_run.sh.
#   win32_program_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1
build_dir=$2
source "$source_dir/tests/support/win32_script_checks.sh"
source "$source_dir/tests/support/wait_for_exit.sh"
shots="$build_dir/screenshots"
mkdir -p "$shots"
work=$(mktemp -d)
program_pid=""
trap 'rm -rf "$work"' EXIT


# Waits until the probe's listing holds a line matching the pattern.
wait_for_line() {
    local pattern=$1
    for _ in $(seq 120); do
        if probe list >"$work/windows" 2>/dev/null && grep -qx -- "$pattern" "$work/windows"; then
            return 0
        fi
        sleep 0.5
    done
    echo "no window line matching: $pattern" >&2
    cat "$work/windows" >&2 || true
    return 1
}

# The X window Wine made for a top-level window of this exact title.
x_window() {
    local title=$1 id
    for id in $(xdotool search --name "$title" 2>/dev/null); do
        if [ "$(xdotool getwindowname "$id")" = "$title" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}


# Browse, the system's Open dialog with the path typed in, then Transcode,
# all by keyboard. Focus starts on the input path; Tab twice reaches Browse,
# and from Browse five more (Browse output, the codec, the sound, Cancel)
# reach Transcode once Browse output is enabled.
choose_input_and_transcode() {
    local window=$1 path=$2 dialog
    xdotool windowactivate --sync "$window" key Tab Tab space
    check "Browse opens the Open dialog" wait_for_line 'window|#32770|Open'
    dialog=$(x_window Open || true)
    if [ -n "$dialog" ]; then
        xdotool windowactivate --sync "$dialog" type --delay 20 "$path"
        xdotool key Return
    fi
    wait_for_line 'child|Button|1006|1|1|Transcode' >/dev/null || true
    xdotool windowactivate --sync "$window" key Tab Tab Tab Tab Tab space
}

# 1. Without the transcoder: the fatal message, nothing else, status 1.
mkdir -p "$work/no-transcoder"
cp "$build_dir/tessarin.exe" "$work/no-transcoder/"
wine_run "$work/no-transcoder/tessarin.exe" &
program_pid=$!
check "the fatal message appears" wait_for_line 'window|#32770|tessarin'
check "it names the missing transcoder" \
    grep -qx 'child|Static|[0-9-]*|1|1|Fatal error. ~Cannot find ffmpeg.exe. Please re-install Tessarin.' "$work/windows"
check "no main window" bash -c "! grep -q '^window|#32770|Tessarin$' '$work/windows'"
box=$(x_window tessarin || true)
if [ -n "$box" ]; then xdotool windowactivate --sync "$box" key Return; fi
wait_for_exit "$program_pid" || kill "$program_pid" 2>/dev/null || true
check "the program ends with status 1 (status $exit_status)" test "$exit_status" = 1

# 2. With it: the main window, its controls in template order, idle state.
wine_run "$build_dir/tessarin.exe" &
program_pid=$!
check "the main window appears" wait_for_line 'window|#32770|Tessarin'
awk '/^window\|/ { inside = ($0 == "window|#32770|Tessarin") } inside && /^child\|/' \
    "$work/windows" | cut -d'|' -f2-4 >"$work/controls"
cat >"$work/expected" <<'LIST'
Static|-1|1
Static|-1|1
Static|-1|1
Static|-1|1
Static|-1|1
Static|-1|1
Static|1009|1
Edit|1000|1
Edit|1001|1
Button|1002|1
Button|1003|0
ComboBox|1004|1
ComboBox|1012|1
Static|1013|1
Button|1005|1
Button|1006|0
msctls_progress32|1008|1
Static|1010|1
Static|1011|1
LIST
check "19 controls in template order; Browse output and Transcode disabled" \
    diff "$work/expected" "$work/controls"
main=$(x_window Tessarin || true)
check "the main window has an X window" test -n "$main"
size_at_96=$(probe size Tessarin || true)
sleep 1
[ -z "$main" ] || import -window "$main" "$shots/win32-main-window.png"

# The About box from the system menu's command.
probe about Tessarin || true
check "the About box appears" wait_for_line 'window|#32770|About Tessarin'
check "the About box shows the version" grep -qx 'child|Static|-1|1|1|Tessarin Version 1.2' "$work/windows"
about=$(x_window "About Tessarin" || true)
sleep 1
if [ -n "$about" ]; then
    import -window "$about" "$shots/win32-about-box.png"
    # OK is the About box's default button.
    xdotool windowactivate --sync "$about" key Return
fi
for _ in $(seq 40); do
    x_window "About Tessarin" >/dev/null || break
    sleep 0.25
done
check "Enter closes the About box" bash -c "! xdotool search --name '^About Tessarin$' >/dev/null 2>&1"

# 3. A real conversion by keyboard alone: Browse, the system's Open dialog,
# Transcode, the completion question.
clip="$work/clip one.mkv"
ffmpeg -v error -y -f lavfi -i testsrc2=size=64x48:rate=10 -f lavfi \
    -i sine=frequency=440:sample_rate=48000 -t 30 -c:v libx264 -preset ultrafast \
    -c:a ac3 -ac 6 "$clip"
windows_clip="Z:$(printf '%s' "$clip" | tr / '\\')"
windows_output="Z:$(printf '%s' "$work/[Mirelo]clip one.mkv" | tr / '\\')"
choose_input_and_transcode "$main" "$windows_clip"
check "the input path and the proposed output" \
    wait_for_line "child|Edit|1001|1|1|$(printf '%s' "$windows_output" | sed 's/[][\\.]/\\&/g')"
sleep 0.5
import -window "$main" "$shots/win32-main-window-running.png"
# FFmpeg runs on a console of its own that has no window (Windows' class, then Wine's).
probe list >"$work/windows-running" 2>/dev/null || true
check "no console window beside the window while FFmpeg runs" \
    bash -c "! grep -Eq '^window\|(ConsoleWindowClass|WineConsoleClass)\|' '$work/windows-running'"
check "the completion question" wait_for_line \
    "child|Static|[0-9-]*|1|1|Transcoding complete!~Please transfer the output video to Mirelo's Documents by iTunes.~Do you want to show the output video?"
question=$(x_window tessarin || true)
if [ -n "$question" ]; then
    import -window "$question" "$shots/win32-completion-question.png"
    xdotool windowactivate --sync "$question" key n
fi
output="$work/[Mirelo]clip one.mkv"
check "the output has stereo Vorbis audio" test "$(ffprobe -v error -select_streams a:0 \
    -show_entries stream=codec_name,channels -of csv=p=0 "$output")" = "vorbis,2"
video_md5() { ffmpeg -v error -i "$1" -map 0:v:0 -c copy -f md5 -; }
check "and the video stream unchanged" test "$(video_md5 "$output")" = "$(video_md5 "$clip")"

# Escape, while no job runs, ends the program.
[ -z "$main" ] || xdotool windowactivate --sync "$main" key Escape
wait_for_exit "$program_pid" || kill "$program_pid" 2>/dev/null || true
check "Escape ends the idle program (status $exit_status)" test "$exit_status" = 0

# 4. A transcoder that cannot be started (a folder named ffmpeg.exe passes
# start-up), beside a prober that reads the input: the message on the
# window's thread, then status -1.
mkdir -p "$work/broken/bin/ffmpeg.exe"
cp "$build_dir/bin/ffprobe.exe" "$work/broken/bin/"
rm -f "$output"  # no overwrite question this time
cp "$build_dir/tessarin.exe" "$work/broken/"
wine_run "$work/broken/tessarin.exe" &
program_pid=$!
check "the window appears despite the folder" wait_for_line 'window|#32770|Tessarin'
main=$(x_window Tessarin || true)
[ -z "$main" ] || choose_input_and_transcode "$main" "$windows_clip"
check "the launch failure is reported" \
    wait_for_line 'child|Static|[0-9-]*|1|1|Cannot create transcoding process'
box=$(x_window tessarin || true)
if [ -n "$box" ]; then xdotool windowactivate --sync "$box" key Return; fi
wait_for_exit "$program_pid" || kill "$program_pid" 2>/dev/null || true
check "then the program ends with status -1 (status $exit_status)" test "$exit_status" = 255

# 5. A file on the command line, as Explorer's "Open with" and shortcuts pass
# it: chosen as Browse would choose it, whatever the name holds.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
grep_quoted() { printf '%s' "$1" | sed 's/[][\\.^$*]/\\&/g'; }
for case in "a clip & 100%.mkv|VORBIS" "ünï ^ (50%).mp4|AAC"; do
    name=${case%|*}
    codec=${case#*|}
    : >"$work/$name"
    wine_run "$build_dir/tessarin.exe" "$(windows_path "$work/$name")" &
    program_pid=$!
    check "$name: the input" \
        wait_for_line "child|Edit|1000|1|1|$(grep_quoted "$(windows_path "$work/$name")")"
    check "$name: the proposed output" grep -qx \
        "child|Edit|1001|1|1|$(grep_quoted "$(windows_path "$work/[Mirelo]$name")")" "$work/windows"
    check "$name: the codec for its type" grep -qx "child|ComboBox|1004|1|1|$codec" "$work/windows"
    check "$name: Transcode enabled" grep -qx 'child|Button|1006|1|1|Transcode' "$work/windows"
    main=$(x_window Tessarin || true)
    [ -z "$main" ] || xdotool windowactivate --sync "$main" key Escape
    wait_for_exit "$program_pid" || kill "$program_pid" 2>/dev/null || true
    check "$name: then ends as usual (status $exit_status)" test "$exit_status" = 0
done

# A name that is no file: the message, then the window without an input.
wine_run "$build_dir/tessarin.exe" "$(windows_path "$work/gone.mkv")" &
program_pid=$!
check "a missing file is reported" wait_for_line \
    "child|Static|[0-9-]*|1|1|$(grep_quoted "$(windows_path "$work/gone.mkv")") cannot be opened. Please choose a video file."
box=$(x_window tessarin || true)
[ -z "$box" ] || xdotool windowactivate --sync "$box" key Return
check "then the window has no input" wait_for_line 'child|Edit|1000|1|1|'
main=$(x_window Tessarin || true)
[ -z "$main" ] || xdotool windowactivate --sync "$main" key Escape
wait_for_exit "$program_pid" || kill "$program_pid" 2>/dev/null || true

# An unknown option: the usage in a box, no window, status 2.
wine_run "$build_dir/tessarin.exe" --bogus &
program_pid=$!
check "--bogus: the usage" wait_for_line \
    "child|Static|[0-9-]*|1|1|Unknown option '--bogus'.~~Usage: tessarin.exe \[options\] \[FILE...\].*"
check "--bogus: no main window" bash -c "! grep -qx 'window|#32770|Tessarin' '$work/windows'"
box=$(x_window tessarin || true)
[ -z "$box" ] || xdotool windowactivate --sync "$box" key Return
wait_for_exit "$program_pid" || kill "$program_pid" 2>/dev/null || true
check "--bogus: status 2 (status $exit_status)" test "$exit_status" = 2

# Several files: the list window, read, converted by keyboard, one summary.
mkdir -p "$work/list"
cp "$build_dir/test-clips/clip.mkv" "$work/list/movie one.mkv"
cp "$build_dir/test-clips/clip-aac.mp4" "$work/list/plays.mp4"
wine_run "$build_dir/tessarin.exe" "$(windows_path "$work/list/movie one.mkv")" \
    "$(windows_path "$work/list/plays.mp4")" &
program_pid=$!
check "two files open the list window" wait_for_line 'window|#32770|Tessarin — 2 files'
check "no main window beside it" bash -c "! grep -qx 'window|#32770|Tessarin' '$work/windows'"
check "Convert is on once both are read" wait_for_line 'child|Button|1106|1|1|&Convert'
check "the sound is Standard at first" grep -qx 'child|ComboBox|1115|1|1|Standard' "$work/windows"
list=$(x_window "Tessarin — 2 files" || true)
[ -z "$list" ] || import -window "$list" "$shots/win32-list-window.png"
# Alt+S reaches the sound list, Down chooses the next sound; it is kept for
# the next start and the list converts with it.
[ -z "$list" ] || xdotool windowactivate --sync "$list" key alt+s Down
check "Clear dialogue chosen by keyboard" wait_for_line 'child|ComboBox|1115|1|1|Clear dialogue'
kept_sound=$(wine_run reg query 'HKCU\Software\Tessarin' /v Sound 2>/dev/null | tr -d '\r' || true)
check "and kept in the registry" grep -Eq 'Sound +REG_SZ +clear-dialogue$' <<<"$kept_sound"
sleep 0.5
[ -z "$list" ] || import -window "$list" "$shots/win32-list-window-clear-dialogue.png"
[ -z "$list" ] || xdotool windowactivate --sync "$list" key alt+c
check "one summary" wait_for_line 'child|Static|1111|1|1|1 converted, 1 skipped, 0 could not be read, 0 failed'
box=$(x_window tessarin || true)
[ -z "$box" ] || import -window "$box" "$shots/win32-list-summary.png"
[ -z "$box" ] || xdotool windowactivate --sync "$box" key Escape
list=$(x_window "Tessarin — 2 files" || true)
[ -z "$list" ] || xdotool windowactivate --sync "$list" key Escape
wait_for_exit "$program_pid" || kill "$program_pid" 2>/dev/null || true
check "the list window ends with status 0 (status $exit_status)" test "$exit_status" = 0
check "the AC3 movie was converted" test -s "$work/list/[Mirelo]movie one.mkv"
check "the AAC one was skipped" test ! -e "$work/list/[Mirelo]plays.mp4"
check "the converted one has stereo Vorbis audio" test "$(ffprobe -v error -select_streams a:0 \
    -show_entries stream=codec_name,channels -of csv=p=0 "$work/list/[Mirelo]movie one.mkv")" = "vorbis,2"
# The next start, and the tests after this one, begin with Standard again.
wine_run reg delete 'HKCU\Software\Tessarin' /v Sound /f >/dev/null 2>&1 || true

# 6. At 150 % (144 DPI): the window grows with the scale; the layout test
# (window_win32_144dpi) holds its controls apart and its texts whole.
wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
wine_run "$build_dir/tessarin.exe" &
program_pid=$!
check "the window at 144 DPI" wait_for_line 'window|#32770|Tessarin'
size_at_144=$(probe size Tessarin || true)
main=$(x_window Tessarin || true)
sleep 1
[ -z "$main" ] || import -window "$main" "$shots/win32-main-window-144dpi.png"
[ -z "$main" ] || xdotool windowactivate --sync "$main" key Escape
wait_for_exit "$program_pid" || kill "$program_pid" 2>/dev/null || true
wine_run reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null
grown() {  # both sides by 1.35 to 1.65 times
    local w96=${size_at_96%x*} h96=${size_at_96#*x} w144=${size_at_144%x*} h144=${size_at_144#*x}
    [ -n "$w96" ] && [ -n "$w144" ] &&
        ((w144 * 100 >= w96 * 135 && w144 * 100 <= w96 * 165 &&
            h144 * 100 >= h96 * 135 && h144 * 100 <= h96 * 165))
}
check "the client grows with the scale ($size_at_96 at 96 DPI, $size_at_144 at 144)" grown

report
