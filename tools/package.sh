#!/usr/bin/env bash
# Builds the Debian package: a Release build of what the installation holds (no tests,
# Debian's hardening flags) in build-package/, packed by CPack's DEB generator with the
# dependencies dpkg-shlibdeps finds. The last line printed is the package's path.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh package
build=build-package
# Debian keeps the commands of a package in section games in /usr/games (the data
# stays in /usr/share/zorpdemo, as ../share/zorpdemo from there too); links in /usr/bin
# serve a PATH without /usr/games.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZORP_TESTS=OFF -DCMAKE_INSTALL_BINDIR=games \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
# Quiet unless something fails: the logs stay in the build folder.
cmake --build "$build" -j2 --target zorp_installed >"$build/build.log" 2>&1 || { cat "$build/build.log" >&2; exit 1; }
rm -f "$build"/zorpdemo_*.deb
(cd "$build" && cpack -G DEB >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
package=$(ls "$build"/zorpdemo_*.deb)
echo "$(pwd)/$package"
