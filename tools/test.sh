#!/usr/bin/env bash
# Checks the formatting, builds everything and runs every test: the unit and
# end-to-end tests, the same under AddressSanitizer and UndefinedBehaviorSanitizer, the
# audio tests under ThreadSanitizer, the end-to-end tests and the frame record once
# more on the SDL 1.2 compatibility layer over SDL2, the Debian package's checks, and
# the web page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
jobs=$(nproc)

step() { echo; echo "=== $*"; }

step "every C++ source in the house style (.clang-format)"
bash tools/check-format.sh

step "build with warnings as errors"
cmake -S . -B build -DZORP_WERROR=ON >/dev/null
cmake --build build -j"$jobs"

step "address and undefined-behaviour sanitizer build"
cmake -S . -B build-asan -DZORP_WERROR=ON -DZORP_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j"$jobs"
(cd build-asan && ctest --output-on-failure -j"$jobs" -LE x11)
(cd build-asan && ctest --output-on-failure -L x11 -LE e2e)

step "thread sanitizer build of the audio tests"
cmake -S . -B build-tsan -DZORP_WERROR=ON -DZORP_SANITIZE=thread >/dev/null
cmake --build build-tsan -j"$jobs" --target tests_audio
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j"$jobs" -L audio -LE x11)

step "fuzz targets: corpus replay, then 20 seconds of each"
bash tools/fuzz.sh 20

step "tests"
(cd build && ctest --output-on-failure -j"$jobs" -LE x11)
(cd build && ctest --output-on-failure -L x11)

step "the end-to-end tests and the frame record on SDL 1.2 over SDL2"
bash tools/compat-layer.sh build

step "the Debian package: manual pages, desktop entry, AppStream metadata, lintian"
bash tools/check-package.sh

step "the web page in headless Chromium"
bash tools/web.sh test
