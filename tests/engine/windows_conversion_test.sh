#!/usr/bin/env bash
# One real conversion per codec under Wine: run_job.exe runs the window's
# command line through the engine and bin\ffmpeg.exe. The Linux ffmpeg makes
# the clip and checks the result. Then what the shipped ffmpeg.exe says of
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
