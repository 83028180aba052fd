#!/usr/bin/env bash
# The "clear dialogue" sound against the standard downmix: the centre's level
# against the fronts' and its source's, the loudness and true peak of the
# output, and the CPU each conversion takes, on clips made here.
# Usage: clear_dialogue.sh [TESSARIN_CLI] [FFMPEG_DIR] [REPETITIONS]
#   TESSARIN_CLI  tessarin-cli (default: the release build's, else the debug
#                 build's); it runs the FFmpeg of the bin/ folder beside it,
#                 and run_job of the same build converts what it would skip
#   FFMPEG_DIR    the folder of the ffmpeg and ffprobe that make the clips and
#                 measure the outputs (default: those on PATH)
#   REPETITIONS   timed conversions of each sound per clip, taken in turn
#                 (default 3)
# CODEC names the audio codec: aac (default), vorbis, flac or mp2.
#
# Clips, 60 s each, H.264 video:
#   tones  a 1000 Hz tone in the centre only and a 440 Hz tone of the same
#          level in the front left and right, the other channels silent; in
#          5.1(side) as AC3, and in 5.1, 6.1 and 7.1 as FLAC, since FFmpeg's
#          AC3, E-AC3, DTS and TrueHD encoders write no 6.1 or 7.1 and their
#          5.1 decodes as 5.1(side).
#   film   5.1 AC3: band-limited noise gated at syllable and sentence rates
#          in the centre, chords in the fronts, noise in the surrounds, a
#          low tone in the LFE, and from 30 s to 40 s everything 12 dB
#          louder with bursts of white noise, shots, every 0.7 s.
# The AC3 clips are converted by tessarin-cli; the FLAC clips, which it
# leaves alone as the player plays FLAC, by run_job, which converts as the
# main window does, every audio track, with the same command line. Levels
# are read from FFmpeg's per-frame metadata (ametadata), not its log.
# Standard is FFmpeg's own fold, which FFmpeg scales down to rule out clipping
# only for the encoders that take integer samples (FLAC, MP2): with AAC and
# Vorbis the centre keeps 3 dB below its source and the fronts their level.
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cli=${1:-}
if [[ -z $cli ]]; then
    cli=$repo_root/build/release/tessarin-cli
    [[ -x $cli ]] || cli=$repo_root/build/debug/tessarin-cli
fi
run_job=$(dirname "$cli")/bench/run_job
if [[ -n ${2:-} ]]; then
    ffmpeg=$2/ffmpeg ffprobe=$2/ffprobe
else
    ffmpeg=$(command -v ffmpeg || echo ffmpeg) ffprobe=$(command -v ffprobe || echo ffprobe)
fi
repetitions=${3:-3}
codec=${CODEC:-aac}
seconds=60
settle=5 # seconds of each output left out of the tone levels, for loudnorm to settle

case $codec in
aac | flac | mp2 | vorbis) ;;
*)
    echo "CODEC must be aac, vorbis, flac or mp2, not $codec" >&2
    exit 2
    ;;
esac
for program in "$ffmpeg" "$ffprobe" "$cli" "$run_job"; do
    if [[ ! -x $program ]]; then
        echo "$program not found" >&2
        exit 1
    fi
done

# Prints the channel names of an FFmpeg layout, "FL FR FC LFE SL SR".
layout_channels() {
    "$ffmpeg" -hide_banner -layouts | awk -v l="$1" '$1 == l { gsub(/\+/, " ", $2); print $2; exit }'
}

# convert_with_* SOUND INPUT OUTDIR: OUTDIR/"[Mirelo]" + the input's name.
convert_with_cli() {
    "$cli" -q --sound "$1" --codec "$codec" -o "$3" "$2"
}
convert_with_run_job() {
    "$run_job" --transcoder "$(dirname "$cli")/bin/ffmpeg" --sound "$1" --codec "$codec" "$2" \
        "$3/[Mirelo]$(basename "$2")"
}

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-clear-dialogue-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/clips" "$work/standard" "$work/clear-dialogue"

# make_clip NAME CODEC GRAPH: $work/clips/NAME.mkv, whose audio is the filter
# graph's [a], encoded with CODEC.
make_clip() {
    local graph=$work/$1.graph
    printf '%s' "$3" >"$graph"
    "$ffmpeg" -nostdin -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 \
        -filter_complex_script "$graph" -map 0:v -map '[a]' -t "$seconds" \
        -c:v libx264 -preset ultrafast -c:a "$2" "$work/clips/$1.mkv"
}

