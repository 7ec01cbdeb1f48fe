#!/usr/bin/env bash
# Installs whatever is needed and not there yet: with "show", only what building and
# watching the show takes; with "package", that and what building the Debian package
# takes; otherwise also everything the tests, checks and the web page use. Quick when
# everything is present: it only asks dpkg.
set -euo pipefail
packages=(cmake make g++ pkg-config libsdl1.2-dev
          libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev)
everything=true
case ${1:-} in
  show) everything=false ;;
  package) everything=false; packages+=(dpkg-dev file) ;;
esac
if $everything; then
  # The package, and its checkers: manual pages, desktop entry, AppStream, lintian.
  packages+=(dpkg-dev file man-db desktop-file-utils appstream lintian)
  packages+=(clang-format libgtest-dev libbenchmark-dev libx11-dev xvfb xauth xdotool x11-apps x11-utils imagemagick
             clang libclang-rt-14-dev valgrind ffmpeg emscripten chromium brotli
             libsdl2-2.0-0)  # under the SDL 1.2 compatibility layer that tools/compat-layer.sh unpacks
  # Node and npm drive the web page's tests: Debian's, unless the machine has its own.
  command -v node >/dev/null || packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
fi
missing=()
for package in "${packages[@]}"; do
  [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == *"ok installed" ]] || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
  run apt-get update -qq
  run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
$everything || exit 0

# The browser driver of the web tests, at the versions its lock file pins (it uses
# Debian's Chromium and downloads no browser).
web_tests=$(dirname "$0")/../tests/web
if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
   [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
  echo "Installing the web tests' npm packages" >&2
  (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error) >&2
fi
