// The show on a real X screen of 24-bit depth, whose video surface already has the
// image's layout: the rows go straight into the surface. What the surface holds
// afterwards, every word including its top byte, must be what converting the image
// to the display's format and blitting it leaves; and such a show allocates nothing
// beyond what presenting allocates.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "image/IMG.h"
#include "platform/SDLDPY.h"
#include "tests/platform/sdl_environment.h"

// libX11 keeps a few bytes from its first connection until the process ends.
extern "C" const char *__lsan_default_suppressions() { return "leak:libX11.so\n"; }

#include "tests/support/alloc_hooks.h"

using alloctest::allocations;
using alloctest::counting;

namespace {

using Words = std::vector<Uint32>;

IMG *Patterned(int width, int height) {
    IMG *img = IMGNew();
    IMGResize(img, width, height);
    for (int i = 0; i < width * height; i++) {
        const uint32_t mixed = uint32_t(i) * 0x9E3779B1u;
        img->pixels[i] = mixed ^ (mixed >> 13);  // top bytes set as well
    }
    return img;
}

class Rows : public ::testing::Test {
  protected:
    void SetUp() override {
        d = SDLDPYNew();
        ASSERT_NE(d, nullptr);
        SDLDPYSetMode(d, 320, 240);
        screen = SDL_GetVideoSurface();
        ASSERT_TRUE(screen != nullptr && screen->format->BitsPerPixel == 32 && screen->format->Rmask == 0xFF0000 &&
                    screen->format->Gmask == 0xFF00 && screen->format->Bmask == 0xFF)
            << "these tests need X with a 24-bit screen";
    }
    void TearDown() override {
        if (SDLDPYSlot != nullptr) {
            SDLDPY *slot = SDLDPYSlot;
            SDLDPYFree(&slot);
        }
    }
    // A known surface, top bytes included.
    void Fill() {
        auto *row = static_cast<unsigned char *>(screen->pixels);
        for (int y = 0; y < screen->h; y++, row += screen->pitch)
            for (int x = 0; x < screen->w; x++) reinterpret_cast<Uint32 *>(row)[x] = 0xA5000000u | Uint32(x * 977 + y);
    }
    Words Surface() const {
        Words words;
        const auto *row = static_cast<const unsigned char *>(screen->pixels);
        for (int y = 0; y < screen->h; y++, row += screen->pitch)
            words.insert(words.end(), reinterpret_cast<const Uint32 *>(row),
                         reinterpret_cast<const Uint32 *>(row) + screen->w);
        return words;
    }
    // The image's top-left part made a surface of its own, converted to the display's
    // format and blitted at (0, 0).
    void ConvertAndBlit(IMG *img) {
        const int width = std::min(img->width, d->width), height = std::min(img->height, d->height);
        SDL_Surface *frame = SDL_CreateRGBSurfaceFrom(img->pixels, width, height, 32, img->width * 4, 0xFF0000, 0xFF00,
                                                      0xFF, 0xFF000000);
        ASSERT_NE(frame, nullptr);
        SDL_Surface *converted = SDL_DisplayFormat(frame);
        ASSERT_NE(converted, nullptr);
        SDL_BlitSurface(converted, nullptr, screen, nullptr);
        SDL_FreeSurface(converted);
        SDL_FreeSurface(frame);
    }
    SDLDPY *d = nullptr;
    SDL_Surface *screen = nullptr;
};

TEST_F(Rows, TheSurfaceHoldsWhatConvertingAndBlittingLeaves) {
    const struct {
        int width, height;
    } sizes[] = {{320, 240}, {1, 1}, {2, 3}, {3, 240}, {5, 7}, {317, 239}, {320, 1}, {400, 300}, {321, 17}};
    // The clipping rectangle the screen has; a show must keep to it like a blit.
    const SDL_Rect clips[] = {{0, 0, 320, 240}, {0, 0, 100, 50}, {10, 20, 200, 100}, {0, 0, 3, 240}};
    for (const SDL_Rect &clip : clips) {
        for (const auto &size : sizes) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height) + " clipped to " +
                         std::to_string(clip.x) + "," + std::to_string(clip.y) + " " + std::to_string(clip.w) + "x" +
                         std::to_string(clip.h));
            IMG *img = Patterned(size.width, size.height);
            SDL_Rect rect = clip;
            SDL_SetClipRect(screen, &rect);
            Fill();
            ConvertAndBlit(img);
            const Words expected = Surface();
            Fill();
            SDLDPYShowIMG(d, img);
            EXPECT_TRUE(Surface() == expected);
            IMGFree(&img);
        }
    }
    SDL_SetClipRect(screen, nullptr);
}

// Presenting waits for the X server's reply, and Xlib allocates a few small blocks
// for every reply: a show may allocate what presenting alone allocates, nothing more.
TEST_F(Rows, AShowAllocatesNothingBeyondPresenting) {
    if (ZORP_SANITIZED) GTEST_SKIP() << "the sanitizer owns malloc in this build";
    IMG *img = Patterned(320, 240);
    SDLDPYShowIMG(d, img);  // X11 sets up what it keeps on the first present
    const auto count = [](auto step) {
        allocations = 0;
        counting = true;
        for (int frame = 0; frame < 100; frame++) step();
        counting = false;
        return allocations.load();
    };
    const long presenting = count([&] { SDL_UpdateRect(screen, 0, 0, 0, 0); });
    const long showing = count([&] { SDLDPYShowIMG(d, img); });
    EXPECT_EQ(showing, presenting) << "presenting alone: " << presenting << " allocations in 100 frames";
    IMGFree(&img);
}

}  // namespace
