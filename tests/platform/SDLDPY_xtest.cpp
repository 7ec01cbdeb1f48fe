// The display's pixels on a real X screen of 24-bit depth, where SDL's video surface
// is 32-bit 0x00RRGGBB: what each show leaves in the surface, and the mode and caption.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "image/IMG.h"
#include "platform/SDLDPY.h"
#include "tests/platform/sdl_environment.h"
#include "tests/support/owned.h"

// libX11 keeps a few bytes from its first connection until the process ends.
extern "C" const char *__lsan_default_suppressions() { return "leak:libX11.so\n"; }

namespace {

// Checks what the show operations leave on the screen, run on a real X screen where the surface is
// 32-bit 0x00RRGGBB with tightly packed rows. SetUp opens the display at 320 x 240 and fails at
// once if the layout differs. Each test fills the screen with fillColour, shows a patterned image,
// and uses Shows to compare every pixel: the image in the top-left rectangle, the fill colour
// everywhere else. ShowIMG clips any image to the mode, while Lend and Copy accept only an image
// of exactly the mode's size.
constexpr Uint32 fillColour = 0x123456;

using Image = zorptest::ImagePtr;

// A different colour at nearly every pixel, with the top byte varying too: it must
// never reach the screen.
uint32_t Pattern(int x, int y) {
    // Multiplies and xors x and y into one 32-bit value; the final shift folds high bits downward,
    // so the low three bytes (the ones compared) vary as well.
    const uint32_t mixed = uint32_t(x) * 0x9E3779B1u ^ uint32_t(y) * 0x85EBCA77u;
    return mixed ^ (mixed >> 15);
}

Image Patterned(int width, int height) {
    Image img(IMGNew());
    IMGResize(img.get(), width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) IMGSetPixel(img.get(), x, y, Pattern(x, y));
    return img;
}

// Only Lend and Copy, which take the whole image, share the exact-size rule tested below.
constexpr NamedShow wholeImageShows[] = {
    {"SDLDPYLendIMG", SDLDPYLendIMG},
    {"SDLDPYCopyIMG", SDLDPYCopyIMG},
};

std::string Size(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

class Screen : public ::testing::Test {
  protected:
    void SetUp() override {
        d = SDLDPYNew();
        ASSERT_NE(d, nullptr);
        SDLDPYSetMode(d, 320, 240);
        // The layout is asserted after the first SetMode, so every test can compare surface words
        // with image words directly.
        ASSERT_TRUE(HasImageLayout()) << "these tests need X with a 24-bit screen";
    }
    void TearDown() override {
        if (SDLDPYSlot != nullptr) {
            SDLDPY *slot = SDLDPYSlot;
            SDLDPYFree(&slot);
        }
    }
    bool HasImageLayout() {
        screen = SDL_GetVideoSurface();
        // Requires 32 bits, the 0x00RRGGBB masks and a pitch of exactly w x 4, so that pixel (x,
        // y) is word y x w + x as At assumes; it also refreshes screen, because SetMode may
        // replace the surface.
        return screen != nullptr && screen->format->BitsPerPixel == 32 && screen->format->Rmask == 0xFF0000 &&
               screen->format->Gmask == 0xFF00 && screen->format->Bmask == 0xFF && screen->pitch == screen->w * 4;
    }
    void Fill() { SDL_FillRect(screen, nullptr, fillColour); }
    Uint32 At(int x, int y) const {
        // Masks off the top byte, which a 24-bit screen does not keep, so only the colour is
        // compared.
        return static_cast<const Uint32 *>(screen->pixels)[size_t(y) * screen->w + x] & 0xFFFFFF;
    }
    // Every screen pixel: the image's colour in the top-left shownWidth x shownHeight,
    // the fill colour elsewhere.
    ::testing::AssertionResult Shows(const IMG *img, int shownWidth, int shownHeight) const {
        int wrong = 0;
        std::string first;
        for (int y = 0; y < screen->h; y++) {
            for (int x = 0; x < screen->w; x++) {
                const bool inside = x < shownWidth && y < shownHeight;
                // The image pixel is masked the same way and read at the image's own stride, so
                // for a 400-wide image, pixel (5, 2) is word 805.
                const Uint32 expected = inside ? img->pixels[size_t(y) * img->width + x] & 0xFFFFFF : fillColour;
                if (At(x, y) == expected) continue;
                // Counts every wrong pixel but keeps a description of the first one only.
                if (wrong++ == 0)
                    first = "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + std::to_string(At(x, y)) +
                            ", expected " + std::to_string(expected);
            }
        }
        if (wrong == 0) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << wrong << " pixels wrong, first " << first;
    }
    SDLDPY *d = nullptr;
    SDL_Surface *screen = nullptr;
};

TEST_F(Screen, ShowPutsTheImageTopLeftAndLeavesTheRestOfTheScreen) {
    // The sizes go below, at and above the mode, include single rows and columns, 319 x 241 (off
    // by one each way) and a far-too-wide 2000 x 2; the expected rectangle is the image clipped to
    // 320 x 240, so 500 x 10 shows 320 x 10.
    const struct {
        int width, height;
    } sizes[] = {{100, 50}, {320, 240}, {400, 300}, {1, 240},   {320, 1},
                 {1, 1},    {500, 10},  {10, 500},  {319, 241}, {2000, 2}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(Size(size.width, size.height));
        Image img = Patterned(size.width, size.height);
        Fill();
        SDLDPYShowIMG(d, img.get());
        EXPECT_TRUE(Shows(img.get(), std::min(size.width, 320), std::min(size.height, 240)));
    }
}

TEST_F(Screen, ShowOfAnImageWithoutPixelsToShowChangesNothing) {
    // A zero in either dimension means nothing is shown, so the whole screen must keep the fill.
    const struct { int width, height; } sizes[] = {{0, 0}, {0, 240}, {320, 0}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(Size(size.width, size.height));
        Image img = Patterned(size.width, size.height);
        Fill();
        SDLDPYShowIMG(d, img.get());
        EXPECT_TRUE(Shows(img.get(), 0, 0));
    }
}

TEST_F(Screen, ShowOfAnImageWiderThanAnSdlRowShowsItsCorner) {
    // At 4 bytes a pixel this row is 65600 bytes, more than the 65535 that SDL 1.2's 16-bit pitch
    // can hold; only the 320 x 3 corner is shown.
    Image img = Patterned(16400, 3);  // 65600 bytes a row
    Fill();
    SDLDPYShowIMG(d, img.get());
    EXPECT_TRUE(Shows(img.get(), 320, 3));
}

TEST_F(Screen, ShowFollowsTheMode) {
    // The clip follows the new mode: a 100 x 20 image on a 64 x 32 screen shows 64 x 20.
    SDLDPYSetMode(d, 64, 32);
    ASSERT_TRUE(HasImageLayout());
    Image img = Patterned(100, 20);
    Fill();
    SDLDPYShowIMG(d, img.get());
    EXPECT_TRUE(Shows(img.get(), 64, 20));
}

TEST_F(Screen, LendAndCopyShowAnImageOfTheModesSize) {
    for (const NamedShow &op : wholeImageShows) {
        SCOPED_TRACE(op.name);
        Image img = Patterned(320, 240);
        // Kept so the test can check that the show, once it returns, leaves the surface on its own
        // pixel buffer.
        void *ownPixels = screen->pixels;
        Fill();
        op.show(d, img.get());
        EXPECT_EQ(SDL_GetVideoSurface(), screen);
        EXPECT_EQ(screen->pixels, ownPixels);
        EXPECT_TRUE(Shows(img.get(), 320, 240));
        EXPECT_EQ(img->pixels[0], Pattern(0, 0)) << "the image must stay as it was";
    }
}

TEST_F(Screen, LendAndCopyRefuseAnImageOfAnotherSize) {
    // Sizes one off in either dimension, the transposed 240 x 320, an empty image and a larger one
    // are all refused, so the fill must remain everywhere.
    const struct {
        int width, height;
    } sizes[] = {{319, 240}, {320, 239}, {321, 240}, {320, 241}, {240, 320}, {0, 0}, {640, 480}};
    for (const NamedShow &op : wholeImageShows) {
        for (const auto &size : sizes) {
            SCOPED_TRACE(std::string(op.name) + " " + Size(size.width, size.height));
            Image img = Patterned(size.width, size.height);
            Fill();
            op.show(d, img.get());
            EXPECT_TRUE(Shows(img.get(), 0, 0));
        }
    }
    // After the switch to 640 x 480 the former size is refused and only the new one is shown.
    SDLDPYSetMode(d, 640, 480);  // the rule follows the mode
    ASSERT_TRUE(HasImageLayout());
    Image small = Patterned(320, 240);
    Image large = Patterned(640, 480);
    for (const NamedShow &op : wholeImageShows) {
        SCOPED_TRACE(op.name);
        Fill();
        op.show(d, small.get());
        EXPECT_TRUE(Shows(small.get(), 0, 0));
        op.show(d, large.get());
        EXPECT_TRUE(Shows(large.get(), 640, 480));
    }
}

TEST_F(Screen, ModeRecordDepthAndCaption) {
    EXPECT_EQ(d->width, 320);
    EXPECT_EQ(d->height, 240);
    EXPECT_EQ(d->bpp, 32);
    EXPECT_EQ(screen->w, 320);
    EXPECT_EQ(screen->h, 240);
    char *title = nullptr;
    char *icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_STREQ(title, "ZORPDEMO");
    EXPECT_STREQ(icon, "ZORPDEMO");
}

TEST_F(Screen, ANegativeSizeLeavesTheModeAndTheRecord) {
    // Negative sizes, including INT_MIN with zero, leave the surface, the record and the depth of
    // 32 alone; a show afterwards still uses the 320 x 240 mode.
    const struct { int width, height; } sizes[] = {{-1, 240}, {320, -1}, {-640, -480}, {INT_MIN, 0}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(Size(size.width, size.height));
        SDLDPYSetMode(d, size.width, size.height);
        EXPECT_EQ(SDL_GetVideoSurface(), screen);
        EXPECT_EQ(screen->w, 320);
        EXPECT_EQ(screen->h, 240);
        EXPECT_EQ(d->width, 320);
        EXPECT_EQ(d->height, 240);
        EXPECT_EQ(d->bpp, 32);
    }
    Image img = Patterned(320, 240);
    Fill();
    SDLDPYShowIMG(d, img.get());
    EXPECT_TRUE(Shows(img.get(), 320, 240));
}

TEST_F(Screen, ARefusedModeKeepsTheRecordAndShowsNothing) {
    SDLDPYSetMode(d, 20000, 10);  // more than SDL's X11 driver takes in one row
    // The refused mode leaves the record at the last good size.
    EXPECT_EQ(d->width, 320);
    EXPECT_EQ(d->height, 240);
    Image img = Patterned(320, 240);
    // The shows after a refused mode have no expectations; they only have to return.
    SDLDPYShowIMG(d, img.get());
    for (const NamedShow &op : wholeImageShows) op.show(d, img.get());

    // A good SetMode restores the layout, and Copy works again.
    SDLDPYSetMode(d, 320, 240);
    ASSERT_TRUE(HasImageLayout());
    Fill();
    SDLDPYCopyIMG(d, img.get());
    EXPECT_TRUE(Shows(img.get(), 320, 240));
}

TEST_F(Screen, ASecondNewIsTheSameDisplay) {
    SDLDPY *again = SDLDPYNew();
    EXPECT_EQ(again, d);
    EXPECT_TRUE(SDLDPYEqual(d, again));
    EXPECT_EQ(SDL_GetVideoSurface(), screen);
    EXPECT_EQ(d->width, 320);
    // A by-value copy has the same fields but is not equal, because equality goes by being the
    // record in the slot, not by field values.
    SDLDPY other = *d;
    EXPECT_FALSE(SDLDPYEqual(d, &other));
}

}  // namespace
