#!/usr/bin/env bash
# The output check's cost as a share of a conversion's wall time: makes a
# clip of each length (seconds) with H.264 video and AC3 5.1 audio, converts
# it to AAC through run_job (the window's command line, then the check) and
# prints the conversion's and the check's wall times.
#   bench/check_cost.sh RUN_JOB FFMPEG [SECONDS...]     (default: 60 7200)
set -euo pipefail
run_job=$1 ffmpeg=$2
shift 2
lengths=("${@:-60}")
[ $# -gt 0 ] || lengths=(60 7200)

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-check-cost.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf '%8s %12s %10s %8s\n' length conversion check share
for seconds in "${lengths[@]}"; do
    input="$work/clip-$seconds.mkv"
    "$ffmpeg" -v error -y -f lavfi -i testsrc2=size=160x120:rate=10 \
        -f lavfi -i sine=frequency=440:sample_rate=48000 -t "$seconds" \
        -c:v libx264 -preset ultrafast -c:a ac3 -ac 6 "$input"
    report=$("$run_job" --transcoder "$ffmpeg" --codec AAC "$input" "$work/out-$seconds.mkv")
    conversion=$(sed -n 's/^wall time: \(.*\) s$/\1/p' <<<"$report")
    check=$(sed -n 's/^check time: \(.*\) s$/\1/p' <<<"$report")
    grep -q '^check: complete' <<<"$report" || { echo "$report" >&2; exit 1; }
    share=$(awk -v c="$check" -v w="$conversion" 'BEGIN { printf "%.3f %%", 100 * c / w }')
    printf '%7ss %11ss %9ss %8s\n' "$seconds" "$conversion" "$check" "$share"
done
