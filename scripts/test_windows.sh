#!/usr/bin/env bash
# Builds the Windows preset and runs its tests under Wine, in the build
# folder's own prefix. usage: scripts/test_windows.sh [windows|windows-debug]
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-windows}
prefix="build/$preset/wine-prefix"

cmake --preset "$preset" -DTESSARIN_WERROR=ON
cmake --build --preset "$preset" -j"$(nproc)"

# One wineserver for all the tests, warmed up, so that no test waits for
# Wine's services to let go of its output; ended whatever ctest does.
scripts/wine "$prefix" start
trap 'scripts/wine "$prefix" stop' EXIT
# Wine now and then fails to start a program at all (seen once in a few
# hundred runs, with no output); a second try tells that from a real failure.
ctest --preset "$preset" -j"$(nproc)" --repeat until-pass:2
