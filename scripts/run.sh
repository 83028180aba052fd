#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, builds Tessarin and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release
# Only the program: the tests and benchmarks wait for scripts/test.sh.
cmake --build --preset release -j"$(nproc)" --target tessarin
exec build/release/tessarin "$@"