# The tones in LAYOUT; join is given its map, as it otherwise places mono
# inputs by their own channel names.
tones_graph() {
    local channel i=0 inputs='' map=''
    for channel in $(layout_channels "$1"); do
        case $channel in
        FL | FR) printf 'sine=frequency=440:sample_rate=48000[c%d];' "$i" ;;
        FC) printf 'sine=frequency=1000:sample_rate=48000[c%d];' "$i" ;;
        *) printf 'aevalsrc=0:sample_rate=48000[c%d];' "$i" ;;
        esac
        inputs+="[c$i]" map+="${map:+|}$i.0-$channel"
        i=$((i + 1))
    done
    printf '%sjoin=inputs=%d:channel_layout=%s:map=%s[a]' "$inputs" "$i" "$1" "$map"
}

# Chords changing every 2 s, root $1 times the progression's step.
chord() {
    local root="($1*220*if(lt(mod(t,8),2),1,if(lt(mod(t,8),4),1.3348,if(lt(mod(t,8),6),1.4983,1.1225))))"
    printf "aevalsrc='0.03*(sin(2*PI*%s*t)+sin(2*PI*1.2599*%s*t)+sin(2*PI*1.4983*%s*t))*(0.7+0.3*cos(2*PI*2*t))':sample_rate=48000" \
        "$root" "$root" "$root"
}

film_graph() {
    cat <<EOF
anoisesrc=color=pink:sample_rate=48000:amplitude=0.5:seed=1,highpass=f=300,highpass=f=300,lowpass=f=3400,lowpass=f=3400,volume=eval=frame:volume='0.5*(1-cos(2*PI*4*t))*lt(mod(t\,3.5)\,2.6)'[fc];
$(chord 1)[fl];
$(chord 2)[fr];
aevalsrc='0.05*sin(2*PI*40*t)':sample_rate=48000[lfe];
anoisesrc=color=pink:sample_rate=48000:amplitude=0.1:seed=2,lowpass=f=2000[bl];
anoisesrc=color=pink:sample_rate=48000:amplitude=0.1:seed=3,lowpass=f=2000[br];
[fl][fr][fc][lfe][bl][br]join=inputs=6:channel_layout=5.1:map=0.0-FL|1.0-FR|2.0-FC|3.0-LFE|4.0-BL|5.0-BR,volume=eval=frame:volume='if(between(t\,30\,40)\,3.981\,1)'[mix];
aevalsrc='0.4*(2*random(0)-1)*exp(-25*mod(t\,0.7))*between(t\,30\,40)':sample_rate=48000,pan=5.1|FL=c0|FR=c0|FC=0.5*c0|BL=0.5*c0|BR=0.5*c0[shots];
[mix][shots]amix=inputs=2:normalize=0[a]
EOF
}

# metadata FILE FILTERS KEY: the last value FFmpeg's per-frame metadata
# gives KEY after FILTERS on the first audio stream, and the largest.
metadata() {
    "$ffmpeg" -nostdin -v error -i "$1" -map 0:a:0 \
        -af "$2,ametadata=mode=print:key=$3:file=$work/metadata.txt" -f null -
    awk -F= -v key="$3" '$1 == key { last = $2; if (max == "" || $2 > max) max = $2 }
        END { print last, max }' "$work/metadata.txt"
}

# band_level FILE CHANNEL HZ: the RMS level (dB) of the channel's first audio
# stream around HZ, after the first $settle seconds.
band_level() {
    local band="bandpass=f=$3:width_type=h:width=20" level
    read -r level _ < <(metadata "$1" "atrim=start=$settle,pan=mono|c0=$2,$band,$band,astats=metadata=1:measure_perchannel=none" \
        lavfi.astats.Overall.RMS_level)
    echo "$level"
}

# loudness FILE: integrated loudness (LUFS) and true peak (dBTP) of its first
# audio stream, EBU R128: the last running integrated loudness, the largest
# true peak.
loudness() {
    local integrated peak
    read -r integrated _ < <(metadata "$1" ebur128=peak=true:metadata=1 lavfi.r128.I)
    read -r _ peak < <(metadata "$1" ebur128=peak=true:metadata=1 lavfi.r128.true_peak)
    awk -v i="$integrated" -v p="$peak" 'BEGIN { printf "%.1f %.1f\n", i, 20 * log(p) / log(10) }'
}

