#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tessarin and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset debug -DTESSARIN_WERROR=ON
cmake --build --preset debug -j"$(nproc)"
ctest --preset debug -j"$(nproc)"

# The same engine, start-up helpers and window logic built for Windows,
# tested under Wine.
bash scripts/test_windows.sh windows
