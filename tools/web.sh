#!/usr/bin/env bash
# The demo as a web site, built with Emscripten from the same sources.
#   bash tools/web.sh build     builds the site into build-web/, which holds exactly what
#                               is published: the page, the script, the WebAssembly, the
#                               manifest, the icons, the preview still, the service worker
#                               and precompressed copies (.gz, .br)
#   bash tools/web.sh           builds it and serves build-web/ on http://127.0.0.1:8000/
#   bash tools/web.sh test      builds it and runs the browser tests in headless Chromium
#   bash tools/web.sh measure   builds it and reports the bytes transferred with and without
#                               compression and the time to the first frame on a first
#                               visit, on a repeat visit from the cache and on a first
#                               visit from a slow phone
# The page makes gfx/ and snd/ itself with the project's generator; the native build
# draws the icons and the preview still (from its own generated data), and for the tests
# the native frames and data to compare with. Emscripten's build tree is build-web-cmake/.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
command=${1:-serve}
case $command in
  build | serve | test | measure) ;;
  -h | --help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
  *) echo "usage: bash tools/web.sh [build|serve|test|measure]" >&2; exit 2 ;;
esac
bash tools/setup.sh

# Debian's emcc runs its helper scripts with the first node and python3 on PATH, and
# its JavaScript optimizer needs Debian's node modules (acorn) on Node's module path.
export PATH=/usr/bin:/bin:$PATH
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=$(nproc)
page_dir=$source_dir/build-web

native_targets=(zorpdata zorpicons zorppreview)
[ "$command" = test ] && native_targets+=(zorpframes zorpprobe)
cmake -S . -B build >/dev/null
cmake --build build -j"$jobs" --target "${native_targets[@]}"

# Earlier builds kept their build tree inside the site, and a data package.
rm -rf "$page_dir/cmake" "$page_dir"/zorpdemo.data "$page_dir"/zorpdemo.data.*
# Emscripten's SDL 1.2 is built in; only its own pkg-config files may answer for it.
PKG_CONFIG_LIBDIR=$(em-config CACHE)/sysroot/lib/pkgconfig PKG_CONFIG_PATH= \
  emcmake cmake -S . -B build-web-cmake -DCMAKE_BUILD_TYPE=Release -DZORP_WERROR=ON -DZORP_TESTS=OFF \
  -DZORP_TOOLS=OFF -DZORP_WEB_ICONS="$source_dir/build/icons" \
  -DZORP_WEB_PREVIEW="$source_dir/build/preview/still.png" -DZORP_WEB_DIR="$page_dir" >/dev/null
cmake --build build-web-cmake -j"$jobs"

case $command in
  build) echo "The site is in build-web/." ;;
  serve) exec python3 tools/web-serve.py "$page_dir" 8000 ;;
  test)
    ZORP_WEB_DIR=$page_dir ZORP_RUN_DIR=$source_dir/build/run ZORP_FRAMES=$source_dir/build/zorpframes \
      ZORP_PROBE=$source_dir/build/zorpprobe timeout 900 node --test tests/web/page.test.mjs tests/web/site.test.mjs ;;
  measure) node tests/web/measure.mjs "$page_dir" ;;
esac
