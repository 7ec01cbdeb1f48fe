#!/usr/bin/env bash
# Redraws docs/contact-sheet.png: every picture the demo loads, a still of the wave and
# scope parts, and a plot of every sample, drawn by the data generator as a PPM and
# converted to PNG with ImageMagick.
# Usage: tools/contact-sheet.sh [build folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target zorpgen -j2 >/dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$build/generator/zorpgen" "$scratch/run" "$scratch/sheet.ppm"
mkdir -p docs
# No time stamps in the PNG, so an unchanged sheet gives unchanged bytes.
convert "$scratch/sheet.ppm" -strip -define png:exclude-chunks=date,time docs/contact-sheet.png
echo "wrote docs/contact-sheet.png" >&2
