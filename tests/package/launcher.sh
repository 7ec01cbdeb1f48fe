#!/usr/bin/env bash
# The installed launcher zorpdemo-window (installed with DESTDIR, so away from its
# prefix), started in a folder without data under a private Xvfb: it runs the original
# windowed build, in the installed data folder, as the same process (exec); q ends it
# with the build's status 1.
# Usage: launcher.sh RUN_DIR BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../e2e/common.bash" "$1"
build=$(cd "$2" && pwd)
stage=$scratch/stage
DESTDIR=$stage cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
start_xvfb

mkdir "$scratch/home"
(cd "$scratch/home" &&
 exec env SDL_AUDIODRIVER=dummy "$stage/usr/bin/zorpdemo-window" >"$scratch/stdout" 2>"$scratch/stderr") &
demo_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^ZORPDEMO$' | head -n 1) ||
  fail "no window named ZORPDEMO"
[ "$(readlink "/proc/$demo_pid/exe")" = "$stage/usr/libexec/zorpdemo/zorpdemo-window" ] ||
  fail "the launcher's process is not the original windowed build: $(readlink "/proc/$demo_pid/exe")"
[ "$(readlink "/proc/$demo_pid/cwd")" = "$stage/usr/share/zorpdemo" ] ||
  fail "the demo does not run in the installed data folder: $(readlink "/proc/$demo_pid/cwd")"
echo "ok: the launcher runs the original windowed build in the installed data folder"

xdotool windowfocus --sync "$window" 2>/dev/null || true
# Held until the demo has ended: a press and release within one frame would be lost.
xdotool keydown q
wait_exit 1
xdotool keyup q
echo "ok: q ends it with status 1, passed through the launcher"
