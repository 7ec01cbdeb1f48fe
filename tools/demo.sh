#!/usr/bin/env bash
# Builds everything and starts the windowed demo in the build's run folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build >/dev/null
cmake --build build -j"$(nproc)"
cd build/run
exec ./zorpdemo-window
