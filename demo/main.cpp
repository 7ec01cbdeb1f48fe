// Entry: SDL 1.2 on this platform has no main wrapper, so main initialises SDL itself
// and arranges for SDL_Quit at exit (it restores the desktop's video mode).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "demo/ZORPDEMO.h"

namespace {

// Left to itself, SDL falls back to a text-mode driver that draws the demo as
// characters on standard output when there is no graphical display. Unless the user
// names a driver in SDL_VIDEODRIVER, only graphical drivers are tried; when none
// starts, the display cannot be opened and start-up says so.
constexpr const char *graphicalDrivers[] = {"x11", "dga", "fbcon", "directfb", "svgalib", "ggi"};

void startGraphicalVideo() {
    if (std::getenv("SDL_VIDEODRIVER")) return;
    for (const char *driver : graphicalDrivers) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            unsetenv("SDL_VIDEODRIVER");
            return;
        }
    }
    // None started: the first stays named, so that the display's own start-up fails
    // instead of falling back to text mode.
    setenv("SDL_VIDEODRIVER", graphicalDrivers[0], 1);
}

}  // namespace

int main(int, char **) {
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
        std::fprintf(stderr, "zorpdemo: cannot start SDL: %s\n", SDL_GetError());
        return 2;
    }
    std::atexit(SDL_Quit);
    startGraphicalVideo();
    const int status = DemoStart();
    if (status != 0) {
        DemoRelease();
        return status;
    }
    DemoRun();
    DemoStop();
    return 1;
}
