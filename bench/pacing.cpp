// Measures zorpplay's pacing: runs the show (the demo's real start-up and parts, the
// player's own paced present) for a given time at a given rate, then prints the
// processor time it took and the spread of the intervals between presented frames.
// Usage (in a run folder, on a display): zorppacing [SECONDS [FPS [SCALE]]]
#include <SDL.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/shared.h"
#include "demo/ZORPDEMO.h"
#include "player/PLAYER.h"

namespace {

void (*paced)(SDLDPY *, IMG *) = nullptr;
std::vector<double> presented;  // seconds, reserved before the run
double runSeconds = 60;

double now() { return zorp::monotonicSeconds(); }

double processorSeconds() {
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void timePresent(SDLDPY *display, IMG *image) {
    paced(display, image);
    presented.push_back(now());
    if (presented.back() - presented.front() >= runSeconds) DemoOnKey('q');
}

}  // namespace

int main(int argc, char **argv) {
    runSeconds = argc > 1 ? std::atof(argv[1]) : 60;
    const int fps = argc > 2 ? std::atoi(argv[2]) : 60;
    const int scale = argc > 3 ? std::atoi(argv[3]) : 3;
    if (runSeconds <= 0 || fps < 1 || fps > 240 || scale < 1 || scale > 8) {
        std::fprintf(stderr, "usage: zorppacing [SECONDS [FPS [SCALE]]]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) return 1;
    std::atexit(SDL_Quit);
    DemoPickVideoDriver();
    const PLAYER options = {fps, scale, false, nullptr, 0, "."};
    if (DemoStart() != 0 || !PLAYEROpenShow(&options, 0, 0)) return 1;
    presented.reserve(size_t(runSeconds * fps * 2) + 1000);
    paced = DemoPresent;
    DemoPresent = timePresent;
    const double processorBefore = processorSeconds();
    DemoRun();
    const double processor = processorSeconds() - processorBefore;
    const double wall = presented.back() - presented.front();
    DemoPresent = paced;
    DemoStop();
    PLAYERCloseShow();

    std::vector<double> gaps;
    for (size_t i = 1; i < presented.size(); i++) gaps.push_back((presented[i] - presented[i - 1]) * 1000);
    std::sort(gaps.begin(), gaps.end());
    auto at = [&](double share) { return gaps[std::min(gaps.size() - 1, size_t(share * double(gaps.size())))]; };
    std::printf("%zu frames in %.2f s at %d fps (scale %d): %.1f frames a second\n", presented.size(), wall, fps, scale,
                double(presented.size() - 1) / wall);
    std::printf("processor time %.2f s: %.1f %% of one core\n", processor, 100 * processor / wall);
    std::printf("interval ms: period %.3f, median %.3f, p1 %.3f, p99 %.3f, worst %.3f\n", 1000.0 / fps, at(0.5),
                at(0.01), at(0.99), gaps.back());
    return 0;
}
