// SDLDPY: the one display on SDL 1.2. Keeps the video surface that SDL_SetVideoMode
// gave, sets the mode with the deliverable's flag word and the caption "ZORPDEMO",
// and puts a finished 0x00RRGGBB image on the screen, converting it when needed.
#include "platform/SDLDPY.h"

#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "base/shared.h"
#include "image/IMG.h"

SDLDPY *SDLDPYSlot = nullptr;

namespace {

[[maybe_unused]] constexpr char moduleVersion[] = "20081029";
constexpr char windowCaption[] = "ZORPDEMO";

// The image's pixel layout, as SDL masks.
constexpr Uint32 redMask = SDLDPYRedMask;
constexpr Uint32 greenMask = SDLDPYGreenMask;
constexpr Uint32 blueMask = SDLDPYBlueMask;
[[maybe_unused]] constexpr Uint32 topByteMask = 0xFF000000;
// SDL 1.2 keeps a surface's row length in bytes in 16 bits.
[[maybe_unused]] constexpr size_t largestPitch = 0xFFFF;

SDL_Surface *videoSurface = nullptr;  // result of the last SDL_SetVideoMode
Uint32 modeFlags = 0;
int doubleBuffered = 0;

struct SurfaceFree {
    void operator()(SDL_Surface *surface) const { SDL_FreeSurface(surface); }
};
using SurfaceOwner = std::unique_ptr<SDL_Surface, SurfaceFree>;

// Holds a surface's lock for direct pixel access, where SDL says one is needed.
class SurfaceLock {
  public:
    explicit SurfaceLock(SDL_Surface *surface)
        : surface_(SDL_MUSTLOCK(surface) ? surface : nullptr),
          held_(surface_ == nullptr || SDL_LockSurface(surface_) == 0) {}
    ~SurfaceLock() {
        if (surface_ != nullptr && held_) SDL_UnlockSurface(surface_);
    }
    bool held() const { return held_; }
    SurfaceLock(const SurfaceLock &) = delete;
    SurfaceLock &operator=(const SurfaceLock &) = delete;

