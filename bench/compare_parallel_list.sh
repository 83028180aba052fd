#!/usr/bin/env bash
# The list converting several clips at once against xargs -P running, for
# each clip, the same FFmpeg command line the list runs and then the same
# describing run of FFprobe the list's output check makes; each side one at a
# time and N at once, interleaved, medians printed.
# Usage: compare_parallel_list.sh [BENCH] [CLIPS] [SECONDS] [REPETITIONS] [JOBS]
#   BENCH        list_conversion_bench (default: the release build's, else the debug build's)
#   CLIPS        clips to convert (default 6)
#   SECONDS      each clip's length (default 120)
#   REPETITIONS  timed runs of each side, interleaved (default 3)
#   JOBS         N, the files at once of the parallel runs (default: nproc)
# FFMPEG names the transcoder (default: ffmpeg on PATH; the prober is the
# ffprobe beside it, as the list finds it); CODEC a codec for every file
# (default: by file type, VORBIS for these .mkv clips).
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo_root/bench/ac3_clips.sh"
bench=${1:-}
if [[ -z $bench ]]; then
    bench=$repo_root/build/release/bench/list_conversion_bench
    [[ -x $bench ]] || bench=$repo_root/build/debug/bench/list_conversion_bench
fi
clips=${2:-6}
seconds=${3:-120}
repetitions=${4:-3}
jobs=${5:-$(nproc)}
ffmpeg=${FFMPEG:-$(command -v ffmpeg)}
ffprobe=$(dirname "$ffmpeg")/ffprobe
codec_option=()
[[ -z ${CODEC:-} ]] || codec_option=(--codec "$CODEC")

if [[ ! -x $bench ]]; then
    echo "list_conversion_bench not found at $bench; build it with:" >&2
    echo "  cmake --preset release && cmake --build --preset release --target list_conversion_bench" >&2
    exit 1
fi
if [[ ! -x $ffprobe ]]; then
    echo "no ffprobe beside $ffmpeg" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-parallel-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/clips" "$work/jobs"

echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "making $clips clips of $seconds s with 5.1 AC3 audio..."
make_ac3_clips "$ffmpeg" "$work/clips" "$clips" "$seconds"
inputs=("$work"/clips/clip*.mkv)

# For each clip, a script of what the list runs for it: its command line,
# then, once that succeeded, the prober's description of the output, with the
# arguments of the core's probe_command_line.
outputs=()
for input in "${inputs[@]}"; do
    mapfile -d '' arguments < <("$bench" --transcoder "$ffmpeg" command "$input" "${codec_option[@]}")
    output=${arguments[-1]}
    outputs+=("$output")
    {
        printf '%q ' "${arguments[@]}"
        printf '</dev/null >/dev/null 2>&1 || exit 1\n'
        printf '%q ' "$ffprobe" -v error -show_format -show_streams -show_chapters -of json -i "$output"
        printf '</dev/null >/dev/null 2>&1\n'
    } >"$work/jobs/$(basename "$input").sh"
done
job_scripts=("$work"/jobs/*.sh)

remove_outputs() { rm -f "${outputs[@]}"; }

# Prints the seconds the list took from Convert to its end, $1 files at once.
time_list() {
    local report
    report=$("$bench" --transcoder "$ffmpeg" --jobs "$1" convert "$work/clips" "${codec_option[@]}") ||
        { echo "$report" >&2; return 1; }
    sed -n 's/^wall time: \(.*\) s$/\1/p' <<<"$report"
}

# Prints the seconds xargs took to run every clip's script, $1 at once.
time_xargs() {
    local start end
    start=$EPOCHREALTIME
    printf '%s\0' "${job_scripts[@]}" | xargs -0 -n 1 -P "$1" bash ||
        { echo "xargs -P $1: a conversion failed" >&2; return 1; }
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

median() {
    sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", a / b }'; }

# One untimed run so every side starts with warm caches.
remove_outputs
time_xargs "$jobs" >/dev/null

list1_times=() listn_times=() xargs1_times=() xargsn_times=()
vs_xargs_ratios=() vs_list1_ratios=()
for ((r = 1; r <= repetitions; r++)); do
    remove_outputs
    l1=$(time_list 1)
    remove_outputs
    x1=$(time_xargs 1)
    remove_outputs
    ln=$(time_list "$jobs")
    remove_outputs
    xn=$(time_xargs "$jobs")
    remove_outputs
    list1_times+=("$l1") listn_times+=("$ln") xargs1_times+=("$x1") xargsn_times+=("$xn")
    vs_xargs_ratios+=("$(ratio "$ln" "$xn")") vs_list1_ratios+=("$(ratio "$ln" "$l1")")
    echo "run $r: list(1) $l1 s, xargs -P 1 $x1 s, list($jobs) $ln s, xargs -P $jobs $xn s"
done

echo "$clips clips of $seconds s, N = $jobs, medians of $repetitions:"
printf '  %-22s %10s\n' "side" "wall (s)"
printf '  %-22s %10s\n' "list(1)" "$(printf '%s\n' "${list1_times[@]}" | median)"
printf '  %-22s %10s\n' "xargs -P 1" "$(printf '%s\n' "${xargs1_times[@]}" | median)"
printf '  %-22s %10s\n' "list($jobs)" "$(printf '%s\n' "${listn_times[@]}" | median)"
printf '  %-22s %10s\n' "xargs -P $jobs" "$(printf '%s\n' "${xargsn_times[@]}" | median)"
echo "ratios, medians of each run's own:"
printf '  %-22s %10s\n' "list($jobs)/xargs -P $jobs" "$(printf '%s\n' "${vs_xargs_ratios[@]}" | median)"
printf '  %-22s %10s\n' "list($jobs)/list(1)" "$(printf '%s\n' "${vs_list1_ratios[@]}" | median)"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
