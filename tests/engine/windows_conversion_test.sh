#!/usr/bin/env bash
# One real conversion per codec under Wine: run_job.exe reads the input with
# bin\ffprobe.exe and runs the window's command line through the engine and
# bin\ffmpeg.exe. The Linux ffmpeg makes the clip and checks the result.
# Then a film with every kind of track, what the shipped ffmpeg.exe says of
# itself, and a codec its container refuses.
# usage: windows_conversion_test.sh WINE_HELPER PREFIX RUN_JOB_EXE FFMPEG FFPROBE
set -euo pipefail
wine_helper=$1 prefix=$2 run_job=$3 ffmpeg=$4 ffprobe=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-windows-conversion.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Wine's drive Z: is the Unix root.
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }
video_md5() { "$ffmpeg" -v error -i "$1" -map 0:v:0 -c copy -f md5 -; }
audio_field() {
    "$ffprobe" -v error -select_streams a:0 -show_entries "stream=$2" -of default=nw=1:nk=1 "$1"
}

input="$work/Trip & Co ^ 100% été.mkv"
"$ffmpeg" -v error -y -f lavfi -i testsrc2=size=64x48:rate=10 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t 3 \
    -c:v libx264 -preset ultrafast -c:a ac3 -ac 6 "$input"
expected_md5=$(video_md5 "$input")

failures=0
for pair in FLAC:flac AAC:aac VORBIS:vorbis MP2:mp2; do
    codec=${pair%%:*} audio=${pair#*:}
    output="$work/[Mirelo]Trip & Co ^ 100% été $codec.mkv"
    if ! "$wine_helper" "$prefix" run "$run_job" --codec "$codec" \
        "$(windows_path "$input")" "$(windows_path "$output")" >"$work/run.txt" 2>&1; then
        echo "$codec: run_job failed:"; cat "$work/run.txt"
        failures=$((failures + 1))
        continue
    fi
    got_codec=$(audio_field "$output" codec_name)
    got_channels=$(audio_field "$output" channels)
    got_md5=$(video_md5 "$output")
    if [ "$got_codec" != "$audio" ] || [ "$got_channels" != 2 ] || [ "$got_md5" != "$expected_md5" ]; then
        echo "$codec: audio $got_codec/$got_channels channels, video $got_md5 (want $audio/2, $expected_md5)"
        failures=$((failures + 1))
    else
        echo "$codec: exit 0, $got_codec stereo, video unchanged"
    fi
done

# A film built like a real one, through bin\ffprobe.exe too: two audio tracks,
# two subtitles neither of them default, a font and chapters come out as they
# went in, and the whole-file check says so.
srt="$work/sub.srt" ass="$work/sub.ass" chapters="$work/chapters.txt" font="$work/font.ttf"
printf '1\n00:00:00,000 --> 00:00:01,000\nHello\n' >"$srt"
printf '[Script Info]\nScriptType: v4.00+\n\n[Events]\nFormat: Layer, Start, End, Style, Text\nDialogue: 0,0:00:00.00,0:00:01.00,Default,Hi\n' >"$ass"
printf ';FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=One\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\ntitle=Two\n' >"$chapters"
printf 'not really a font' >"$font"
film="$work/film.mkv"
"$ffmpeg" -v error -y -f lavfi -i testsrc2=size=64x48:rate=10:duration=2 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=2 \
    -f lavfi -i sine=frequency=660:sample_rate=48000:duration=2 \
    -i "$ass" -i "$srt" -i "$chapters" -map 0 -map 1 -map 2 -map 3 -map 4 -map_chapters 5 \
    -c:v libx264 -preset ultrafast -c:a:0 ac3 -ac:a:0 6 -c:a:1 aac -c:s copy \
    -attach "$font" -metadata:s:t mimetype=application/x-truetype-font \
    -metadata:s:a:0 language=eng -metadata:s:a:1 language=fre \
    -disposition:a:0 default -disposition:a:1 comment -disposition:s:0 0 -disposition:s:1 0 "$film"
output="$work/[Mirelo]film.mkv"
"$wine_helper" "$prefix" run "$run_job" --codec VORBIS "$(windows_path "$film")" \
    "$(windows_path "$output")" >"$work/run.txt" 2>&1 || true
streams=$("$ffprobe" -v error -show_entries stream=codec_name:stream_disposition=default,comment:stream_tags=language \
    -of csv=p=0 "$output" | tr -d '\r' | tr '\n' ' ')
chapter_count=$("$ffprobe" -v error -show_chapters -of csv=p=0 "$output" | grep -c . || true)
want='h264,0,0 vorbis,1,0,eng vorbis,0,1,fre ass,0,0 subrip,0,0 ttf,0,0 '
if grep -q '^check: complete' <(tr -d '\r' <"$work/run.txt") && [ "$streams" = "$want" ] &&
    [ "$chapter_count" = 2 ]; then
    echo "film: complete, every track and flag as it went in, 2 chapters"
else
    echo "film: streams '$streams' (want '$want'), $chapter_count chapters:"; cat "$work/run.txt"
    failures=$((failures + 1))
fi

# The shipped transcoder is Debian's FFmpeg 5.1, LGPL: the version its README
# names, no GPL or non-free part, no folder of the machine that built it.
ffmpeg_exe="$(dirname "$run_job")/bin/ffmpeg.exe"
debian_version=$(sed -n 's/^  ffmpeg  *\([0-9]*:\)\?\(5\.1\.[^ ]*\)$/\2/p' "$(dirname "$ffmpeg_exe")/ffmpeg-README.txt")
"$wine_helper" "$prefix" run "$ffmpeg_exe" -hide_banner -version 2>&1 | tr -d '\r' >"$work/version.txt" || true
configuration=$(sed -n 's/^configuration: //p' "$work/version.txt")
if [ -z "$debian_version" ] || ! head -n 1 "$work/version.txt" | grep -q "^ffmpeg version $debian_version "; then
    echo "-version: want Debian's ffmpeg ${debian_version:-5.1.x-<revision>}, got:"; head -n 3 "$work/version.txt"
    failures=$((failures + 1))
elif [ -z "$configuration" ] || echo "$configuration" | grep -q -e '--enable-gpl' -e '--enable-nonfree' -e '=/' -e ' /'; then
    echo "-version: a GPL or non-free part, or an absolute path, in the configuration: $configuration"
    failures=$((failures + 1))
else
    echo "-version: ffmpeg $debian_version, LGPL configuration"
fi
# The text is wrapped: one line of it, read as one.
"$wine_helper" "$prefix" run "$ffmpeg_exe" -hide_banner -L 2>&1 | tr '\r\n' '  ' | tr -s ' ' >"$work/licence.txt" || true
if grep -q 'GNU Lesser General Public License as published .* version 2.1 ' "$work/licence.txt" &&
    ! grep -q 'GNU General Public License' "$work/licence.txt"; then
    echo "-L: LGPL"
else
    echo "-L: want the LGPL, got:"; cat "$work/licence.txt"
    failures=$((failures + 1))
fi

# A container that cannot hold the codec is a failed run, not a success.
output="$work/vorbis.vob"
if "$wine_helper" "$prefix" run "$run_job" --codec VORBIS \
    "$(windows_path "$input")" "$(windows_path "$output")" >"$work/run.txt" 2>&1; then
    echo "VORBIS in .vob: run_job exited 0:"; cat "$work/run.txt"
    failures=$((failures + 1))
else
    echo "VORBIS in .vob: nonzero exit"
fi
exit $((failures > 0))
