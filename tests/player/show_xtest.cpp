// zorpplay's show on a real X screen of 24-bit depth: the demo started on the tests'
// data set, then the show's window of twice the screen's size at 240 frames a second.
// Every frame that arrives in the window must be exactly the demo's frame with every
// pixel a 2 x 2 block, and the paced frames keep coming until the part is ended.
#include <SDL.h>
#include <gtest/gtest.h>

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
            const auto *row = reinterpret_cast<const Uint32 *>(static_cast<const uint8_t *>(window->pixels) + y * window->pitch);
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
    EXPECT_EQ(request, 2);
}

}  // namespace
