// A library the end-to-end scripts preload into the demo to run it a counted number of
// frames at a time. Every frame ends in a present (SDL_UpdateRect, or SDL_Flip on a
// double-buffered screen); the gate wraps both. With ZORP_FRAME_GATE naming a folder
// that holds two named pipes, each present first takes one byte from "grant" and
// afterwards writes one byte to "done":
//   - a script lets the demo run N frames by writing N bytes to "grant", and knows
//     they have been presented when it has read N bytes from "done"; the demo then
//     stands at its next present, with the last frame on the screen;
//   - the byte 'r' sets the demo running freely: from then on the gate does nothing.
// So a test counts frames instead of guessing them from time, whatever the machine's
// speed and load. Without ZORP_FRAME_GATE the gate only passes the presents on.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

int grantPipe = -1;
int donePipe = -1;
bool running = false;

// Opens the pipes on the first present; a gate without its folder lets the demo run.
void openPipes() {
    static bool opened = false;
    if (opened) return;
    opened = true;
    const char *folder = std::getenv("ZORP_FRAME_GATE");
    if (folder == nullptr || *folder == '\0') {
        running = true;
        return;
    }
    grantPipe = open((std::string(folder) + "/grant").c_str(), O_RDONLY | O_CLOEXEC);
    donePipe = open((std::string(folder) + "/done").c_str(), O_WRONLY | O_CLOEXEC);
    if (grantPipe < 0 || donePipe < 0) running = true;
}

// Waits for the script's leave to present one frame.
void awaitGrant() {
    openPipes();
    if (running) return;
    char byte = 0;
    ssize_t got;
    do got = read(grantPipe, &byte, 1);
    while (got < 0 && errno == EINTR);
    if (got != 1 || byte == 'r') running = true;
}

void reportDone() {
    if (running) return;
    const char byte = 'f';
    ssize_t put;
    do put = write(donePipe, &byte, 1);
    while (put < 0 && errno == EINTR);
}

template <typename Function>
Function next(const char *name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// SDL_Flip on a screen without double buffering presents through SDL_UpdateRect (and
// setting a mode flips the cleared screen): a present inside a present is the same one.
int presentDepth = 0;

template <typename Result, typename... Arguments>
Result gated(Result (*real)(Arguments...), Arguments... arguments) {
    const bool outermost = presentDepth++ == 0;
    if (outermost) awaitGrant();
    struct Done {
        bool outermost;
        ~Done() {
            presentDepth--;
            if (outermost) reportDone();
        }
    } done{outermost};
    return real(arguments...);
}

}  // namespace

extern "C" void SDL_UpdateRect(SDL_Surface *screen, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static const auto real = next<void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32)>("SDL_UpdateRect");
    gated(real, screen, x, y, w, h);
}

extern "C" int SDL_Flip(SDL_Surface *screen) {
    static const auto real = next<int (*)(SDL_Surface *)>("SDL_Flip");
    return gated(real, screen);
}
