// Entry: SDL 1.2 on this platform has no main wrapper, so main initialises SDL itself
// and arranges for SDL_Quit at exit (it restores the desktop's video mode).
#include <SDL.h>

#include <cstdlib>

#include "demo/ZORPDEMO.h"

int main(int, char **) {
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) return 2;
    std::atexit(SDL_Quit);
    if (!DemoStart()) return 2;
    DemoRun();
    DemoStop();
    return 1;
}
