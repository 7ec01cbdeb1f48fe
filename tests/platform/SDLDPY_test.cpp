// The display's record, its slot and its refusals, on SDL's dummy video driver.
// Pixel results need a real 32-bit screen and are in SDLDPY_xtest.cpp.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "image/IMG.h"
#include "platform/SDLDPY.h"
#include "tests/platform/sdl_environment.h"

namespace {

// Checks the single display record that SDLDPYNew keeps in SDLDPYSlot, on SDL's dummy driver. The
// tests cover opening it, setting modes, the refusal of negative sizes and of records other than
// the slot, and release followed by reopening. They also check that refused show calls leave every
// screen byte as it was. Each test starts with no display, and TearDown frees whatever is left in
// the slot, so the first New in a test opens the default 256 x 256 mode. The table lets one loop
// run every show operation against the same list of refused calls.
constexpr NamedShow namedShows[] = {
    {"SDLDPYShowIMG", SDLDPYShowIMG},
    {"SDLDPYLendIMG", SDLDPYLendIMG},
    {"SDLDPYCopyIMG", SDLDPYCopyIMG},
};

// Reads SDL's window title and icon caption as "title|icon", with "(null)" for a missing part, so
// one string comparison checks both.
std::string Caption() {
    char *title = nullptr;
    char *icon = nullptr;
    SDL_WM_GetCaption(&title, &icon);
    return std::string(title ? title : "(null)") + "|" + (icon ? icon : "(null)");
}

// Copies every byte of the video surface, h rows of pitch bytes each with any row padding, so a
// comparison catches a write anywhere; with no surface it gives an empty vector.
std::vector<unsigned char> ScreenBytes() {
    SDL_Surface *screen = SDL_GetVideoSurface();
    if (screen == nullptr) return {};
    const auto *bytes = static_cast<const unsigned char *>(screen->pixels);
    return std::vector<unsigned char>(bytes, bytes + size_t(screen->h) * screen->pitch);
}

class Display : public ::testing::Test {
  protected:
    // Frees the image and any display still in the slot, so the next test's check that SDLDPYSlot
    // is null holds; the display is freed through a local copy because SDLDPYFree sets the pointer
    // it is given to null.
    void TearDown() override {
        if (image != nullptr) IMGFree(&image);
        if (SDLDPYSlot != nullptr) {
            SDLDPY *slot = SDLDPYSlot;
            SDLDPYFree(&slot);
        }
    }
    // The display with a 320 x 240 mode and a white image of that size.
    SDLDPY *OpenAt320By240() {
        SDLDPY *d = SDLDPYNew();
        SDLDPYSetMode(d, 320, 240);
        image = IMGNew();
        IMGResize(image, 320, 240);
        for (int y = 0; y < 240; y++) IMGFillRow(image, y, 0xFFFFFF);
        return d;
    }
    IMG *image = nullptr;
    SDLDPY foreign{320, 240, 32};  // a record that is not the display
};

TEST_F(Display, NewOpensA256ModeAndASecondNewHandsBackTheSameRecord) {
    ASSERT_EQ(SDLDPYSlot, nullptr);
    SDLDPY *d = SDLDPYNew();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(SDLDPYSlot, d);
    SDL_Surface *screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 256);
    EXPECT_EQ(screen->h, 256);
    EXPECT_EQ(d->width, 256);
    EXPECT_EQ(d->height, 256);
    EXPECT_EQ(d->bpp, screen->format->BitsPerPixel);

    // The second New must return the open record untouched: after this 320 x 240 mode it still
    // reports width 320, and the surface is not reopened at 256.
    SDLDPYSetMode(d, 320, 240);
    EXPECT_EQ(SDLDPYNew(), d);
    EXPECT_EQ(SDLDPYSlot, d);
    EXPECT_EQ(d->width, 320) << "a second New must not reset the mode";
    EXPECT_EQ(SDL_GetVideoSurface()->w, 320);
}

