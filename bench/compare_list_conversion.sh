#!/usr/bin/env bash
# The list window's conversion of many short clips against a shell loop that
# runs, for each clip, the same FFmpeg command line the list runs; then the
# loop plus the list's output check (one describing run of FFmpeg per
# output), after each conversion and, as the list runs it, beside the next
# one; and the time the list takes to read the streams of 200 files.
# Usage: compare_list_conversion.sh [BENCH] [CLIPS] [REPETITIONS]
#   BENCH        list_conversion_bench (default: the release build's, else the debug build's)
#   CLIPS        clips to convert (default 20)
#   REPETITIONS  timed runs of each side, interleaved; medians are printed (default 3)
# FFMPEG names the transcoder (default: ffmpeg on PATH); CODEC a codec for
# every file (default: by file type, VORBIS for these .mkv clips).
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo_root/bench/ac3_clips.sh"
bench=${1:-}
if [[ -z $bench ]]; then
    bench=$repo_root/build/release/bench/list_conversion_bench
    [[ -x $bench ]] || bench=$repo_root/build/debug/bench/list_conversion_bench
fi
clips=${2:-20}
repetitions=${3:-3}
ffmpeg=${FFMPEG:-$(command -v ffmpeg)}
codec_option=()
[[ -z ${CODEC:-} ]] || codec_option=(--codec "$CODEC")

if [[ ! -x $bench ]]; then
    echo "list_conversion_bench not found at $bench; build it with: cmake --build --preset release" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-list-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/clips" "$work/many"

echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "making $clips clips of 4 s with 5.1 AC3 audio..."
make_ac3_clips "$ffmpeg" "$work/clips" "$clips" 4
inputs=("$work"/clips/clip*.mkv)

# Each clip's command line as the list builds it, NUL-separated arguments.
commands=()
outputs=()
for input in "${inputs[@]}"; do
    mapfile -d '' arguments < <("$bench" --transcoder "$ffmpeg" command "$input" "${codec_option[@]}")
    commands+=("$(printf '%q ' "${arguments[@]}")")
    outputs+=("${arguments[-1]}")
done

remove_outputs() { rm -f "${outputs[@]}"; }

# Prints the seconds the list took from Convert to its end.
time_list() {
    local report
    report=$("$bench" --transcoder "$ffmpeg" convert "$work/clips" "${codec_option[@]}") ||
        { echo "$report" >&2; return 1; }
    sed -n 's/^wall time: \(.*\) s$/\1/p' <<<"$report"
}

# Prints the seconds the loop took; with "check", each output is also
# described; with "overlap", described while the next clip converts, as the
# list does.
time_loop() {
    local start end i describing=""
    start=$EPOCHREALTIME
    for i in "${!commands[@]}"; do
        eval "${commands[i]}" </dev/null >/dev/null 2>&1 || { echo "failed: ${commands[i]}" >&2; return 1; }
        if [[ ${1:-} == check ]]; then
            "$ffmpeg" -hide_banner -i "${outputs[i]}" </dev/null >/dev/null 2>&1 || true
        elif [[ ${1:-} == overlap ]]; then
            [[ -z $describing ]] || wait "$describing" || true
            "$ffmpeg" -hide_banner -i "${outputs[i]}" </dev/null >/dev/null 2>&1 &
            describing=$!
        fi
    done
    [[ -z $describing ]] || wait "$describing" || true
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f\n", e - s }'
}

median() {
    sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# One untimed loop so every side starts with warm caches.
time_loop >/dev/null

list_times=() loop_times=() check_times=() overlap_times=()
for ((r = 1; r <= repetitions; r++)); do
    remove_outputs
    l=$(time_list)
    remove_outputs
    p=$(time_loop)
    remove_outputs
    c=$(time_loop check)
    remove_outputs
    o=$(time_loop overlap)
    list_times+=("$l") loop_times+=("$p") check_times+=("$c") overlap_times+=("$o")
    echo "run $r: list $l s, loop $p s, loop + check $c s, loop + overlapped check $o s"
done
list=$(printf '%s\n' "${list_times[@]}" | median)
loop=$(printf '%s\n' "${loop_times[@]}" | median)
check=$(printf '%s\n' "${check_times[@]}" | median)
overlap=$(printf '%s\n' "${overlap_times[@]}" | median)
echo "$clips clips, medians of $repetitions:"
echo "  list:          $list s"
echo "  loop:          $loop s"
echo "  loop + check:  $check s"
echo "  loop + overlapped check: $overlap s"
awk -v l="$list" -v p="$loop" -v c="$check" -v o="$overlap" 'BEGIN {
    printf "  ratio list/loop: %.3f, list/(loop + check): %.3f, list/(loop + overlapped check): %.3f\n",
        l / p, l / c, l / o
}'

echo "making 200 files to read..."
for ((i = 1; i <= 200; i++)); do
    cp "${inputs[(i - 1) % ${#inputs[@]}]}" "$(printf '%s/many/movie%03d.mkv' "$work" "$i")"
done
"$bench" --transcoder "$ffmpeg" read "$work/many" >/dev/null # warm caches
"$bench" --transcoder "$ffmpeg" read "$work/many" | sed 's/^/  list: /'
start=$EPOCHREALTIME
for file in "$work"/many/*.mkv; do
    "$ffmpeg" -hide_banner -i "$file" </dev/null >/dev/null 2>&1 || true
done
end=$EPOCHREALTIME
awk -v s="$start" -v e="$end" \
    'BEGIN { printf "  one at a time in a shell loop: %.3f s, %.4f s per file\n", e - s, (e - s) / 200 }'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