  private:
    SDL_Surface *surface_;
    bool held_;
};

bool isDisplay(const SDLDPY *d) { return d != nullptr && d == SDLDPYSlot; }

bool hasPixels(const IMG *img) { return img != nullptr && img->pixels != nullptr; }

// The kept surface while SDL still has it as its screen; once SDL has let it go
// (video shut down, a mode set elsewhere) the pointer is stale and is dropped.
SDL_Surface *liveSurface() {
    if (videoSurface != nullptr && SDL_GetVideoSurface() != videoSurface) videoSurface = nullptr;
    return videoSurface;
}

void presentScreen(SDL_Surface *screen) {
    if (doubleBuffered) {
        SDL_Flip(screen);
    } else {
        SDL_UpdateRect(screen, 0, 0, 0, 0);
    }
}

// A screen that can take the image's words as they are: 32-bit 0x00RRGGBB, exactly
// the mode's size, rows exactly the mode's width apart.
bool takesWholeImage(const SDL_Surface *screen, const SDLDPY *d) {
    return SDLDPYTakesImageWords(screen) && screen->w == d->width && screen->h == d->height &&
           size_t(screen->pitch) == size_t(d->width) * 4;
}

// Copies an image of the mode's size into the screen and presents it. Shared by the
// lending and the copying show: SDL 1.2's drivers present from buffers of their own
// (the X11 driver's image keeps the surface's first pixel pointer), so a pointer put
// in the surface's place never reaches the screen; the words must be in the surface.
void showWholeImage(SDLDPY *d, IMG *img) {
    if (!isDisplay(d) || !hasPixels(img)) return SDLDPYError();
    SDL_Surface *screen = liveSurface();
    if (screen == nullptr) return;
    if (img->width != d->width || img->height != d->height) return SDLDPYError();
    if (!takesWholeImage(screen, d)) return SDLDPYError();
    const size_t byteCount = size_t(img->width) * size_t(img->height) * 4;
    {
        SurfaceLock lock(screen);
        if (!lock.held()) return SDLDPYError();
        if (byteCount > 0) std::memcpy(screen->pixels, img->pixels, byteCount);
    }
    presentScreen(screen);
}

// A screen whose pixels are the image's words apart from the top byte: 32-bit with
// the image's masks, and room for the shown part inside its clipping rectangle. The
// converting show would leave exactly the image's colours there with the top byte 0.
bool takesImageRows(const SDL_Surface *screen, int shownWidth, int shownHeight) {
    const SDL_Rect &clip = screen->clip_rect;
    return SDLDPYTakesImageWords(screen) && screen->format->BytesPerPixel == 4 && clip.x == 0 && clip.y == 0 &&
           clip.w >= shownWidth && clip.h >= shownHeight && screen->w >= shownWidth && screen->h >= shownHeight;
}

// An image word with the top byte cleared, as converting it would leave it.
Uint32 keepColours(Uint32 word, Uint32) { return word & (redMask | greenMask | blueMask); }

void copyRowColours(const Uint32 *from, Uint32 *to, size_t count) { zorp::combineWords<keepColours>(from, to, count); }

#ifdef __EMSCRIPTEN__
// The browser's screen is a canvas: 32-bit pixels that are the bytes red, green, blue
// and alpha in memory. Emscripten's SDL keeps every surface in a canvas of its own and
// takes a surface's pixels from memory only when the surface is unlocked, so a frame
// surface pointed at the image's words would never reach the page: the shown part is
// written into the screen's own pixels instead, red and blue swapped, fully opaque.
constexpr Uint32 canvasRedMask = 0x000000FF;
constexpr Uint32 canvasGreenMask = 0x0000FF00;
constexpr Uint32 canvasBlueMask = 0x00FF0000;

bool takesCanvasRows(const SDL_Surface *screen, int shownWidth, int shownHeight) {
    const SDL_PixelFormat *format = screen->format;
    return format->BitsPerPixel == 32 && format->BytesPerPixel == 4 && format->Rmask == canvasRedMask &&
           format->Gmask == canvasGreenMask && format->Bmask == canvasBlueMask && screen->w >= shownWidth &&
           screen->h >= shownHeight;
}

void copyRowToCanvas(const Uint32 *from, Uint32 *to, size_t count) {
    for (size_t i = 0; i < count; i++) {
        const Uint32 word = from[i];
        to[i] = ((word >> 16) & 0xFF) | (word & 0xFF00) | ((word & 0xFF) << 16) | 0xFF000000u;
    }
}
#endif

// The shown part straight into the screen, row by row: no surface is made.
bool copyRowsToScreen(SDL_Surface *screen, const IMG *img, int shownWidth, int shownHeight,
                      void (*copyRow)(const Uint32 *, Uint32 *, size_t)) {
    SurfaceLock lock(screen);
    if (!lock.held()) return false;
    auto *screenRow = static_cast<unsigned char *>(screen->pixels);
    const Uint32 *imageRow = img->pixels;
    for (int y = 0; y < shownHeight; y++, screenRow += screen->pitch, imageRow += img->width)
        copyRow(imageRow, reinterpret_cast<Uint32 *>(screenRow), size_t(shownWidth));
    return true;
}

}  // namespace

SDLDPY *SDLDPYNew() {
    if (SDLDPYSlot != nullptr) {
        SDLDPYError();
        return SDLDPYSlot;
    }
    auto *d = static_cast<SDLDPY *>(std::calloc(1, sizeof(SDLDPY)));
    if (d == nullptr) {
        SDLDPYError();
        return nullptr;
    }
    SDLDPYSlot = d;
    SDLDPYSetMode(d, 256, 256);
    return d;
}

void SDLDPYFree(SDLDPY **d) {
    if (d == nullptr || !isDisplay(*d)) return SDLDPYError();
    if (SDL_Surface *screen = liveSurface()) SDL_FreeSurface(screen);  // SDL keeps its screen
    videoSurface = nullptr;
    doubleBuffered = 0;
    std::free(*d);
    *d = nullptr;
    SDLDPYSlot = nullptr;
}

SDLDPY *SDLDPYCopy(SDLDPY *d) {
    if (!isDisplay(d)) {
        SDLDPYError();
        return nullptr;
    }
    return d;
}

bool SDLDPYEqual(SDLDPY *a, SDLDPY *b) {
    if (!isDisplay(a) || !isDisplay(b)) {
        SDLDPYError();
        return false;
    }
    return true;
}

const char *SDLDPYToASCII(SDLDPY *d) {
    if (!isDisplay(d)) {
        SDLDPYError();
        return nullptr;
    }
    return "";
}

