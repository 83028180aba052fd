#!/usr/bin/env bash
# The list's conversion core's resident size with 100 and with 1,000 files,
# read and converted N at once by stand-ins for FFmpeg and FFprobe, to show it
# grows with the files by little more than their rows.
# Usage: list_memory.sh [BUILD] [JOBS]
#   BUILD  a build folder holding bench/list_conversion_bench and
#          tests/fake_transcoder, tests/fake_prober (default: build/release
#          when it has all three, else build/debug)
#   JOBS   N, files at once (default: nproc)
# SIZES lists the list sizes (default "100 1000"); STEPS the stand-in
# transcoder's steps for each file (default: 20 progress lines, 50 ms).
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
has_programs() {
    [[ -x $1/bench/list_conversion_bench && -x $1/tests/fake_transcoder && -x $1/tests/fake_prober ]]
}
build=${1:-}
if [[ -z $build ]]; then
    build=$repo_root/build/release
    has_programs "$build" || build=$repo_root/build/debug
fi
jobs=${2:-$(nproc)}
read -r -a sizes <<<"${SIZES:-100 1000}"
if ! has_programs "$build"; then
    echo "$build lacks the bench or the stand-ins; build them with:" >&2
    echo "  cmake --build --preset release --target list_conversion_bench fake_transcoder fake_prober" >&2
    exit 1
fi
build=$(cd "$build" && pwd) # the links below need it whole

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-list-memory.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The list finds its prober beside its transcoder, by this name.
mkdir "$work/bin"
ln -s "$build/tests/fake_transcoder" "$work/bin/ffmpeg"
ln -s "$build/tests/fake_prober" "$work/bin/ffprobe"

# Every input reads as a movie with AC3 5.1 sound; every output as the same
# movie with stereo VORBIS, so each file is converted and its check passes.
export FAKE_TRANSCODER_STEPS=${STEPS:-lines|20|sleep|50|exit|0}
export FAKE_PROBER_JSON='{"streams": [
  {"index": 0, "codec_type": "video", "codec_name": "h264"},
  {"index": 1, "codec_type": "audio", "codec_name": "ac3", "channels": 6, "channel_layout": "5.1(side)", "sample_rate": "48000", "tags": {"language": "eng"}}],
 "format": {"format_name": "matroska,webm", "duration": "10.000000"}}'
export FAKE_PROBER_OUTPUT_JSON='{"streams": [
  {"index": 0, "codec_type": "video", "codec_name": "h264"},
  {"index": 1, "codec_type": "audio", "codec_name": "vorbis", "channels": 2, "channel_layout": "stereo", "sample_rate": "48000", "tags": {"language": "eng"}}],
 "format": {"format_name": "matroska,webm", "duration": "10.000000"}}'

# Prints the kB figure of the report's line that starts with $2, after $3.
figure() { sed -n "s/^$2.*$3 \\([0-9]*\\) kB.*/\\1/p" <<<"$1"; }

echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "bench: $build/bench/list_conversion_bench, $jobs at once"
declare -A peak after_read
rows=()
for size in "${sizes[@]}"; do
    folder=$work/list$size
    mkdir "$folder"
    for ((i = 1; i <= size; i++)); do
        : >"$(printf '%s/movie%04d.mkv' "$folder" "$i")"
    done
    report=$("$build/bench/list_conversion_bench" --transcoder "$work/bin/ffmpeg" --jobs "$jobs" \
        --memory convert "$folder") || { echo "$report" >&2; exit 1; }
    summary=$(sed -n 's/^summary: //p' <<<"$report")
    if [[ $summary != "$size converted,"* ]]; then
        echo "not every file was converted:" >&2
        echo "$report" >&2
        exit 1
    fi
    start=$(figure "$report" "memory at the start" current)
    read=$(figure "$report" "memory after reading" current)
    after_read[$size]=$read
    most=$(figure "$report" "memory while converting" most)
    peak[$size]=$(figure "$report" "memory at the end" peak)
    # The kernel raises its peak figure lazily; a sample above it is the peak.
    ((most <= peak[$size])) || peak[$size]=$most
    end=$(figure "$report" "memory at the end" current)
    wall=$(sed -n 's/^wall time: \(.*\) s$/\1/p' <<<"$report")
    rows+=("$(printf '%7s %9s %11s %11s %9s %10s %8s  %s' "$size" "$start" "$read" "$most" \
        "${peak[$size]}" "$end" "$wall" "$summary")")
    rm -rf "$folder"
done

echo "resident size (kB):"
# converting: the most sampled as each file started; peak: the kernel's, or
# that sample when higher.
printf '%7s %9s %11s %11s %9s %10s %8s  %s\n' files "at start" "after read" "converting" peak \
    "at the end" "wall (s)" outcome
printf '%s\n' "${rows[@]}"
first=${sizes[0]} last=${sizes[-1]}
if ((last > first)); then
    awk -v a="${peak[$first]}" -v b="${peak[$last]}" -v m="$first" -v n="$last" 'BEGIN {
        printf "peak from %d to %d files: %+d kB, %.0f bytes a file\n", m, n, b - a, (b - a) * 1024 / (n - m)
    }'
    awk -v a="${after_read[$first]}" -v b="${after_read[$last]}" -v m="$first" -v n="$last" 'BEGIN {
        printf "after reading, from %d to %d files: %+d kB, %.0f bytes a file\n", m, n, b - a, (b - a) * 1024 / (n - m)
    }'
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