TEST_F(Display, SetModeRecordsTheSizeTheDepthAndTheCaption) {
    SDLDPY *d = SDLDPYNew();
    // The sizes include 1 x 1 and an odd 17 x 3, and they end where they began, so each step must
    // replace the mode before it.
    const struct { int width, height; } sizes[] = {{320, 240}, {1, 1}, {640, 480}, {17, 3}, {320, 240}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        // The caption is overwritten first, so a match afterwards proves that this SetMode wrote
        // it, not that it survived from the previous call.
        SDL_WM_SetCaption("other", "other");
        SDLDPYSetMode(d, size.width, size.height);
        SDL_Surface *screen = SDL_GetVideoSurface();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->w, size.width);
        EXPECT_EQ(screen->h, size.height);
        EXPECT_EQ(d->width, size.width);
        EXPECT_EQ(d->height, size.height);
        EXPECT_EQ(d->bpp, screen->format->BitsPerPixel);
        EXPECT_EQ(Caption(), "ZORPDEMO|ZORPDEMO");
    }
}

TEST_F(Display, ANegativeSizeLeavesTheModeAndTheRecordAlone) {
    SDLDPY *d = SDLDPYNew();
    SDLDPYSetMode(d, 320, 240);
    SDL_Surface *screen = SDL_GetVideoSurface();
    // A by-value copy of the record, taken so its fields can be compared after each refused call.
    const SDLDPY before = *d;
    const struct {
        int width, height;
    } sizes[] = {{-1, 240}, {320, -1}, {-1, -1}, {INT_MIN, INT_MIN}, {0, -240}, {-320, 0}};
    for (const auto &size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        SDL_WM_SetCaption("kept", "kept");
        SDLDPYSetMode(d, size.width, size.height);
        EXPECT_EQ(SDL_GetVideoSurface(), screen);
        EXPECT_EQ(screen->w, 320);
        EXPECT_EQ(screen->h, 240);
        EXPECT_EQ(d->width, before.width);
        EXPECT_EQ(d->height, before.height);
        EXPECT_EQ(d->bpp, before.bpp);
        EXPECT_EQ(Caption(), "kept|kept");
    }
}

TEST_F(Display, FamilyOperationsAcceptOnlyTheDisplay) {
    // Parsing is tried before any display exists as well as after, and neither parse creates one,
    // as the slot check at the end confirms.
    EXPECT_EQ(SDLDPYFromASCII(""), nullptr);
    SDLDPY *d = SDLDPYNew();
    EXPECT_TRUE(SDLDPYEqual(d, d));
    // Only the record in the slot counts: a foreign record or null is unequal to anything, itself
    // included. Copy hands back the slot's own record, and ToASCII gives an empty string only for
    // the display.
    const std::pair<SDLDPY *, SDLDPY *> unequal[] = {{d, &foreign}, {&foreign, d}, {&foreign, &foreign},
                                                     {nullptr, d},  {d, nullptr},  {nullptr, nullptr}};
    for (const auto &[a, b] : unequal) EXPECT_FALSE(SDLDPYEqual(a, b));

    EXPECT_EQ(SDLDPYCopy(d), d);
    EXPECT_EQ(SDLDPYCopy(&foreign), nullptr);
    EXPECT_EQ(SDLDPYCopy(nullptr), nullptr);

    ASSERT_NE(SDLDPYToASCII(d), nullptr);
    EXPECT_STREQ(SDLDPYToASCII(d), "");
    EXPECT_EQ(SDLDPYToASCII(&foreign), nullptr);
    EXPECT_EQ(SDLDPYToASCII(nullptr), nullptr);

    EXPECT_EQ(SDLDPYFromASCII(""), nullptr);
    EXPECT_EQ(SDLDPYFromASCII(nullptr), nullptr);
    EXPECT_EQ(SDLDPYSlot, d);
}

TEST_F(Display, FreeReleasesTheDisplayOnceAndANewOneCanFollow) {
    SDLDPY *d = SDLDPYNew();
    SDLDPY *stale = d;
    SDLDPY *other = &foreign;
    // Freeing null, or a record that is not in the slot, does nothing: the caller's pointer is
    // left alone and the display stays open.
    SDLDPYFree(nullptr);
    SDLDPYFree(&other);
    EXPECT_EQ(other, &foreign);
    EXPECT_EQ(SDLDPYSlot, d);

    SDLDPYFree(&d);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(SDLDPYSlot, nullptr);
    // A second free through the now-null pointer, and another through a stale copy of the released
    // address, are both no-ops because the slot is already empty.
    SDLDPYFree(&d);
    SDLDPYFree(&stale);  // the released record is no longer the display
    EXPECT_EQ(SDLDPYSlot, nullptr);

    // After a release, New opens a display again with the default 256 x 256 mode.
    SDLDPY *again = SDLDPYNew();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(SDLDPYSlot, again);
    EXPECT_EQ(again->width, 256);
    EXPECT_EQ(again->height, 256);
    ASSERT_NE(SDL_GetVideoSurface(), nullptr);
    EXPECT_EQ(SDL_GetVideoSurface()->w, 256);
}

