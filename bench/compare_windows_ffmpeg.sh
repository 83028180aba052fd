#!/usr/bin/env bash
# Compares two Windows ffmpeg.exe builds under Wine: each codec's conversion of
# a 60 s clip with 5.1 AC3 audio through run_job.exe --codec, the two builds
# interleaved, timed by the CPU of the whole process tree.
# Usage: compare_windows_ffmpeg.sh OLD_FFMPEG_EXE NEW_FFMPEG_EXE [REPETITIONS]
#   RUN_JOB=path/to/run_job.exe (default build/windows/run_job.exe)
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 OLD_FFMPEG_EXE NEW_FFMPEG_EXE [REPETITIONS]" >&2
    exit 2
fi
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
old_exe=$(realpath "$1")
new_exe=$(realpath "$2")
repetitions=${3:-5}
run_job=$(realpath "${RUN_JOB:-$repo_root/build/windows/run_job.exe}")
[ -f "$run_job" ] || { echo "no $run_job; build it with: cmake --build --preset windows" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-ffmpeg-bench.XXXXXX")
prefix=$work/wine-prefix
cleanup() {
    "$repo_root/scripts/wine" "$prefix" stop
    rm -rf "$work"
}
trap cleanup EXIT

# Wine starts the .exe in a process that its parent does not wait for, so
# `time wine ...` misses the conversion. A subreaper adopts every descendant,
# reaps them all, and then the children's rusage holds the whole tree.
cat >"$work/tree_cpu.c" <<'C'
#include <errno.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 3 || prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) return 125;
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int code = 126, status;
    for (;;) {
        pid_t pid = wait(&status);
        if (pid < 0 && errno == EINTR) continue;
        if (pid < 0) break;
        if (pid == child) code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    struct rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    FILE* out = fopen(argv[1], "w");
    if (out == NULL) return 125;
    fprintf(out, "%.3f\n", usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                               usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6);
    fclose(out);
    return code;
}
C
cc -O2 -o "$work/tree_cpu" "$work/tree_cpu.c"

# Each build beside its own copy of run_job, which runs bin\ffmpeg.exe.
for side in old new; do
    mkdir -p "$work/$side/bin"
    cp "$run_job" "$work/$side/run_job.exe"
done
cp "$old_exe" "$work/old/bin/ffmpeg.exe"
cp "$new_exe" "$work/new/bin/ffmpeg.exe"

echo "making a 60 s clip with 5.1 AC3 audio..."
ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=25 \
    -f lavfi -i sine=frequency=440:sample_rate=48000 -t 60 \
    -c:v libx264 -preset ultrafast -c:a ac3 -ac 6 "$work/clip.mkv"

# The wineserver and Wine's services run before and outside the timed trees.
"$repo_root/scripts/wine" "$prefix" start
export WINEPREFIX=$prefix WINEDEBUG=-all
windows_path() { local p=${1//\//\\}; echo "Z:$p"; }

# Prints the CPU seconds of one conversion's process tree.
cpu_of() {  # cpu_of SIDE CODEC
    local output="$work/out.mkv"
    rm -f "$output"
    if ! "$work/tree_cpu" "$work/cpu" wine "$work/$1/run_job.exe" --codec "$2" \
        "$(windows_path "$work/clip.mkv")" "$(windows_path "$output")" </dev/null >"$work/run.txt" 2>&1; then
        echo "$1 $2 failed:" >&2
        cat "$work/run.txt" >&2
        return 1
    fi
    cat "$work/cpu"
}

median() {
    sort -g | awk '{ v[NR] = $1 }
        END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

codecs=(FLAC AAC VORBIS MP2)
# One untimed run of each, so that both start with warm caches.
for codec in "${codecs[@]}"; do
    cpu_of old "$codec" >/dev/null
    cpu_of new "$codec" >/dev/null
done

declare -A times
for ((i = 1; i <= repetitions; i++)); do
    for codec in "${codecs[@]}"; do
        # Alternate which build goes first.
        if ((i % 2)); then order=(old new); else order=(new old); fi
        for side in "${order[@]}"; do
            t=$(cpu_of "$side" "$codec")
            times[$side.$codec]+="$t "
            echo "run $i $codec $side: $t s CPU"
        done
    done
done

echo
echo "CPU seconds of the process tree, median of $repetitions"
printf '%-7s %9s %9s %9s\n' codec old new new/old
for codec in "${codecs[@]}"; do
    old=$(printf '%s\n' ${times[old.$codec]} | median)
    new=$(printf '%s\n' ${times[new.$codec]} | median)
    awk -v c="$codec" -v o="$old" -v n="$new" 'BEGIN { printf "%-7s %9.3f %9.3f %9.2f\n", c, o, n, n / o }'
done
printf 'size: old %s bytes, new %s bytes\n' "$(stat -c %s "$old_exe")" "$(stat -c %s "$new_exe")"