SDLDPY *SDLDPYFromASCII(const char *text) {
    if (text == nullptr || SDLDPYSlot != nullptr) SDLDPYError();
    return nullptr;
}

void SDLDPYSetMode(SDLDPY *d, int width, int height) {
    if (d == nullptr || width < 0 || height < 0) return SDLDPYError();
    // The mode is recorded in the display; without one there is nothing to set it for.
    if (SDLDPYSlot == nullptr) return SDLDPYError();
    if (SDL_Surface *screen = liveSurface()) SDL_FreeSurface(screen);
    modeFlags = SDLDPYModeFlags;
    videoSurface = SDL_SetVideoMode(width, height, 0, modeFlags);
    if (videoSurface == nullptr) return SDLDPYError();
    SDL_WM_SetCaption(windowCaption, windowCaption);
    SDLDPYSlot->bpp = videoSurface->format->BitsPerPixel;
    SDLDPYSlot->width = width;
    SDLDPYSlot->height = height;
    doubleBuffered = (videoSurface->flags & SDL_DOUBLEBUF) != 0 ? 1 : 0;
}

void SDLDPYShowIMG(SDLDPY *d, IMG *img) {
    if (!isDisplay(d) || !hasPixels(img)) return SDLDPYError();
    SDL_Surface *screen = liveSurface();
    if (screen == nullptr) return;
    const int shownWidth = std::min(img->width, d->width);
    const int shownHeight = std::min(img->height, d->height);
    if (shownWidth <= 0 || shownHeight <= 0) return;
    if (takesImageRows(screen, shownWidth, shownHeight)) {
        if (!copyRowsToScreen(screen, img, shownWidth, shownHeight, copyRowColours)) return SDLDPYError();
        return presentScreen(screen);
    }
#ifdef __EMSCRIPTEN__
    // The browser's SDL has no conversion to the screen's format: the canvas is the
    // one screen it makes.
    if (!takesCanvasRows(screen, shownWidth, shownHeight) ||
        !copyRowsToScreen(screen, img, shownWidth, shownHeight, copyRowToCanvas))
        return SDLDPYError();
#else
    {
        // The frame is a plain memory surface in the image's layout over the image's
        // own rows. It is made over them rather than pointed at them afterwards: the
        // SDL 1.2 layer over SDL2 keeps a surface's pixels where it made them.
        const size_t imageRowBytes = size_t(img->width) * 4;
        SurfaceOwner frame;
        if (imageRowBytes <= largestPitch) {
            frame.reset(SDL_CreateRGBSurfaceFrom(img->pixels, shownWidth, shownHeight, 32, int(imageRowBytes), redMask,
                                                 greenMask, blueMask, topByteMask));
            if (frame == nullptr) return SDLDPYError();
        } else {
            // Rows this far apart do not fit SDL's row length: copy the shown part.
            // Asked for in video memory, SDL would give the frame the screen's format.
            frame.reset(SDL_CreateRGBSurface(modeFlags & ~Uint32(SDL_HWSURFACE), shownWidth, shownHeight, 32, redMask,
                                             greenMask, blueMask, topByteMask));
            if (frame == nullptr) return SDLDPYError();
            auto *frameBytes = static_cast<unsigned char *>(frame->pixels);
            for (int y = 0; y < shownHeight; y++) {
                std::memcpy(frameBytes + size_t(y) * frame->pitch, img->pixels + size_t(y) * size_t(img->width),
                            size_t(shownWidth) * 4);
            }
        }
        SurfaceOwner converted(SDL_DisplayFormat(frame.get()));
        if (converted == nullptr) return SDLDPYError();
        SDL_UpperBlit(converted.get(), nullptr, screen, nullptr);
    }
#endif
    presentScreen(screen);
}

bool SDLDPYTakesImageWords(const SDL_Surface *surface) {
    if (surface == nullptr || surface->format == nullptr) return false;
    const SDL_PixelFormat *format = surface->format;
    return format->BitsPerPixel == 32 && format->Rmask == redMask && format->Gmask == greenMask &&
           format->Bmask == blueMask;
}

void SDLDPYLendIMG(SDLDPY *d, IMG *img) { showWholeImage(d, img); }

void SDLDPYCopyIMG(SDLDPY *d, IMG *img) { showWholeImage(d, img); }

void SDLDPYError() {}
