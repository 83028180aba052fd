#!/usr/bin/env bash
# What the library memory saves: times tessarin-cli's passes over a folder of
# FILES small fake movies (a first pass into a new memory, a second over the
# unchanged folder, one after 1 % of the files were touched, and the second
# pass without the memory), and prints the memory's size on disk.
# The prober is the tests' stand-in (about 1 ms a run; the real FFprobe takes
# tens of ms a file), so the first pass here is far shorter than a real one.
#   bench/library_memory.sh BUILD_DIR [FILES]     (default: 10000)
# BUILD_DIR holds tessarin-cli and tests/fake_prober; build them with
#   cmake --build --preset release --target tessarin-cli fake_prober
# RUNS: timed runs of each pass (default 5), after WARMUP not counted (default
# 1); JOBS: files at once (default 2); FFMPEG: the transcoder (default: ffmpeg on the PATH);
# KEEP=1 keeps the work folder and prints the commands, for timing them with
# another tool.
set -euo pipefail

build=${1:?usage: library_memory.sh BUILD_DIR [FILES]}
files=${2:-10000}
runs=${RUNS:-5}
warmup=${WARMUP:-1}
jobs=${JOBS:-2}
ffmpeg=${FFMPEG:-$(command -v ffmpeg || true)}
build=$(cd "$build" && pwd) # the links below need it whole
cli=$build/tessarin-cli
prober=$build/tests/fake_prober
for program in "$cli" "$prober"; do
    [[ -x $program ]] || { echo "missing $program" >&2; exit 1; }
done
[[ -x $ffmpeg ]] || { echo "no ffmpeg found; set FFMPEG" >&2; exit 1; }
((files >= 100)) || { echo "FILES must be 100 or more" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-library-memory.XXXXXX")
if [[ ${KEEP:-} == 1 ]]; then
    echo "work folder kept: $work"
else
    trap 'rm -rf "$work"' EXIT
fi

# tessarin-cli finds its programs in bin/ beside its own file, so it gets a
# copy of its own.
mkdir -p "$work/program/bin"
cp "$cli" "$work/program/tessarin-cli"
ln -s "$prober" "$work/program/bin/ffprobe"
ln -s "$ffmpeg" "$work/program/bin/ffmpeg"
cli=$work/program/tessarin-cli

# A library's shape: about 100 shelves of films, a few bytes each.
folder=$work/films
for ((shelf = 0; shelf < 100; shelf++)); do
    mkdir -p "$(printf '%s/shelf%03d' "$folder" "$shelf")"
done
for ((i = 1; i <= files; i++)); do
    printf '%d\n' "$i" >"$(printf '%s/shelf%03d/film%05d.mkv' "$folder" $((i % 100)) "$i")"
done
# The 1 % touched before each changed pass: every hundredth, one a shelf.
find "$folder" -name '*.mkv' | sort | awk 'NR % 100 == 0' >"$work/touched"

db=$work/library.sqlite
quoted() { printf '%q ' "$@"; }
# The command line of a pass: first, second, touch, changed or without; MORE
# adds arguments to tessarin-cli.
pass() {
    local run
    run=$(quoted "$cli" -q -r --jobs "$jobs" ${more:-})
    case $1 in
    first) echo "sh -c $(printf '%q' "rm -f $(quoted "$db" "$db-wal" "$db-shm"); exec $run--library $(quoted "$db" "$folder")")" ;;
    second) echo "$run--library $(quoted "$db" "$folder")" ;;
    # touch gives the time of now, new at every run; its cost is timed apart.
    touch) echo "sh -c $(printf '%q' "xargs -d '\n' touch <$(quoted "$work/touched")")" ;;
    changed) echo "sh -c $(printf '%q' "xargs -d '\n' touch <$(quoted "$work/touched"); exec $run--library $(quoted "$db" "$folder")")" ;;
    without) echo "$run--no-library $(quoted "$folder")" ;;
    esac
}