TEST_F(Display, SetModeNeedsADisplayToRecordTheModeIn) {
    SDL_Surface *screen = SDL_GetVideoSurface();
    // With no display open, SetMode on a foreign record or on null changes neither the surface nor
    // the record.
    SDLDPYSetMode(&foreign, 64, 48);
    EXPECT_EQ(SDL_GetVideoSurface(), screen);
    EXPECT_EQ(foreign.width, 320);
    SDLDPYSetMode(nullptr, 64, 48);
    EXPECT_EQ(SDL_GetVideoSurface(), screen);

    // With a display, any record pointer sets the display's mode.
    SDLDPY *d = SDLDPYNew();
    // Once a display exists the record argument only has to be non-null: the mode goes into the
    // slot's record, and foreign keeps its width of 320.
    SDLDPYSetMode(&foreign, 64, 48);
    EXPECT_EQ(d->width, 64);
    EXPECT_EQ(d->height, 48);
    EXPECT_EQ(foreign.width, 320);
    EXPECT_EQ(SDL_GetVideoSurface()->w, 64);
}

TEST_F(Display, ShowsRefuseAForeignDisplayAndAMissingImage) {
    SDLDPY *d = OpenAt320By240();
    SDL_Surface *screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    // Pixel value 7 differs from the white image, so any write by a show would change the bytes.
    SDL_FillRect(screen, nullptr, 7);
    const std::vector<unsigned char> before = ScreenBytes();
    // A record with a size but no pixel buffer.
    IMG withoutPixels{320, 240, nullptr};
    const std::pair<SDLDPY *, IMG *> refused[] = {
        {&foreign, image}, {nullptr, image}, {d, nullptr}, {d, &withoutPixels}};
    for (const NamedShow &op : namedShows) {
        for (const auto &[display, img] : refused) {
            SCOPED_TRACE(op.name);
            op.show(display, img);
            EXPECT_EQ(ScreenBytes(), before);
        }
    }
    // A good call on the same screen does change the bytes, which shows the unchanged bytes above
    // came from refusal.
    SDLDPYShowIMG(d, image);  // the same screen does show a good call
    EXPECT_NE(ScreenBytes(), before);
}

TEST_F(Display, LendAndCopyRefuseAScreenNotLaidOutLikeTheImage) {
    SDLDPY *d = OpenAt320By240();
    SDL_Surface *screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    // On a 32-bit screen the layout could match the image's, so the refusal checked here only
    // arises at other depths.
    if (screen->format->BitsPerPixel == 32) GTEST_SKIP() << "the dummy driver gave a 32-bit screen";
    SDL_FillRect(screen, nullptr, 7);
    const std::vector<unsigned char> before = ScreenBytes();
    SDLDPYLendIMG(d, image);
    EXPECT_EQ(ScreenBytes(), before);
    SDLDPYCopyIMG(d, image);
    EXPECT_EQ(ScreenBytes(), before);
    // After the refused Lend the surface still points at its own pixel buffer.
    EXPECT_EQ(SDL_GetVideoSurface()->pixels, screen->pixels);
}

TEST_F(Display, ShowsDoNothingOnceSdlHasLetTheScreenGo) {
    SDLDPY *d = OpenAt320By240();
    // Video is stopped under an open display; each show must then do nothing and must not bring
    // video back.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    for (const NamedShow &op : namedShows) op.show(d, image);
    EXPECT_EQ(SDL_GetVideoSurface(), nullptr);

    SDLDPYSetMode(d, 320, 240);  // brings video up again
    ASSERT_NE(SDL_GetVideoSurface(), nullptr);
    EXPECT_EQ(SDL_GetVideoSurface()->w, 320);
    SDLDPYShowIMG(d, image);
    // Video is stopped again before Free, so Free must also work when video is already down.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDLDPYFree(&d);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(SDLDPYSlot, nullptr);
}

}  // namespace
