// zorpplay's show on a real X screen of 24-bit depth: the demo started on the tests'
// data set, then the show's window of twice the screen's size at 240 frames a second.
// Every frame that arrives in the window must be exactly the demo's frame with every
// pixel a 2 x 2 block, and the paced frames keep coming until the part is ended. The
// player's own keys, pressed on the X server, never reach the demo's keyboard.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "player/PLAYER.h"
#include "tests/demo/demo_harness.h"

namespace {

constexpr int scale = 2;
constexpr int framesToShow = 30;

void (*showFrame)(SDLDPY *, IMG *) = nullptr;
int framesShown = 0;
demotest::FrameFaults faults;

// The show's own hook, then a look at the window's pixels.
void showAndCheck(SDLDPY *display, IMG *image) {
    showFrame(display, image);
    const int frame = framesShown++;
    const SDL_Surface *window = SDL_GetVideoSurface();
    if (!window || window->w != screenWidth * scale || window->h != screenHeight * scale) {
        faults.Note(frame, "the window is not twice the screen's size");
    } else {
        for (int y = 0; y < window->h && faults.count == 0; y++) {
            const auto *row =
                reinterpret_cast<const Uint32 *>(static_cast<const uint8_t *>(window->pixels) + y * window->pitch);
            for (int x = 0; x < window->w; x++) {
                const uint32_t expected = image->pixels[(y / scale) * image->width + x / scale] & 0xFFFFFF;
                if ((row[x] & 0xFFFFFF) == expected) continue;
                faults.Note(frame, "window pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                                       demotest::Hex(row[x] & 0xFFFFFF) + ", expected " + demotest::Hex(expected));
                break;
            }
        }
    }
    if (framesShown == framesToShow) DemoOnKey(' ');
}

TEST(PlayerShow, PacedFramesArriveAsExactBlocksOfTheDemosFrames) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    demotest::StartDemo();
    ASSERT_EQ(demotest::startRecord.status, 0);
    const PLAYER options = {240, scale, false, nullptr, 0, "."};
    ASSERT_TRUE(PLAYEROpenShow(&options, 0, 0));
    ASSERT_NE(SDL_GetVideoSurface()->format->BitsPerPixel, 0);
    showFrame = DemoPresent;
    DemoPresent = showAndCheck;
    DemoPartBalls();
    DemoPresent = showFrame;
    PLAYERCloseShow();
    EXPECT_EQ(framesShown, framesToShow) << "Space at frame " << framesToShow << " ends the part";
    EXPECT_EQ(faults.count, 0) << faults.first;
    EXPECT_EQ(request, DemoRequest::nextPart);
}

// The key events in SDL's queue, taken out of it.
std::vector<SDL_KeyboardEvent> takeKeyEvents() {
    std::vector<SDL_KeyboardEvent> taken;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_EVENTMASK(SDL_KEYDOWN) | SDL_EVENTMASK(SDL_KEYUP)) == 1)
        taken.push_back(event.key);
    return taken;
}

TEST(PlayerShow, ThePlayersKeysNeverReachTheDemo) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    demotest::StartDemo();
    ASSERT_EQ(demotest::startRecord.status, 0);
    const PLAYER options = {240, scale, false, nullptr, 0, "."};
    ASSERT_TRUE(PLAYEROpenShow(&options, 0, 0));
    SDL_PumpEvents();
    takeKeyEvents();
    // Real presses through the X server, u last: once u is in SDL's queue, every key
    // before it has passed SDL's event filter.
    ASSERT_EQ(std::system("xdotool search --sync --onlyvisible --name '^ZORPDEMO$' windowfocus --sync "
                          "key F11 F12 Pause Return alt+Return u"),
              0);
    std::vector<SDL_KeyboardEvent> queued;
    bool uArrived = false;
    for (int poll = 0; poll < 1000 && !uArrived; poll++) {
        SDL_Delay(10);
        SDL_PumpEvents();
        for (const SDL_KeyboardEvent &key : takeKeyEvents()) {
            queued.push_back(key);
            uArrived |= key.type == SDL_KEYDOWN && key.keysym.sym == SDLK_u;
        }
    }
    PLAYERCloseShow();
    ASSERT_TRUE(uArrived) << "u did not arrive within 10 s";
    for (const SDL_KeyboardEvent &key : queued)
        for (SDLKey playerKey : {SDLK_F11, SDLK_F12, SDLK_PAUSE, SDLK_RETURN})
            EXPECT_NE(key.keysym.sym, playerKey)
                << SDL_GetKeyName(playerKey) << (key.type == SDL_KEYDOWN ? " down" : " up")
                << " reached the demo's queue";
}

}  // namespace
