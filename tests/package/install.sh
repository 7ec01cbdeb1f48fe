#!/usr/bin/env bash
# The installation: `cmake --install` into a temporary prefix lays everything out, and
# the installed zorpplay, started in a folder without data and with no display, reads
# the installed data, records the same frames and sound as the build's own zorpplay
# in its run folder, and writes a relative --record name where it was started. A
# --data folder without the data is refused with one line and nothing written.
# Usage: install.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$scratch/stderr" ] && sed 's/^/  stderr: /' "$scratch/stderr" >&2; exit 1; }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
for file in bin/zorpplay bin/zorpdemo bin/zorpdemo-window \
            share/man/man6/zorpplay.6.gz share/man/man6/zorpdemo.6.gz share/man/man6/zorpdemo-window.6.gz \
            share/applications/org.zorpdemo.zorpplay.desktop share/metainfo/org.zorpdemo.zorpplay.metainfo.xml \
            share/doc/zorpdemo/copyright share/doc/zorpdemo/README.md \
            share/icons/hicolor/{48x48,128x128,256x256}/apps/org.zorpdemo.zorpplay.png; do
  [ -s "$prefix/$file" ] || fail "nothing installed at $file"
done
for program in zorpplay zorpdemo zorpdemo-window; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program cannot be run"
done
# The original builds as built, and the data as generated.
for program in zorpdemo zorpdemo-window; do
  cmp -s "$build/run/$program" "$prefix/libexec/zorpdemo/$program" || fail "libexec/zorpdemo/$program is not the build's"
done
diff -r "$build/run/gfx" "$prefix/share/zorpdemo/gfx" >/dev/null || fail "share/zorpdemo/gfx is not the generated data"
diff -r "$build/run/snd" "$prefix/share/zorpdemo/snd" >/dev/null || fail "share/zorpdemo/snd is not the generated data"
for size in 48 128 256; do
  [ "$(identify -format '%wx%h' "$prefix/share/icons/hicolor/${size}x$size/apps/org.zorpdemo.zorpplay.png")" = "${size}x$size" ] ||
    fail "the ${size}x$size icon is not ${size}x$size pixels"
done
echo "ok: the programs, the original builds, the data, the icons and the documents are installed"

mkdir "$scratch/home"
cd "$scratch/home"
offline=(env -u DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=alsa)  # a recording must not use them
"${offline[@]}" "$prefix/bin/zorpplay" --record zorp.mkv --scale 1 --frames 60 2>"$scratch/stderr" ||
  fail "the installed zorpplay did not record"
[ "$(ls -A)" = zorp.mkv ] || fail "the recording is not where zorpplay was started: $(ls -A)"
(cd "$build/run" && "${offline[@]}" ./zorpplay --record "$scratch/build.mkv" --scale 1 --frames 60 2>/dev/null) ||
  fail "the build's zorpplay did not record"
# Every frame's and every sound packet's checksum, as FFmpeg decodes them.
checksums() { ffmpeg -v error -i "$1" -f framemd5 - | grep -v '^#'; }
checksums zorp.mkv >"$scratch/installed.md5"
checksums "$scratch/build.mkv" >"$scratch/build.md5"
[ "$(grep -c '^0,' "$scratch/installed.md5")" -eq 124 ] || fail "not 60 frames and the 64 of the fade"
cmp -s "$scratch/installed.md5" "$scratch/build.md5" || fail "the installed zorpplay recorded other frames or sound"
echo "ok: the installed zorpplay, started elsewhere, records the build's frames and sound"

rm zorp.mkv
status=0
"${offline[@]}" "$prefix/bin/zorpplay" --data "$scratch/nowhere" --record zorp.mkv 2>"$scratch/stderr" || status=$?
[ "$status" -eq 1 ] || fail "--data with no data: status $status, not 1"
[ "$(wc -l <"$scratch/stderr")" -eq 1 ] || fail "--data with no data: not one line"
grep -q "^zorpplay: no gfx/ and snd/ in $scratch/nowhere" "$scratch/stderr" || fail "--data with no data: $(cat "$scratch/stderr")"
[ -z "$(ls -A)" ] || fail "--data with no data wrote $(ls -A)"
echo "ok: --data naming a folder without the data is refused with one line, and nothing is written"

[ "$("$prefix/bin/zorpplay" --version)" = "zorpplay $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
  fail "--version does not print the project's version"
echo "ok: --version"
