// Puts a key event into SDL's queue, as a key press or release would; the demo's
// frame tail polls it.
#pragma once
#include <SDL.h>

#include <cstring>

inline void PushKey(int symbol, bool down = true) {
    SDL_Event event;
    std::memset(&event, 0, sizeof event);
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.type = event.type;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = SDLKey(symbol);
    SDL_PushEvent(&event);
}
