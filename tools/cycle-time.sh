#!/usr/bin/env bash
# Wall time of one full cycle of the three parts (2501 frames) of the real windowed
# demo under a private Xvfb (640x480x24), started from the run folder's data.
# Frames are counted by a small preloaded library that wraps SDL_UpdateRect, through
# which the display presents every frame: it notes the time of the first present and
# of present 2502 (the first frame of the second cycle), then the demo is quit with q.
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

cat >"$scratch/count.cpp" <<'EOF'
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

// Allocations by every thread of the demo while the cycle runs.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *malloc(size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations++;
    return __libc_malloc(size);
}
void *calloc(size_t count, size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations++;
    return __libc_calloc(count, size);
}
void *realloc(void *block, size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations++;
    return __libc_realloc(block, size);
}
}

namespace {
double Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
double Seconds(const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }
const double started = Now();
long presents = 0;
double first = 0;
}  // namespace

extern "C" void SDL_UpdateRect(void *screen, int x, int y, unsigned w, unsigned h) {
    using Update = void (*)(void *, int, int, unsigned, unsigned);
    static const Update real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    real(screen, x, y, w, h);
    const long frames = std::atol(std::getenv("CYCLE_FRAMES"));
    if (++presents == 1) {
        first = Now();
        counting = true;
    }
    if (presents != frames + 1) return;
    counting = false;
    const double cycle = Now() - first;
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    if (FILE *log = std::fopen(std::getenv("CYCLE_LOG"), "w")) {
        std::fprintf(log, "cycle of %ld frames: %.3f s wall, %.0f frames/s; start to first frame %.3f s; "
                     "CPU user %.2f s, system %.2f s; %ld allocations during the cycle\n", frames, cycle,
                     frames / cycle, first - started, Seconds(usage.ru_utime), Seconds(usage.ru_stime),
                     allocations.load());
        std::fclose(log);
    }
}
EOF
c++ -O2 -shared -fPIC -o "$scratch/count.so" "$scratch/count.cpp" -ldl || fail "cannot build the frame counter"

case $program in
  */*) program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program") ;;
  *) program=$run_dir/$program ;;
esac
[ -x "$program" ] || fail "no program $program"

start_xvfb
start_demo "$program" LD_PRELOAD="$scratch/count.so" CYCLE_FRAMES=$cycle_frames CYCLE_LOG="$scratch/cycle"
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
