// SDLKBD: the keyboard. The only reader of SDL's event queue: every poll empties it,
// a key press leaves the low byte of its key symbol as the current key, a release
// clears it, and every other event is dropped.
#include "platform/SDLKBD.h"

#include <SDL.h>

#include <cstdlib>

#include "platform/SDLDPY.h"

namespace {

[[maybe_unused]] constexpr char moduleName[] = "SDLKBD";
[[maybe_unused]] constexpr char moduleVersion[] = "20030728";
constexpr size_t keyBufferSize = 8;

SDLKBD *keyboard = nullptr;  // the one keyboard, once made

}  // namespace

SDLKBD *SDLKBDNew() {
    if (SDLDPYSlot == nullptr) return nullptr;
    if (keyboard != nullptr) return keyboard;
    auto *k = static_cast<SDLKBD *>(std::calloc(1, sizeof(SDLKBD)));
    if (k == nullptr) return nullptr;
    k->key = static_cast<char *>(std::calloc(keyBufferSize, 1));
    if (k->key == nullptr) {
        std::free(k);
        return nullptr;
    }
    keyboard = k;
    return keyboard;
}

void SDLKBDFree(SDLKBD **k) {
    // Only the keyboard made here is released, and only once: a second variable that
    // still holds the released record finds it gone and releases nothing.
    if (k == nullptr || *k == nullptr || *k != keyboard) return;
    std::free(keyboard->key);
    std::free(keyboard);
    keyboard = nullptr;
    *k = nullptr;
}

SDLKBD *SDLKBDCopy(SDLKBD *) { return nullptr; }

int SDLKBDEqual(SDLKBD *a, SDLKBD *b) { return a != nullptr && a == b ? 1 : 0; }

const char *SDLKBDToASCII(SDLKBD *k) { return k != nullptr ? "" : nullptr; }

SDLKBD *SDLKBDFromASCII(const char *) { return nullptr; }

void SDLKBDGetKey(SDLKBD *k) {
    if (k == nullptr || k->key == nullptr) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_KEYDOWN) {
            k->key[0] = static_cast<char>(event.key.keysym.sym & 0xFF);
        } else if (event.type == SDL_KEYUP) {
            k->key[0] = 0;
        }
    }
}
