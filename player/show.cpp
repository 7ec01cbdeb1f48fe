// PLAYER's show: the demo in a window scale times its size, or centred on the whole
// screen, one frame per period of the chosen rate. Each frame waits for its absolute
// deadline, is drawn into the screen with every pixel a block, and presented.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "demo/ZORPDEMO.h"
#include "image/IMG.h"
#include "platform/SDLDPY.h"
#include "player/PLAYER.h"
#include "player/VIDEO.h"

namespace {

constexpr int64_t nanosecondsPerSecond = 1000000000;
// The screen's layout when its pixels are the image's words.
constexpr Uint32 redMask = 0x00FF0000, greenMask = 0x0000FF00, blueMask = 0x000000FF;

struct Show {
    SDL_Surface *screen = nullptr;
    SDL_Surface *scaled = nullptr;  // only for a screen of another layout, then blitted
    SDL_Rect place = {};            // where the show lies on the screen
    int scale = 1;
    int64_t period = 0;
    int64_t deadline = 0;
};
Show show;

int64_t now() {
    timespec time;
    clock_gettime(CLOCK_MONOTONIC, &time);
    return int64_t(time.tv_sec) * nanosecondsPerSecond + time.tv_nsec;
}

void sleepUntil(int64_t deadline) {
    const timespec until = {time_t(deadline / nanosecondsPerSecond), long(deadline % nanosecondsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

bool takesImageWords(const SDL_Surface *screen) {
    const SDL_PixelFormat *format = screen->format;
    return format->BitsPerPixel == 32 && format->Rmask == redMask && format->Gmask == greenMask &&
           format->Bmask == blueMask;
}

// Scales the image into the target's pixels at (x, y).
void scaleInto(SDL_Surface *target, int x, int y, const IMG *image) {
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) < 0) return;
    uint8_t *start = static_cast<uint8_t *>(target->pixels) + y * target->pitch + x * 4;
    VIDEOBlocks(image->pixels, image->width, image->height, show.scale, start, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

// The demo's present hook: wait for the frame's deadline, then scale and show.
void presentScaled(SDLDPY *, IMG *image) {
    if (!image || image->width != screenWidth || image->height != screenHeight) return;
    sleepUntil(show.deadline);
    if (show.scaled) {
        scaleInto(show.scaled, 0, 0, image);
        SDL_Rect place = show.place;  // SDL clips the rectangle it is given
        SDL_BlitSurface(show.scaled, nullptr, show.screen, &place);
    } else {
        scaleInto(show.screen, show.place.x, show.place.y, image);
    }
    SDL_UpdateRect(show.screen, show.place.x, show.place.y, show.place.w, show.place.h);
    show.deadline = PLAYERNextDeadline(show.deadline, now(), show.period);
}

// Closing the window acts as the quit key.
int closeQuits(const SDL_Event *event) {
    if (event->type != SDL_QUIT) return 1;
    DemoOnKey('q');
    return 0;
}

// Unless the user has placed it, a window goes in the middle of the desktop at its
// final size, and a full screen's window at the desktop's corner. The demo opens smaller
// windows first, and the SDL 1.2 layer over SDL2 keeps the first window's place, which
// would leave a larger show partly off the screen (without a window manager, a full
// screen's too).
void placeWindow(const PLAYER *options, int desktopWidth, int desktopHeight) {
    if (std::getenv("SDL_VIDEO_WINDOW_POS") || std::getenv("SDL_VIDEO_CENTERED")) return;
    int x = 0, y = 0;
    if (!options->fullscreen) {
        x = std::max(0, (desktopWidth - screenWidth * options->scale) / 2);
        y = std::max(0, (desktopHeight - screenHeight * options->scale) / 2);
    }
    char place[32];
    std::snprintf(place, sizeof place, "%d,%d", x, y);
    setenv("SDL_VIDEO_WINDOW_POS", place, 0);
}

}  // namespace

void PLAYERCloseShow() {
    if (DemoPresent == presentScaled) DemoPresent = SDLDPYShowIMG;
    if (show.scaled) SDL_FreeSurface(show.scaled);
    show.scaled = nullptr;
    show.screen = nullptr;
}

// The mode the show runs in: scale x the screen in a window, or the desktop's size
// with the largest whole scale that fits it.
bool PLAYEROpenShow(const PLAYER *options, int desktopWidth, int desktopHeight) {
    int scale = options->scale, width = screenWidth * scale, height = screenHeight * scale;
    Uint32 flags = SDLDPYModeFlags;
    if (options->fullscreen) {
        scale = std::max(1, std::min(desktopWidth / screenWidth, desktopHeight / screenHeight));
        width = std::max(desktopWidth, screenWidth);
        height = std::max(desktopHeight, screenHeight);
        flags |= SDL_FULLSCREEN;
    }
    show.screen = SDL_SetVideoMode(width, height, 0, flags);
    if (!show.screen) {
        std::fprintf(stderr, "%s: cannot open a %dx%d %s: %s\n", DemoProgramName, width, height,
                     options->fullscreen ? "screen" : "window", SDL_GetError());
        return false;
    }
    if (options->fullscreen) SDL_ShowCursor(SDL_DISABLE);
    show.place = {Sint16((show.screen->w - screenWidth * scale) / 2), Sint16((show.screen->h - screenHeight * scale) / 2),
                  Uint16(screenWidth * scale), Uint16(screenHeight * scale)};
    SDL_FillRect(show.screen, nullptr, 0);
    SDL_UpdateRect(show.screen, 0, 0, 0, 0);
    if (!takesImageWords(show.screen)) {
        show.scaled = SDL_CreateRGBSurface(SDL_SWSURFACE, show.place.w, show.place.h, 32, redMask, greenMask, blueMask, 0);
        if (!show.scaled) {
            std::fprintf(stderr, "%s: out of memory for the scaled show\n", DemoProgramName);
            return false;
        }
    }
    show.scale = scale;
    SDL_SetEventFilter(closeQuits);
    show.period = nanosecondsPerSecond / options->fps;
    show.deadline = now();
    DemoPresent = presentScaled;
    return true;
}

int PLAYERShow(const PLAYER *options) {
    DemoProgramName = "zorpplay";
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
        std::fprintf(stderr, "%s: cannot start SDL: %s\n", DemoProgramName, SDL_GetError());
        return 1;
    }
    std::atexit(SDL_Quit);
    DemoPickVideoDriver();
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "%s: cannot open a display: %s\n", DemoProgramName, SDL_GetError());
        return 1;
    }
    // Before any mode is set, SDL reports the desktop's own.
    const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
    const int desktopWidth = desktop ? desktop->current_w : 0, desktopHeight = desktop ? desktop->current_h : 0;
    placeWindow(options, desktopWidth, desktopHeight);
    if (!PLAYERStart(options->data) || !PLAYEROpenShow(options, desktopWidth, desktopHeight)) {
        PLAYERCloseShow();
        DemoRelease();
        return 1;
    }
    DemoRun();
    DemoStop();
    PLAYERCloseShow();
    return 0;
}
