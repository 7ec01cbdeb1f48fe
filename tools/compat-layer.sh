#!/usr/bin/env bash
# Runs the end-to-end tests, the other X tests and the frame record once more on the SDL
# 1.2 that newer systems ship: a compatibility layer over SDL2 (Debian's libsdl1.2-compat).
# That package cannot be installed beside the classic library, so its shared library is
# unpacked into the build folder and put first on the library path.
# Usage: tools/compat-layer.sh [build folder]   (default: build, already built)
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source_dir/build}" && pwd)
layer="$build/sdl12-compat"
library_dir="$layer/root/usr/lib/x86_64-linux-gnu/sdl12-compat"

if [ ! -e "$library_dir/libSDL-1.2.so.0" ]; then
  mkdir -p "$layer"
  rm -f "$layer"/libsdl1.2-compat_*.deb
  # apt-get download needs the package lists; a machine that has never read them reads them once.
  if ! (cd "$layer" && apt-get download libsdl1.2-compat >/dev/null 2>&1); then
    run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
    run apt-get update -qq
    (cd "$layer" && apt-get download libsdl1.2-compat >/dev/null)
  fi
  dpkg -x "$layer"/libsdl1.2-compat_*.deb "$layer/root"
fi
export LD_LIBRARY_PATH="$library_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"

# The programs must really load the layer, not the classic library. (ldd's whole answer
# is taken first: grep -q leaving early would end ldd by SIGPIPE and fail the pipe.)
libraries=$(ldd "$build/run/zorpdemo-window")
grep -q "$library_dir/libSDL-1.2.so.0" <<<"$libraries" ||
  { echo "zorpdemo-window does not load $library_dir/libSDL-1.2.so.0" >&2; exit 1; }
echo "SDL 1.2 over SDL2: $(basename "$(readlink -f "$library_dir/libSDL-1.2.so.0")")"
cd "$build"
ctest --output-on-failure -R '^Golden\.'
ctest --output-on-failure -L x11