# The summary's "remembered" after one run of a pass with --json.
remembered() {
    eval "$(more=--json pass "$1")" | tail -n 1 | sed -n 's/.*"remembered": *\([0-9]*\).*/\1/p'
}

# The median, min and max wall seconds of RUNS runs of a command, after
# WARMUP not counted.
time_runs() {
    local times=() start end
    for ((run = 0; run < warmup; run++)); do
        eval "$1" >/dev/null
    done
    for ((run = 0; run < runs; run++)); do
        start=$EPOCHREALTIME
        eval "$1" >/dev/null
        end=$EPOCHREALTIME
        times+=("$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')")
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{ t[NR] = $1 } END {
        printf "%8.3f %8.3f %8.3f", t[int((NR + 1) / 2)], t[1], t[NR] }'
}

echo "cores: $(nproc), load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "$files films in 100 folders, $jobs at once, $runs runs of each after $warmup not counted"

# Checks first that each pass reads what it should.
rm -f "$db" "$db-wal" "$db-shm"
check() {
    local got
    got=$(remembered "$1")
    [[ $got == "$2" ]] || { echo "$1 pass: $got files remembered, not $2" >&2; exit 1; }
}
check first 0
check second "$files"
check changed $((files - files / 100))
check without 0

rows=()
row() { rows+=("$(printf '%-34s %s' "$1" "$(time_runs "$2")")"); }
row "first pass (new memory)" "$(pass first)"
row "second pass (unchanged)" "$(pass second)"
row "touching 1 % (alone)" "$(pass touch)"
row "1 % touched, then a pass" "$(pass changed)"
row "second pass, --no-library" "$(pass without)"

# The memory as the last run left it, and after a checkpoint.
size() { [[ -e $1 ]] && stat -c %s "$1" || echo 0; }
left_db=$(size "$db") left_wal=$(size "$db-wal")
checkpoint="no sqlite3 to checkpoint with"
if command -v sqlite3 >/dev/null; then
    sqlite3 "$db" 'PRAGMA wal_checkpoint(TRUNCATE);' >/dev/null
    checkpoint="$(size "$db") bytes + $(size "$db-wal") bytes of -wal"
fi

echo "wall seconds:"
printf '%-34s %8s %8s %8s\n' pass median min max
printf '%s\n' "${rows[@]}"
echo "memory for $files files: $left_db bytes + $left_wal bytes of -wal as left;" \
    "after a checkpoint: $checkpoint ($((left_db / files)) bytes a file)"

# The scale of a real first pass: the real FFprobe on one small AC3 clip, run
# as tessarin-cli runs it.
ffprobe=${FFPROBE:-$(command -v ffprobe || true)}
if [[ -x $ffprobe ]]; then
    clip=$work/clip.mkv
    "$ffmpeg" -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=10 \
        -f lavfi -i sine=frequency=440:sample_rate=48000:duration=10 -c:v mpeg4 -c:a ac3 "$clip"
    probe=$(time_runs "$(quoted "$ffprobe" -v error -show_format -show_streams -show_chapters \
        -of json -i "$clip")")
    stand_in=$(time_runs "$(quoted "$prober" -v error -show_format -show_streams -show_chapters \
        -of json -i "$clip")")
    read -r probe_median _ <<<"$probe"
    read -r stand_in_median _ <<<"$stand_in"
    echo "one file read: real FFprobe $probe_median s, the stand-in $stand_in_median s (median);" \
        "$files files with the real one: about $(awk -v t="$probe_median" -v n="$files" -v j="$jobs" \
            'BEGIN { printf "%.0f", t * n / j }') s of reading alone at $jobs at once"
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [[ ${KEEP:-} == 1 ]]; then
    for kind in first second touch changed without; do
        printf '%-8s %s\n' "$kind:" "$(pass "$kind")"
    done
fi
