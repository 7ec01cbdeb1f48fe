// Entry: SDL 1.2 on this platform has no main wrapper, so main initialises SDL itself
// and arranges for SDL_Quit at exit (it restores the desktop's video mode). Ctrl-C and
// SIGTERM quit as a quit key does: SDL would turn them into a window-close request,
// which the demo drops.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "demo/ZORPDEMO.h"

int main(int, char **) {
    DemoQuitOnSignals();
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
        std::fprintf(stderr, "zorpdemo: cannot start SDL: %s\n", SDL_GetError());
        return 2;
    }
    std::atexit(SDL_Quit);
    DemoPickVideoDriver();
    const int status = DemoStart();
    if (status != 0) {
        DemoRelease();
        return status;
    }
    DemoRun();
    DemoStop();
    return 1;
}
