#!/usr/bin/env bash
# Builds what the show needs (zorpplay and the data files, no tests) and starts
# zorpplay, paced at 60 frames a second and three times the size, in build-show/run.
# Arguments go to zorpplay (e.g. --fullscreen, --scale 4, --fps 50).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh show
cmake -S . -B build-show -DZORP_TESTS=OFF >/dev/null
cmake --build build-show -j"$(nproc)" --target zorpplay zorpdata
cd build-show/run
if [ -z "${DISPLAY:-}" ]; then
  echo "No display to show the demo on; record it into a video instead: (cd build-show/run && ./zorpplay --record zorp.mp4)" >&2
  exit 1
fi
exec ./zorpplay "$@"
