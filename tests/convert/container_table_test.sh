#!/usr/bin/env bash
# Every output container the window proposes, with every codec of the list,
# through run_job and the transcoder the platform ships: each cell is either
# refused before the run (and forcing it through does not end "complete"),
# or converts and passes the output check with stereo audio in that codec.
# A new FFmpeg that changes a cell fails here.
#   container_table_test.sh FFMPEG FFPROBE native|windows RUN_JOB [ARGS...]
# The Linux ffmpeg makes the clip and ffprobe checks the outputs; with
# "windows", RUN_JOB is a Wine command and paths go over drive Z:.
set -euo pipefail
ffmpeg=$1 ffprobe=$2 style=$3
shift 3
run_job=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-containers.XXXXXX")
trap 'rm -rf "$work"' EXIT
path_for_job() { if [ "$style" = windows ]; then local p=${1//\//\\}; echo "Z:$p"; else echo "$1"; fi; }

# The window keeps the input's extension, so each input is a clip of that
# container: H.264 video (MPEG-2 in VOB, as DVDs have it) and AC3 5.1 audio
# (AAC 5.1 in FLV, which cannot hold AC3).
make_clip() {  # make_clip PATH VIDEO AUDIO
    "$ffmpeg" -v error -y -f lavfi -i testsrc2=size=64x48:rate=10 \
        -f lavfi -i sine=frequency=440:sample_rate=48000 -t 3 \
        -c:v "$2" -c:a "$3" -ac 6 "$1"
}

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
for extension in mkv avi mp4 mov m4v flv vob ts mts m2ts mpg mpeg; do
    input="$work/clip & co.$extension"
    video=libx264 source_audio=ac3
    # MPEG-PS holds MPEG-2 video (H.264 in it reads back as audio).
    case $extension in vob | mpg | mpeg) video=mpeg2video ;; esac
    if [ "$extension" = flv ]; then source_audio=aac; fi
    make_clip "$input" "$video" "$source_audio"
    for pair in FLAC:flac AAC:aac VORBIS:vorbis MP2:mp2; do
        codec=${pair%%:*} audio=${pair#*:}
        output="$work/[Mirelo]clip & co $codec.$extension"
        status=0
        "${run_job[@]}" --codec "$codec" "$(path_for_job "$input")" "$(path_for_job "$output")" \
            >"$work/run.txt" 2>&1 || status=$?
        report=$(tr -d '\r' <"$work/run.txt")
        if [ "$status" -eq 4 ]; then
            grep -q "^refused: $codec audio cannot be stored in .$extension files. Please choose " \
                <<<"$report" || fail "$extension $codec: refused without the note's text: $report"
            status=0
            "${run_job[@]}" --force --codec "$codec" "$(path_for_job "$input")" \
                "$(path_for_job "$output")" >"$work/run.txt" 2>&1 || status=$?
            report=$(tr -d '\r' <"$work/run.txt")
            if [ "$status" -eq 0 ] || grep -q '^check: complete' <<<"$report"; then
                fail "$extension $codec: refused, but this FFmpeg converts it: $report"
            else
                echo "$extension $codec: refused before the run; forced: $(grep -E '^(exit code|check)' <<<"$report" | tr '\n' ' ')"
            fi
            continue
        fi
        if [ "$status" -ne 0 ] || ! grep -q '^check: complete' <<<"$report"; then
            fail "$extension $codec: not refused, but not converted: $report"
            continue
        fi
        got=$("$ffprobe" -v error -select_streams a -show_entries stream=codec_name,channels \
            -of csv=p=0 "$output" | sed '/^$/d' | sort -u)
        # MP4 stores MPEG-1 audio of any layer under one object type, which
        # FFmpeg reads back as mp3.
        if [ "$got" != "$audio,2" ] && ! [ "$audio,$extension,$got" = "mp2,mp4,mp3,2" ]; then
            fail "$extension $codec: complete, but the output's audio is '$got'"
        else
            echo "$extension $codec: converted, $got"
        fi
    done
done
exit $((failures > 0))
