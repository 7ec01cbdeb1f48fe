#!/usr/bin/env bash
# Redraws the pictures of the three parts in docs/: a still of each (part-NAME.png) and
# a three-second animated preview (part-NAME.webp), cut from one lossless recording of
# a whole cycle made by zorpplay in the build's run folder.
# Usage: tools/screenshots.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j2 --target zorpplay zorpdata >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$build/run" && ./zorpplay --record "$scratch/cycle.mkv" --scale 1 --frames 2501)

# part, first frame of the preview (180 frames, every other one kept), frame of the still
cuts=("balls 400 500" "wave 1560 1700" "scope 2280 2400")
mkdir -p docs
for cut in "${cuts[@]}"; do
  read -r name first still <<<"$cut"
  ffmpeg -v error -y -i "$scratch/cycle.mkv" -an \
    -vf "select='between(n,$first,$((first + 179)))*not(mod(n,2))',setpts=N/30/TB" \
    -c:v libwebp_anim -loop 0 -lossless 0 -quality 60 -compression_level 6 "docs/part-$name.webp"
  ffmpeg -v error -y -i "$scratch/cycle.mkv" -an -vf "select='eq(n,$still)'" -frames:v 1 "$scratch/$name.png"
  convert "$scratch/$name.png" -strip -define png:exclude-chunks=date,time "docs/part-$name.png"
  echo "docs/part-$name.webp docs/part-$name.png"
done
du -ch docs/part-*.webp | tail -n 1
