// PLAYER's show: the demo in a window scale times its size, or centred on the whole
// screen, one frame per period of the chosen rate. Each frame waits for its absolute
// deadline, is drawn into the screen with every pixel a block, and presented. The
// player's own keys (fullscreen, pause, screenshot) and the window's resizing are taken
// from SDL's events before the demo's keyboard sees them; what they ask for is done by
// the present hook, between frames.
#include <SDL.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "base/shared.h"
#include "demo/ZORPDEMO.h"
#include "image/IMG.h"
#include "media/PNG.h"
#include "platform/SDLDPY.h"
#include "player/PLAYER.h"

namespace {

using zorp::nanosecondsPerSecond;
constexpr Uint32 pausePollMilliseconds = 10;  // while paused, events are looked at this often
constexpr int screenshotCopies = 999;         // zorpplay-FRAME.png, then -2 ... -999

// The player's keys, by SDL key symbol: Return with Alt held is a fullscreen key,
// without it a pause key. Both their presses and their releases stay from the demo.
// Each key's name is the one the README, the manual page and --help give it
// (PLAYERKeyName).
enum class PlayerAction { none, fullscreen, pause, screenshot };
struct PlayerKey {
    SDLKey symbol;
    bool withAlt;
    PlayerAction action;
    const char *name;
};
constexpr PlayerKey playerKeys[] = {
    {SDLK_F11, false, PlayerAction::fullscreen, "F11"},  {SDLK_RETURN, true, PlayerAction::fullscreen, "Alt+Enter"},
    {SDLK_RETURN, false, PlayerAction::pause, "Return"}, {SDLK_PAUSE, false, PlayerAction::pause, "Pause"},
    {SDLK_F12, false, PlayerAction::screenshot, "F12"},
};

struct Show {
    SDL_Surface *screen = nullptr;
    SDL_Surface *scaled = nullptr;  // only for a screen of another layout, then blitted
    SDL_Rect place = {};            // where the show lies on the screen
    int scale = 1;
    int64_t period = 0;
    int64_t deadline = 0;
    int64_t presented = 0;  // frames shown so far; the last one shown is this one
    bool fullscreen = false;
    bool wholeScreen = false;  // the next frame redraws the borders too
    bool failed = false;       // a mode change failed and no screen could be had again
    int desktopWidth = 0, desktopHeight = 0;
    int windowWidth = 0, windowHeight = 0;  // the window's size, kept while fullscreen
    // Asked for by the event filter, done by the present hook.
    bool switchAsked = false;  // window to fullscreen or back
    bool pauseAsked = false;
    bool screenshotAsked = false;
    bool exposed = false;                   // the screen's content must be presented again
    int resizeWidth = 0, resizeHeight = 0;  // the window's new size, or 0
    bool paused = false;
};
Show show;

int64_t now() { return zorp::monotonicNanoseconds(); }

// Sleeps until a moment of zorp::monotonicNanoseconds's clock.
void sleepUntil(int64_t deadline) {
    const timespec until = {time_t(deadline / nanosecondsPerSecond), long(deadline % nanosecondsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

// The largest whole scale at which the screen fits into width x height, at least 1.
int largestScale(int width, int height) { return std::max(1, std::min(width / screenWidth, height / screenHeight)); }

PlayerAction actionOf(const SDL_keysym &key) {
    const bool alt = (key.mod & KMOD_ALT) != 0;
    for (const PlayerKey &playerKey : playerKeys)
        if (playerKey.symbol == key.sym && (playerKey.withAlt == alt || playerKey.symbol != SDLK_RETURN))
            return playerKey.action;
    return PlayerAction::none;
}

void ask(PlayerAction action) {
    switch (action) {
        case PlayerAction::none:
            break;
        case PlayerAction::fullscreen:
            show.switchAsked = !show.switchAsked;
            break;
        case PlayerAction::pause:
            if (show.paused)
                show.paused = false;
            else
                show.pauseAsked = true;
            break;
        case PlayerAction::screenshot:
            show.screenshotAsked = true;
            break;
    }
}

// SDL's event filter: runs as the demo's keyboard polls (and as a pause polls). The
// player's keys, resizing and exposure are noted here and kept from the demo; closing
// the window acts as the quit key. While paused, nothing reaches the demo, and a quit
// key or a close resumes the show so that the demo sees the quit.
int playerEvents(const SDL_Event *event) {
    switch (event->type) {
        case SDL_QUIT:
            DemoOnKey('q');
            show.paused = false;
            return 0;
        case SDL_VIDEORESIZE:
            show.resizeWidth = event->resize.w;
            show.resizeHeight = event->resize.h;
            return 0;
        case SDL_VIDEOEXPOSE:
            show.exposed = true;
            return 0;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const PlayerAction action = actionOf(event->key.keysym);
            if (action != PlayerAction::none) {
                if (event->type == SDL_KEYDOWN) ask(action);
                return 0;
            }
            if (!show.paused) return 1;
            const auto key = static_cast<int8_t>(event->key.keysym.sym & 0xFF);
            if (event->type == SDL_KEYDOWN && DemoKeyQuits(key)) {
                DemoOnKey(key);
                show.paused = false;
            }
            return 0;
        }
        default:
            return show.paused ? 0 : 1;
    }
}

// Sets the mode: fullscreen at width x height, or a resizable window of that size; the
// show takes the largest whole scale that fits, centred. False after one line on
// standard error, with nothing of the show changed.
bool openMode(bool fullscreen, int width, int height) {
    const Uint32 flags = SDLDPYModeFlags | (fullscreen ? SDL_FULLSCREEN : SDL_RESIZABLE);
    SDL_Surface *screen = SDL_SetVideoMode(width, height, 0, flags);
    if (!screen) {
        std::fprintf(stderr, "%s: cannot open a %dx%d %s: %s\n", DemoProgramName, width, height,
                     fullscreen ? "screen" : "window", SDL_GetError());
        return false;
    }
    show.screen = screen;
    show.fullscreen = fullscreen;
    SDL_ShowCursor(fullscreen ? SDL_DISABLE : SDL_ENABLE);
    show.scale = largestScale(screen->w, screen->h);
    show.place = {Sint16((screen->w - screenWidth * show.scale) / 2),
                  Sint16((screen->h - screenHeight * show.scale) / 2), Uint16(screenWidth * show.scale),
                  Uint16(screenHeight * show.scale)};
    const bool fits = show.scaled && show.scaled->w == show.place.w && show.scaled->h == show.place.h;
    if (SDLDPYTakesImageWords(screen) || !fits) {
        if (show.scaled) SDL_FreeSurface(show.scaled);
        show.scaled = nullptr;
    }
    if (!SDLDPYTakesImageWords(screen) && !show.scaled) {
        show.scaled = SDL_CreateRGBSurface(SDL_SWSURFACE, show.place.w, show.place.h, 32, SDLDPYRedMask,
                                           SDLDPYGreenMask, SDLDPYBlueMask, 0);
        if (!show.scaled) {
            std::fprintf(stderr, "%s: out of memory for the scaled show\n", DemoProgramName);
            return false;
        }
    }
    SDL_FillRect(screen, nullptr, 0);
    show.wholeScreen = true;
    return true;
}

// A switch between window and fullscreen, or a new window size, that was asked for
// since the last frame. A mode that cannot be had leaves the one before; when that
// cannot be had again either, the show ends (with status 1).
void changeMode() {
    const bool switching = show.switchAsked;
    const int width = std::max(show.resizeWidth, screenWidth), height = std::max(show.resizeHeight, screenHeight);
    const bool resizing = show.resizeWidth > 0 && !show.fullscreen && show.screen &&
                          (width != show.screen->w || height != show.screen->h);
    show.switchAsked = false;
    show.resizeWidth = show.resizeHeight = 0;
    if (!show.screen || (!switching && !resizing)) return;
    const bool wasFullscreen = show.fullscreen;
    const int oldWidth = show.screen->w, oldHeight = show.screen->h;
    bool changed;
    if (!switching) {
        changed = openMode(false, width, height);
    } else if (wasFullscreen) {
        changed = openMode(false, show.windowWidth, show.windowHeight);
    } else {
        show.windowWidth = oldWidth;
        show.windowHeight = oldHeight;
        changed = openMode(true, std::max(show.desktopWidth, screenWidth), std::max(show.desktopHeight, screenHeight));
    }
    if (changed || openMode(wasFullscreen, oldWidth, oldHeight)) return;
    show.screen = nullptr;
    show.failed = true;
    DemoOnKey('q');
}

// Scales the image into the target's pixels at (x, y).
void scaleInto(SDL_Surface *target, int x, int y, const IMG *image) {
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) < 0) return;
    uint8_t *start = static_cast<uint8_t *>(target->pixels) + y * target->pitch + x * 4;
    IMGBlocks(image->pixels, image->width, image->height, show.scale, start, target->pitch);
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

void draw(const IMG *image) {
    if (!show.screen) return;
    if (show.scaled) {
        scaleInto(show.scaled, 0, 0, image);
        SDL_Rect place = show.place;  // SDL clips the rectangle it is given
        SDL_BlitSurface(show.scaled, nullptr, show.screen, &place);
    } else {
        scaleInto(show.screen, show.place.x, show.place.y, image);
    }
    if (show.wholeScreen)
        SDL_UpdateRect(show.screen, 0, 0, 0, 0);
    else
        SDL_UpdateRect(show.screen, show.place.x, show.place.y, show.place.w, show.place.h);
    show.wholeScreen = false;
    show.exposed = false;
}

// The shown frame as zorpplay-FRAME.png in the working folder at the show's scale;
// an existing file is kept and the next free name taken: zorpplay-FRAME-2.png, ...
void screenshot(const IMG *image) {
    show.screenshotAsked = false;
    const long long frame = show.presented;
    char name[64], error[256];
    for (int copy = 1; copy <= screenshotCopies; copy++) {
        if (copy == 1)
            std::snprintf(name, sizeof name, "zorpplay-%06lld.png", frame);
        else
            std::snprintf(name, sizeof name, "zorpplay-%06lld-%d.png", frame, copy);
        switch (PNGWrite(name, image->pixels, image->width, image->height, image->width * show.scale,
                         image->height * show.scale, PNGBackground::opaque, PNGTarget::keep, error, sizeof error)) {
            case PNGResult::written:
                std::fprintf(stderr, "%s: wrote %s (%dx%d)\n", DemoProgramName, name, image->width * show.scale,
                             image->height * show.scale);
                return;
            case PNGResult::exists:
                continue;
            case PNGResult::failed:
                std::fprintf(stderr, "%s: cannot write %s: %s\n", DemoProgramName, name, error);
                return;
        }
    }
    std::fprintf(stderr, "%s: no picture of frame %lld written: zorpplay-%06lld.png and %d more such names are taken\n",
                 DemoProgramName, frame, frame, screenshotCopies - 1);
}

// Holds the shown frame, with the sound paused, until Pause or Return again, a quit
// key or a close. Meanwhile the player's other keys, resizing and exposure are served.
void holdFrame(const IMG *image) {
    show.pauseAsked = false;
    show.paused = true;
    if (audio) SDL_PauseAudio(1);
    while (show.paused) {
        SDL_Delay(pausePollMilliseconds);
        SDL_PumpEvents();
        if (show.switchAsked || show.resizeWidth > 0) {
            changeMode();
            draw(image);
        } else if (show.exposed && show.screen) {
            SDL_UpdateRect(show.screen, 0, 0, 0, 0);
            show.exposed = false;
        }
        if (show.screenshotAsked) screenshot(image);
        if (show.failed) show.paused = false;
    }
    if (audio) SDL_PauseAudio(0);
}

// The demo's present hook: wait for the frame's deadline, then scale and show; then
// what the player's keys asked for.
void presentScaled(SDLDPY *, IMG *image) {
    if (!image || image->width != screenWidth || image->height != screenHeight) return;
    sleepUntil(show.deadline);
    changeMode();
    draw(image);
    show.presented++;
    if (show.screenshotAsked) screenshot(image);
    if (show.pauseAsked) {
        holdFrame(image);
        show.deadline = now();  // the schedule starts afresh: no burst of frames
        return;
    }
    show.deadline = PLAYERNextDeadline(show.deadline, now(), show.period);
}

// Unless the user has placed it, a window goes in the middle of the desktop at its
// final size, and a full screen's window at the desktop's corner. The demo opens smaller
// windows first, and the SDL 1.2 layer over SDL2 keeps the first window's place, which
// would leave a larger show partly off the screen (without a window manager, a full
// screen's too).
// True when it set the place; SDL 1.2 would move the window back there on every later
// mode, so the place is dropped once the show's window is open.
bool placeWindow(const PLAYER *options, int desktopWidth, int desktopHeight) {
    if (std::getenv("SDL_VIDEO_WINDOW_POS") || std::getenv("SDL_VIDEO_CENTERED")) return false;
    int x = 0, y = 0;
    if (!options->fullscreen) {
        x = std::max(0, (desktopWidth - screenWidth * options->scale) / 2);
        y = std::max(0, (desktopHeight - screenHeight * options->scale) / 2);
    }
    char place[32];
    std::snprintf(place, sizeof place, "%d,%d", x, y);
    setenv("SDL_VIDEO_WINDOW_POS", place, 0);
    return true;
}

}  // namespace

const char *PLAYERKeyName(int row) {
    if (row < 0 || row >= int(std::size(playerKeys))) return nullptr;
    return playerKeys[row].name;
}

void PLAYERCloseShow() {
    if (DemoPresent == presentScaled) DemoPresent = SDLDPYShowIMG;
    SDL_SetEventFilter(nullptr);
    if (show.scaled) SDL_FreeSurface(show.scaled);
    show = Show{};
}

// The mode the show runs in: scale x the screen in a window, or the desktop's size
// with the largest whole scale that fits it.
bool PLAYEROpenShow(const PLAYER *options, int desktopWidth, int desktopHeight) {
    show = Show{};
    show.desktopWidth = desktopWidth;
    show.desktopHeight = desktopHeight;
    show.windowWidth = screenWidth * options->scale;
    show.windowHeight = screenHeight * options->scale;
    const bool opened = options->fullscreen
                            ? openMode(true, std::max(desktopWidth, screenWidth), std::max(desktopHeight, screenHeight))
                            : openMode(false, show.windowWidth, show.windowHeight);
    if (!opened) return false;
    SDL_SetEventFilter(playerEvents);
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
    const bool placed = placeWindow(options, desktopWidth, desktopHeight);
    if (!PLAYERStart(options->data) || !PLAYEROpenShow(options, desktopWidth, desktopHeight)) {
        PLAYERCloseShow();
        DemoRelease();
        return 1;
    }
    if (placed) unsetenv("SDL_VIDEO_WINDOW_POS");
    DemoRun();
    DemoStop();
    const bool failed = show.failed;
    PLAYERCloseShow();
    return failed ? 1 : 0;
}