# cpu_seconds COMMAND...: user + system seconds of the command and its children.
cpu_seconds() {
    local TIMEFORMAT='%3U %3S'
    { time "$@" </dev/null >"$work/log" 2>&1; } 2>"$work/time" ||
        { cat "$work/log" >&2; echo "failed: $*" >&2; return 1; }
    awk '{ printf "%.3f\n", $1 + $2 }' "$work/time"
}

median() {
    sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

difference() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%+.2f\n", a - b }'; }

echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ffmpeg: $("$ffmpeg" -version | head -n 1)"
echo "AC3 clips converted by $cli, FLAC clips by $run_job"
echo "making the clips ($seconds s each)..."
clips=("tones-5.1(side)" tones-5.1 tones-6.1 tones-7.1 film-5.1)
make_clip "tones-5.1(side)" ac3 "$(tones_graph "5.1(side)")"
for layout in 5.1 6.1 7.1; do
    make_clip "tones-$layout" flac "$(tones_graph "$layout")"
done
make_clip film-5.1 ac3 "$(film_graph)"

# One untimed run of each sound so every timed run starts with warm caches.
for sound in standard clear-dialogue; do
    cpu_seconds convert_with_cli "$sound" "$work/clips/film-5.1.mkv" "$work/$sound" >/dev/null
done

rows=() all_ratios=() ratio_line=''
for clip in "${clips[@]}"; do
    input=$work/clips/$clip.mkv
    source_codec=$("$ffprobe" -v error -select_streams a:0 -show_entries stream=codec_name -of csv=p=0 "$input")
    source_layout=$("$ffprobe" -v error -select_streams a:0 -show_entries stream=channel_layout -of csv=p=0 "$input")
    convert=convert_with_cli
    [[ $source_codec == ac3 ]] || convert=convert_with_run_job
    label="${clip%%-*} $source_layout, ${source_codec^^}"
    [[ $convert == convert_with_cli ]] || label+=" (run_job)"

    standard_cpu=() clear_cpu=() ratios=()
    for ((r = 1; r <= repetitions; r++)); do
        for sound in standard clear-dialogue; do
            rm -f "$work/$sound/"*
            seconds_used=$(cpu_seconds "$convert" "$sound" "$input" "$work/$sound")
            if [[ $sound == standard ]]; then standard_cpu+=("$seconds_used"); else clear_cpu+=("$seconds_used"); fi
        done
        ratios+=("$(awk -v c="${clear_cpu[-1]}" -v s="${standard_cpu[-1]}" 'BEGIN { printf "%.3f\n", c / s }')")
    done
    all_ratios+=("${ratios[@]}")
    ratio_line+="${ratio_line:+, }$label $(printf '%s\n' "${ratios[@]}" | median)"
    echo "$label: CPU standard ${standard_cpu[*]} s, clear-dialogue ${clear_cpu[*]} s"

    source_centre=''
    [[ $clip == tones-* ]] && source_centre=$(band_level "$input" FC 1000)
    for sound in standard clear-dialogue; do
        output="$work/$sound/[Mirelo]$clip.mkv"
        measured=$(loudness "$output")
        read -r integrated peak <<<"$measured"
        fronts='–' centre='–'
        if [[ -n $source_centre ]]; then
            left_centre=$(band_level "$output" FL 1000)
            left_front=$(band_level "$output" FL 440)
            right_centre=$(band_level "$output" FR 1000)
            right_front=$(band_level "$output" FR 440)
            fronts="$(difference "$left_centre" "$left_front") / $(difference "$right_centre" "$right_front")"
            centre="$(difference "$left_centre" "$source_centre") / $(difference "$right_centre" "$source_centre")"
        fi
        cpu=$(if [[ $sound == standard ]]; then printf '%s\n' "${standard_cpu[@]}"; else printf '%s\n' "${clear_cpu[@]}"; fi | median)
        rows+=("| $label | $sound | $fronts | $centre | $integrated | $peak | $cpu |")
    done
done

echo
echo "codec $codec, $repetitions runs of each sound per clip, CPU the median of user + system:"
echo
echo "| clip/layout | sound | centre vs fronts L / R (dB) | centre vs source L / R (dB) | I (LUFS) | true peak (dBTP) | CPU (s) |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "CPU clear-dialogue/standard, median of each pair's ratio: $ratio_line; all $(printf '%s\n' "${all_ratios[@]}" | median)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
