#!/usr/bin/env bash
# The demo in a web page, built with Emscripten from the same sources.
#   bash tools/web.sh build     builds the page into build-web/ (index.html, zorpdemo.js,
#                               zorpdemo.wasm and the data package zorpdemo.data)
#   bash tools/web.sh           builds it and serves build-web/ on http://127.0.0.1:8000/
#   bash tools/web.sh test      builds it and runs the browser tests in headless Chromium
#   bash tools/web.sh measure   builds it and reports the page's transferred size and the
#                               time from page load to the first frame in headless Chromium
# The data package holds the gfx/ and snd/ that the native build's generator writes
# into build/run; the browser tests compare the page with frames of the native demo.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
command=${1:-serve}
case $command in
  build | serve | test | measure) ;;
  -h | --help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "usage: bash tools/web.sh [build|serve|test|measure]" >&2; exit 2 ;;
esac
bash tools/setup.sh

# Debian's emcc runs its helper scripts with the first node and python3 on PATH, and
# its JavaScript optimizer needs Debian's node modules (acorn) on Node's module path.
export PATH=/usr/bin:/bin:$PATH
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=$(nproc)
page_dir=$source_dir/build-web

native_targets=(zorpdata)
[ "$command" = test ] && native_targets+=(zorpframes zorpprobe)
cmake -S . -B build >/dev/null
cmake --build build -j"$jobs" --target "${native_targets[@]}"

# Emscripten's SDL 1.2 is built in; only its own pkg-config files may answer for it.
PKG_CONFIG_LIBDIR=$(em-config CACHE)/sysroot/lib/pkgconfig PKG_CONFIG_PATH= \
  emcmake cmake -S . -B build-web/cmake -DCMAKE_BUILD_TYPE=Release -DZORP_WERROR=ON -DZORP_TESTS=OFF \
  -DZORP_TOOLS=OFF -DZORP_WEB_DATA="$source_dir/build/run" -DZORP_WEB_DIR="$page_dir" >/dev/null
cmake --build build-web/cmake -j"$jobs"

case $command in
  build) echo "The page is in build-web/." ;;
  serve) exec python3 tools/web-serve.py "$page_dir" 8000 ;;
  test)
    ZORP_WEB_DIR=$page_dir ZORP_RUN_DIR=$source_dir/build/run ZORP_FRAMES=$source_dir/build/zorpframes \
      ZORP_PROBE=$source_dir/build/zorpprobe timeout 600 node --test tests/web/page.test.mjs ;;
  measure) node tests/web/measure.mjs "$page_dir" ;;
esac
