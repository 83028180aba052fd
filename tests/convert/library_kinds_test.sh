#!/usr/bin/env bash
# Each kind of file a real library holds (library_kinds.sh) converted as the
# main window converts it, through run_job and the transcoder the platform
# ships, with the codec the window proposes for its type: the run ends 0 and
# the output check passes.
#   library_kinds_test.sh FFMPEG native|windows RUN_JOB [ARGS...]
# The Linux ffmpeg makes the files; with "windows", RUN_JOB is a Wine command
# and paths go over drive Z:.
set -euo pipefail
ffmpeg=$1 style=$2
shift 2
run_job=("$@")

work=$(mktemp -d "${TMPDIR:-/tmp}/tessarin-kinds.XXXXXX")
trap 'rm -rf "$work"' EXIT
path_for_job() { if [ "$style" = windows ]; then local p=${1//\//\\}; echo "Z:$p"; else echo "$1"; fi; }

bash "$(dirname "$0")/library_kinds.sh" "$ffmpeg" "$work"
failures=0
for input in "$work"/*.*; do
    name=${input##*/}
    case ${name##*.} in
    mkv | avi) codec=VORBIS ;;
    vob | mpg | mpeg) codec=MP2 ;;
    *) codec=AAC ;;
    esac
    status=0
    "${run_job[@]}" --codec "$codec" "$(path_for_job "$input")" \
        "$(path_for_job "$work/[Mirelo]$name")" >"$work/run.txt" 2>&1 || status=$?
    report=$(tr -d '\r' <"$work/run.txt")
    if [ "$status" -eq 0 ] && grep -q '^check: complete' <<<"$report"; then
        echo "$name $codec: converted and checked"
    else
        echo "FAILED: $name $codec (status $status): $report"
        failures=$((failures + 1))
    fi
    rm -f "$work/[Mirelo]$name"
done
exit $((failures > 0))
