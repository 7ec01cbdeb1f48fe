// The frame counter tools/cycle-time.sh preloads into the demo: it wraps SDL_UpdateRect,
// through which the display presents every frame, notes the time of the first present
// and of present CYCLE_FRAMES + 1 (the first frame of the next cycle), counts the
// allocations of every thread in between, and then writes one line to the file
// CYCLE_LOG names: the cycle's wall time, frames a second, start to first frame, the
// process's processor time and the allocations.
#include <SDL.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

// glibc's own allocators, which the counting ones below hand every call to.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
}

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void countAllocation() {
    if (counting.load(std::memory_order_relaxed)) allocations++;
}

double now() {
    timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return double(time.tv_sec) + double(time.tv_nsec) * 1e-9;
}

double seconds(const timeval &time) { return double(time.tv_sec) + double(time.tv_usec) * 1e-6; }

const double started = now();
long presents = 0;
double firstPresent = 0;

void writeLog(long frames) {
    const double cycle = now() - firstPresent;
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    const char *logPath = std::getenv("CYCLE_LOG");
    FILE *log = logPath ? std::fopen(logPath, "w") : nullptr;
    if (!log) return;
    std::fprintf(log,
                 "cycle of %ld frames: %.3f s wall, %.0f frames/s; start to first frame %.3f s; "
                 "CPU user %.2f s, system %.2f s; %ld allocations during the cycle\n",
                 frames, cycle, double(frames) / cycle, firstPresent - started, seconds(usage.ru_utime),
                 seconds(usage.ru_stime), allocations.load());
    std::fclose(log);
}

}  // namespace

extern "C" {

void *malloc(size_t size) {
    countAllocation();
    return __libc_malloc(size);
}

void *calloc(size_t count, size_t size) {
    countAllocation();
    return __libc_calloc(count, size);
}

void *realloc(void *block, size_t size) {
    countAllocation();
    return __libc_realloc(block, size);
}

void SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 width, Uint32 height) {
    using Update = void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32);
    static const Update real = reinterpret_cast<Update>(dlsym(RTLD_NEXT, "SDL_UpdateRect"));
    static const char *framesText = std::getenv("CYCLE_FRAMES");
    static const long frames = framesText ? std::atol(framesText) : 0;
    real(screen, x, y, width, height);
    if (++presents == 1) {
        firstPresent = now();
        counting = true;
    }
    if (presents != frames + 1) return;
    counting = false;
    writeLog(frames);
}

}  // extern "C"
