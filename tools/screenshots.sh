#!/usr/bin/env bash
# Takes a screenshot of each part of the windowed demo under a private Xvfb and writes
# them as docs/part-balls.png, docs/part-wave.png and docs/part-scope.png.
# Usage: tools/screenshots.sh [build folder]
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build_dir=$(cd "${1:-$source_dir/build}" && pwd)
source "$source_dir/tests/e2e/common.bash" "$build_dir/run"
start_xvfb
start_frozen
for target in balls wave scope; do
  for _ in $(seq 8); do
    read -r current _ < <(part)
    [ "$current" = "$target" ] && break
    press space
  done
  [ "$current" = "$target" ] || fail "could not reach the $target part"
  # Let the part run a little so that it is well under way: some fifty frames (the
  # scope part has 251, the balls 750).
  run_frames 2500
  read -r current _ < <(part)
  [ "$current" = "$target" ] || continue
  import -window "$window" "$source_dir/docs/part-$target.png"
  echo "docs/part-$target.png"
done
xdotool keydown q
thaw
wait_exit 1
xdotool keyup q
