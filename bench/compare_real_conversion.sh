#!/usr/bin/env bash
# Times one real audio conversion run directly and through run_job, which
# reads FFmpeg's output the way the window does.
# Usage: compare_real_conversion.sh [RUN_JOB] [REPETITIONS]
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
run_job=${1:-$repo_root/build/release/bench/run_job}
repetitions=${2:-5}

if [[ ! -x $run_job ]]; then
    echo "run_job not found at $run_job; build it with: cmake --build --preset release" >&2
    exit 1
fi
run_job=$(cd "$(dirname "$run_job")" && pwd)/$(basename "$run_job")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "making a 60 s clip with 5.1 AC3 audio..."
ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t 60 \
    -c:v libx264 -preset ultrafast -c:a ac3 -ac 6 "$work/clip.mkv"

convert=(ffmpeg -i "$work/clip.mkv" -map 0 -c:v copy -c:a aac -ac 2 -ab 128000
    -c:s copy -c:d copy -c:t copy -y "$work/out.mkv")

# Prints the seconds one run of the command took.
time_run() {
    local start end
    start=$EPOCHREALTIME
    if ! "$@" </dev/null >/dev/null 2>&1; then
        echo "failed: $*" >&2
        return 1
    fi
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

median() {
    sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One untimed run so both sides start with warm caches.
time_run "${convert[@]}" >/dev/null

direct=()
through_job=()
for ((i = 1; i <= repetitions; i++)); do
    d=$(time_run "${convert[@]}")
    j=$(time_run "$run_job" "${convert[@]}")
    direct+=("$d")
    through_job+=("$j")
    echo "run $i: direct $d s, run_job $j s"
done

direct_median=$(printf '%s\n' "${direct[@]}" | median)
job_median=$(printf '%s\n' "${through_job[@]}" | median)
echo "direct median:  $direct_median s"
echo "run_job median: $job_median s"
awk -v d="$direct_median" -v j="$job_median" 'BEGIN { printf "ratio run_job/direct: %.3f\n", j / d }'
