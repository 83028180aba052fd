#!/usr/bin/env bash
# How soon a watch converts a film copied in slowly: starts
# `tessarin-cli --watch --json -r` on an empty folder, copies a real 30 s clip
# into it over about COPY_SECONDS, and prints the time from the copy's end to
# the conversion's start. Two writers: one that keeps its file open for the
# whole copy, and one that reopens it for every chunk with 1 s pauses (the
# settle must outlast those pauses). Each REPEAT times (default 3), with a new
# watch each time; every watch must convert the film once and exit with 130 on
# SIGTERM.
#   bench/watch_start.sh BUILD_DIR
# BUILD_DIR holds tessarin-cli. FFMPEG, FFPROBE: the programs it runs
# (default: those on the PATH); COPY_SECONDS: the copy's length (default 30).
set -euo pipefail

build=${1:?usage: watch_start.sh BUILD_DIR}
repeat=${REPEAT:-3}
copy_seconds=${COPY_SECONDS:-30}
ffmpeg=${FFMPEG:-$(command -v ffmpeg || true)}
ffprobe=${FFPROBE:-$(command -v ffprobe || true)}
cli=$(cd "$build" && pwd)/tessarin-cli
[[ -x $cli ]] || { echo "missing $cli; build the target tessarin-cli" >&2; exit 1; }
[[ -x $ffmpeg && -x $ffprobe ]] || { echo "no ffmpeg or ffprobe; set FFMPEG, FFPROBE" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-watch-start.XXXXXX")
watcher=
cleanup() {
    [[ -n $watcher ]] && kill "$watcher" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# tessarin-cli finds its programs in bin/ beside its own file.
mkdir -p "$work/program/bin"
cp "$cli" "$work/program/tessarin-cli"
ln -s "$ffmpeg" "$work/program/bin/ffmpeg"
ln -s "$ffprobe" "$work/program/bin/ffprobe"
cli=$work/program/tessarin-cli

clip=$work/clip.mkv
"$ffmpeg" -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=30 \
    -f lavfi -i sine=frequency=440:sample_rate=48000:duration=30 \
    -c:v mpeg4 -b:v 1M -c:a ac3 -b:a 192k "$clip"
clip_bytes=$(stat -c %s "$clip")

# Microseconds since the epoch, without a process.
now_us() { local t=$EPOCHREALTIME; echo $((10#${t/./})); }
# Sleeps until microsecond $1.
sleep_until() {
    local left=$(($1 - $(now_us)))
    ((left <= 0)) || sleep "$((left / 1000000)).$(printf '%06d' $((left % 1000000)))"
}

# Writes the clip to $1 in chunks of $2 bytes, one every $3 microseconds,
# through one open descriptor: the file is closed once, at the end.
copy_open() {
    local chunks=$(((clip_bytes + $2 - 1) / $2)) start
    start=$(now_us)
    exec 3>"$1"
    for ((i = 0; i < chunks; i++)); do
        dd if="$clip" bs="$2" skip="$i" count=1 status=none >&3
        sleep_until $((start + (i + 1) * $3))
    done
    exec 3>&-
}
# Writes the clip to $1 in chunks of $2 bytes, opening the file again to
# append each, with pauses of $3 seconds.
copy_reopen() {
    local chunks=$(((clip_bytes + $2 - 1) / $2))
    : >"$1"
    for ((i = 0; i < chunks; i++)); do
        # No pause after the last: the copy ends with its last close.
        ((i == 0)) || sleep "$3"
        dd if="$clip" bs="$2" skip="$i" count=1 status=none >>"$1"
    done
}

# Waits until the file $1 has a line matching $2, for at most $3 seconds.
wait_for() {
    local deadline=$((SECONDS + $3))
    until grep -q "$2" "$1" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# The stamp of the first event $2 in the stamped log $1.
stamp_of() { awk -v e="\"event\": *\"$2\"" '$0 ~ e { print $1; exit }' "$1"; }

# One watch and one copy by writer $1; sets copy, planned and start: the
# copy's seconds, and the seconds from its end to "planned" and to "started".
one_run() {
    local writer=$1 run=$2
    local folder=$work/$writer-$run/films log=$work/$writer-$run/events
    mkdir -p "$folder"
    # Each line stamped as it arrives.
    "$cli" --watch --json -r --library "$work/$writer-$run/library.sqlite" "$folder" \
        > >(while IFS= read -r line; do printf '%s %s\n' "$EPOCHREALTIME" "$line"; done >"$log") &
    watcher=$!
    wait_for "$log" '"event": *"watching"' 20 || { echo "the watch did not start" >&2; exit 1; }

    local copy_start=$EPOCHREALTIME
    if [[ $writer == open ]]; then
        # Chunks of 64 KiB, paced to last about COPY_SECONDS.
        copy_open "$folder/film.mkv" 65536 $((copy_seconds * 1000000 * 65536 / clip_bytes))
    else
        # Pauses of 1 s, chunks sized to last about COPY_SECONDS.
        copy_reopen "$folder/film.mkv" $(((clip_bytes + copy_seconds - 1) / copy_seconds)) 1
    fi
    local copy_end=$EPOCHREALTIME

    wait_for "$log" '"event": *"ended"' 300 || { echo "no conversion ended" >&2; exit 1; }
    # Time for a second conversion, should one wrongly follow.
    sleep 5
    kill -TERM "$watcher"
    local status=0
    wait "$watcher" || status=$?
    watcher=
    sleep 0.2 # the stamping reader drains
    local started ended verdict
    started=$(grep -c '"event": *"started"' "$log" || true)
    ended=$(grep -c '"event": *"ended"' "$log" || true)
    verdict=$(grep '"event": *"ended"' "$log" | sed -n 's/.*"verdict": *"\([a-z]*\)".*/\1/p')
    if ((status != 130 || started != 1 || ended != 1)) || [[ $verdict != converted ]]; then
        echo "$writer copy, run $run: exit status $status, $started started, $ended ended ($verdict)" >&2
        cat "$log" >&2
        exit 1
    fi
    copy=$(awk -v a="$copy_start" -v b="$copy_end" 'BEGIN { printf "%.3f", b - a }')
    planned=$(awk -v c="$copy_end" -v t="$(stamp_of "$log" planned)" 'BEGIN { printf "%.3f", t - c }')
    start=$(awk -v c="$copy_end" -v t="$(stamp_of "$log" started)" 'BEGIN { printf "%.3f", t - c }')
}

# min, median and max of the numbers on standard input.
spread() { sort -n | awk '{ t[NR] = $1 } END { printf "%8.3f %8.3f %8.3f", t[1], t[int((NR + 1) / 2)], t[NR] }'; }

echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "clip: $clip_bytes bytes, 30 s of 320x240 MPEG-4 and AC3; copied over about $copy_seconds s"
echo "each run: one film converted, verdict converted, exit status 130 on SIGTERM"
rows=()
for writer in open reopen; do
    copies=() planneds=() starts=()
    for ((run = 1; run <= repeat; run++)); do
        one_run "$writer" "$run"
        # Never before the copy's end.
        if awk -v s="$start" 'BEGIN { exit !(s < 0) }'; then
            echo "$writer copy, run $run: started $start s before the copy ended" >&2
            exit 1
        fi
        copies+=("$copy") planneds+=("$planned") starts+=("$start")
        echo "$writer copy, run $run: copy $copy s; after its end: planned $planned s, started $start s"
    done
    rows+=("$(printf '%-28s %s' "$writer: copy (s)" "$(printf '%s\n' "${copies[@]}" | spread)")")
    rows+=("$(printf '%-28s %s' "$writer: end to planned (s)" "$(printf '%s\n' "${planneds[@]}" | spread)")")
    rows+=("$(printf '%-28s %s' "$writer: end to started (s)" "$(printf '%s\n' "${starts[@]}" | spread)")")
done
printf '%-28s %8s %8s %8s\n' "" min median max
printf '%s\n' "${rows[@]}"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
