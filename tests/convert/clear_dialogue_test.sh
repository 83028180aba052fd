#!/usr/bin/env bash
# Clear dialogue on each channel layout, through run_job and the transcoder
# the platform ships: a 1000 Hz tone in the centre and a 440 Hz tone of the
# same level in the fronts come out in two channels at the source's sample
# rate, the centre 1.5 dB above the fronts in each (Standard: 3 dB below).
# Stereo and mono sources keep the tones' balance.
#   clear_dialogue_test.sh FFMPEG FFPROBE native|windows RUN_JOB [ARGS...]
# The Linux ffmpeg makes the clips and measures the outputs; with "windows",
# RUN_JOB is a Wine command and paths go over drive Z:.
set -euo pipefail
ffmpeg=$1 ffprobe=$2 style=$3
shift 3
run_job=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-dialogue.XXXXXX")
trap 'rm -rf "$work"' EXIT
path_for_job() { if [ "$style" = windows ]; then local p=${1//\//\\}; echo "Z:$p"; else echo "$1"; fi; }

front='0.1*sin(2*PI*440*t)' centre='0.1*sin(2*PI*1000*t)'
# make_clip PATH LAYOUT RATE: H.264 video and AC3 audio.
make_clip() {
    local path=$1 layout=$2 rate=$3 channels exprs='' channel expr
    channels=$("$ffmpeg" -hide_banner -layouts | awk -v l="$layout" '$1 == l { print $2; exit }')
    for channel in ${channels//+/ }; do
        case $layout:$channel in
            stereo:* | mono:*) expr="$front+$centre" ;;
            *:FL | *:FR) expr=$front ;;
            *:FC) expr=$centre ;;
            *) expr=0 ;;
        esac
        exprs+=${exprs:+|}$expr
    done
    "$ffmpeg" -v error -y -f lavfi -i testsrc2=size=64x48:rate=10 \
        -f lavfi -i "aevalsrc=exprs='$exprs':channel_layout='$layout':sample_rate=$rate" -t 6 \
        -c:v libx264 -preset ultrafast -c:a ac3 "$path"
}

# The power of the 440 and 1000 Hz tones in each channel over the fourth
# second (past the loudness stage's settling), by Goertzel's algorithm on the
# decoded samples: "L440 L1000 R440 R1000".
tone_powers() {
    local rate=$1
    "$ffmpeg" -v error -y -ss 3 -t 1 -i "$2" -map 0:a:0 -c:a pcm_f32le -f f32le "$work/out.raw"
    od -An -v -f "$work/out.raw" | awk -v rate="$rate" '
        BEGIN { pi = atan2(0, -1); split("440 1000", f); for (k = 1; k <= 2; k++) c[k] = 2 * cos(2 * pi * f[k] / rate) }
        { for (i = 1; i <= NF; i++) { ch = n++ % 2
            for (k = 1; k <= 2; k++) { s = $i + c[k] * s1[ch, k] - s2[ch, k]; s2[ch, k] = s1[ch, k]; s1[ch, k] = s } } }
        END { for (ch = 0; ch < 2; ch++) for (k = 1; k <= 2; k++)
                  printf "%.9g ", s1[ch, k] ^ 2 + s2[ch, k] ^ 2 - c[k] * s1[ch, k] * s2[ch, k]; print "" }'
}

failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
# layout, sample rate, sound, the centre's level against the fronts in dB.
while read -r -u 3 layout rate sound expected; do
    input="$work/film $layout.mkv" output="$work/[Mirelo]film $layout $sound.mkv"
    make_clip "$input" "$layout" "$rate"
    status=0
    "${run_job[@]}" --sound "$sound" --codec AAC "$(path_for_job "$input")" \
        "$(path_for_job "$output")" >"$work/run.txt" 2>&1 || status=$?
    if [ "$status" -ne 0 ] || ! tr -d '\r' <"$work/run.txt" | grep -q '^check: complete'; then
        fail "$layout $sound: not converted: $(tr -d '\r' <"$work/run.txt")"
        continue
    fi
    got=$("$ffprobe" -v error -select_streams a -show_entries stream=channels,sample_rate \
        -of csv=p=0 "$output")
    [ "$got" = "$rate,2" ] || fail "$layout $sound: the output's audio is '$got', not $rate Hz stereo"
    read -r l440 l1000 r440 r1000 < <(tone_powers "$rate" "$output")
    verdict=$(awk -v a="$l440" -v b="$l1000" -v c="$r440" -v d="$r1000" -v want="$expected" '
        function db(p, q) { return 10 * log(p / q) / log(10) }
        BEGIN { l = db(b, a); r = db(d, c); ok = (l - want) ^ 2 <= 0.25 && (r - want) ^ 2 <= 0.25
                printf "%s centre vs fronts %+.2f dB left, %+.2f dB right (want %+.1f)", ok ? "ok" : "bad", l, r, want }')
    echo "$layout $rate $sound: $verdict"
    [ "${verdict%% *}" = ok ] || fail "$layout $sound: $verdict"
done 3<<'TABLE'
5.1 48000 clear-dialogue 1.5
5.1(side) 44100 clear-dialogue 1.5
6.1 48000 clear-dialogue 1.5
7.1 48000 clear-dialogue 1.5
stereo 48000 clear-dialogue 0
mono 48000 clear-dialogue 0
5.1 48000 standard -3.0
TABLE

# The filters keep the sound in time with the picture: a burst in the centre
# at 2 s starts at the same sample in both sounds' outputs.
burst='if(gte(t\,2)\,0.3*sin(2*PI*1000*t)\,0)'
"$ffmpeg" -v error -y -f lavfi -i testsrc2=size=64x48:rate=10 \
    -f lavfi -i "aevalsrc=exprs='0|0|$burst|0|0|0':channel_layout=5.1:sample_rate=48000" -t 4 \
    -c:v libx264 -preset ultrafast -c:a ac3 "$work/burst.mkv"
onset() {  # the first sample of the left channel above a tenth of the burst's level
    "$ffmpeg" -v error -y -i "$1" -map 0:a:0 -c:a pcm_f32le -f f32le "$work/out.raw"
    od -An -v -f "$work/out.raw" | awk '
        { for (i = 1; i <= NF; i++) { if (at == "" && n % 2 == 0 && ($i > 0.03 || $i < -0.03)) at = n / 2; n++ } }
        END { print at }'
}
declare -A onsets
for sound in standard clear-dialogue; do
    "${run_job[@]}" --sound "$sound" --codec AAC "$(path_for_job "$work/burst.mkv")" \
        "$(path_for_job "$work/burst $sound.mkv")" >"$work/run.txt" 2>&1 ||
        fail "burst $sound: not converted: $(tr -d '\r' <"$work/run.txt")"
    onsets[$sound]=$(onset "$work/burst $sound.mkv")
done
echo "burst onset: standard at sample ${onsets[standard]}, clear dialogue at ${onsets[clear-dialogue]}"
# Within 48 samples, 1 ms: the burst's first cycles are quieter after the
# loudness stage, so its first loud sample may come a little later.
if [ -z "${onsets[standard]}" ] || [ -z "${onsets[clear-dialogue]}" ] ||
    ((${onsets[clear-dialogue]} - ${onsets[standard]} > 48 || ${onsets[standard]} - ${onsets[clear-dialogue]} > 48)); then
    fail "clear dialogue moves the sound against the picture"
fi
exit $((failures > 0))
