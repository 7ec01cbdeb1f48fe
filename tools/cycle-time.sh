#!/usr/bin/env bash
# Wall time of one full cycle of the three parts (2501 frames) of the real windowed
# demo under a private Xvfb (640x480x24), started from the run folder's data.
# Frames are counted by a small preloaded library (bench/cycle_count.cpp, the target
# zorpcyclecount of the run folder's build, built here when it is missing or old) that
# wraps SDL_UpdateRect, through which the display presents every frame: it notes the
# time of the first present and of present 2502 (the first frame of the second cycle),
# then the demo is quit with q.
# Usage: tools/cycle-time.sh [run folder] [program]   (default: build/run zorpdemo-window;
# the program may also be a path, e.g. an older build's, to run on the same data)
# Prints one line: the cycle's wall time, frames per second, the time from start to the
# first frame, the demo process's CPU time (user, system) at the end of the cycle, and
# the number of allocations (malloc, calloc, realloc, any thread) during the cycle.
# No errexit: the shared cleanup must run to its end (a failed kill of a demo that has
# already ended would otherwise stop it before Xvfb is stopped); every step checks itself.
set -uo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
run_dir=$(cd "${1:-$source_dir/build/run}" && pwd) || { echo "no run folder ${1:-$source_dir/build/run}" >&2; exit 1; }
program=${2:-zorpdemo-window}  # a name in the run folder, or a path
cycle_frames=2501
source "$source_dir/tests/e2e/common.bash" "$run_dir"

# The frame counter (bench/cycle_count.cpp) is built with the run folder's build.
build_dir=$(cd "$run_dir/.." && pwd)
counter=$build_dir/bench/libzorpcyclecount.so
if [ -f "$build_dir/CMakeCache.txt" ]; then
  cmake --build "$build_dir" --target zorpcyclecount >/dev/null || fail "cannot build the frame counter"
fi
[ -f "$counter" ] || fail "no frame counter $counter: build the target zorpcyclecount"

case $program in
  */*) program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program") ;;
  *) program=$run_dir/$program ;;
esac
[ -x "$program" ] || fail "no program $program"

start_xvfb
start_demo "$program" LD_PRELOAD="$counter" CYCLE_FRAMES=$cycle_frames CYCLE_LOG="$scratch/cycle"
for _ in $(seq 3000); do  # at most 300 s
  [ -s "$scratch/cycle" ] && break
  kill -0 "$demo_pid" 2>/dev/null || fail "the demo ended before a full cycle"
  sleep 0.1
done
[ -s "$scratch/cycle" ] || fail "no full cycle within 300 s"
xdotool keydown q
wait_exit 1
xdotool keyup q
cat "$scratch/cycle"
