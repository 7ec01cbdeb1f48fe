#!/usr/bin/env bash
# Installs whatever the build, the demo and the tests need and is not there yet.
# Quick when everything is present: it only asks dpkg.
set -euo pipefail
packages=(cmake make g++ pkg-config libsdl1.2-dev libgtest-dev libbenchmark-dev
          xvfb xauth xdotool x11-apps imagemagick clang libclang-rt-14-dev valgrind)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}" >&2
run() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
run apt-get update -qq
run env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
