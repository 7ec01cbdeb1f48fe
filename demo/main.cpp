// Entry: SDL 1.2 on this platform has no main wrapper, so main initialises SDL itself
// and arranges for SDL_Quit at exit (it restores the desktop's video mode).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "demo/ZORPDEMO.h"

int main(int, char **) {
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
