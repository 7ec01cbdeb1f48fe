// SDLDPY: the one display. Owns SDL's video surface, sets the mode and the caption
// "ZORPDEMO", and presents 0x00RRGGBB images. Misuse goes through the silent hook.
#pragma once
#include <cstdint>

struct IMG;
struct SDL_Surface;

struct SDLDPY {
    int width;  // current mode
    int height;
    int bpp;  // depth of the surface SDL gave
};

// The image's pixel layout as SDL's masks: a surface of 32-bit pixels with these masks
// takes an image's 0x00RRGGBB words as they are (the top byte is not shown).
constexpr uint32_t SDLDPYRedMask = 0x00FF0000;
constexpr uint32_t SDLDPYGreenMask = 0x0000FF00;
constexpr uint32_t SDLDPYBlueMask = 0x000000FF;
bool SDLDPYTakesImageWords(const SDL_Surface *surface);  // 32 bits a pixel with those masks; false for null

// The video-mode flag word; each deliverable links its own definition.
extern const uint32_t SDLDPYModeFlags;
// The one display, or null; the keyboard refuses to exist while it is empty.
extern SDLDPY *SDLDPYSlot;

// The display, with a 256 x 256 mode if SDL gives one; null when memory runs out. While
// it exists, another call goes to the hook and returns the same display.
SDLDPY *SDLDPYNew();
void SDLDPYFree(SDLDPY **d);                // frees the surface and the record, empties the slot
SDLDPY *SDLDPYCopy(SDLDPY *d);              // the same display; null (and the hook) for anything else
bool SDLDPYEqual(SDLDPY *a, SDLDPY *b);     // true when both are the display
const char *SDLDPYToASCII(SDLDPY *d);       // "" (constant) for the display; null (and the hook) otherwise
SDLDPY *SDLDPYFromASCII(const char *text);  // always null
// Sets SDL's video mode with the deliverable's flag word and the caption, and records it;
// a mode SDL refuses goes to the hook and leaves the display without a screen.
void SDLDPYSetMode(SDLDPY *d, int width, int height);

// Presenting: the image stays the caller's. Nothing is shown while SDL has no screen;
// misuse (not the display, no pixels, a size or screen layout refused) goes to the hook.
void SDLDPYShowIMG(SDLDPY *d, IMG *img);  // any size, converted to the screen's format; top-left part shown
// Exactly the mode's size, on a screen of the image's layout (SDLDPYTakesImageWords,
// rows 4 x width bytes apart). It copies the words into the screen, as SDLDPYCopyIMG
// does: SDL 1.2's drivers present from buffers of their own (the X11 driver's image
// keeps the surface's first pixel pointer), so a pointer lent in the surface's place
// would never reach the screen.
void SDLDPYLendIMG(SDLDPY *d, IMG *img);
void SDLDPYCopyIMG(SDLDPY *d, IMG *img);  // the same conditions as SDLDPYLendIMG
void SDLDPYError();                       // silent hook
