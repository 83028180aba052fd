#!/usr/bin/env bash
# The memory a late stream costs: makes two films of 70 s with 720p H.264 at
# about 8 Mbit/s and AC3 5.1, one whose audio starts with the picture and one
# whose audio starts 60 s in, converts each to Vorbis through run_job (the
# window's command line, then the check) and prints the largest resident set
# of the run (run_job and FFmpeg, which it reaps).
#   bench/late_audio_memory.sh RUN_JOB FFMPEG [LATE_SECONDS]     (default: 60)
set -euo pipefail
run_job=$1 ffmpeg=$2 late=${3:-60}
length=$((late + 10))

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-late-audio.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf '%12s %10s %14s\n' "audio starts" "file" "largest RSS"
for start in 0 "$late"; do
    input="$work/late-$start.mkv"
    "$ffmpeg" -nostdin -v error -y -f lavfi -i "testsrc2=size=1280x720:rate=25:duration=$length" \
        -itsoffset "$start" -f lavfi -i "sine=frequency=440:sample_rate=48000:duration=10" \
        -map 0 -map 1 -c:v libx264 -preset ultrafast -b:v 8M -maxrate 8M -bufsize 16M \
        -c:a ac3 -ac 6 "$input"
    report=$(/usr/bin/time -f 'rss %M' "$run_job" --transcoder "$ffmpeg" --codec VORBIS \
        "$input" "$work/out-$start.mkv" 2>&1)
    grep -q '^check: complete' <<<"$report" || { echo "$report" >&2; exit 1; }
    rss=$(sed -n 's/^rss \([0-9]*\)$/\1/p' <<<"$report")
    printf '%11ss %9sM %13sM\n' "$start" "$(($(stat -c %s "$input") / 1048576))" "$((rss / 1024))"
done
