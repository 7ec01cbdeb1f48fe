// SDLDPY: the one display. Owns SDL's video surface, sets the mode and the caption
// "ZORPDEMO", and presents 0x00RRGGBB images. Misuse goes through the silent hook.
#pragma once
#include <cstdint>

struct IMG;

struct SDLDPY {
    int width;  // current mode
    int height;
    int bpp;  // depth of the surface SDL gave
};

// The video-mode flag word; each deliverable links its own definition.
extern const uint32_t SDLDPYModeFlags;
// The one display, or null; the keyboard refuses to exist while it is empty.
extern SDLDPY *SDLDPYSlot;

SDLDPY *SDLDPYNew();                        // the display, with a 256 x 256 mode if SDL gives one
void SDLDPYFree(SDLDPY **d);                // frees the surface and the record, empties the slot
SDLDPY *SDLDPYCopy(SDLDPY *d);              // the same display
bool SDLDPYEqual(SDLDPY *a, SDLDPY *b);     // true when both are the display
const char *SDLDPYToASCII(SDLDPY *d);       // "" (constant)
SDLDPY *SDLDPYFromASCII(const char *text);  // always null
void SDLDPYSetMode(SDLDPY *d, int width, int height);
void SDLDPYShowIMG(SDLDPY *d, IMG *img);  // any size; top-left part shown
void SDLDPYLendIMG(SDLDPY *d, IMG *img);  // exactly the mode's size, 32-bit surface
void SDLDPYCopyIMG(SDLDPY *d, IMG *img);  // exactly the mode's size, 32-bit surface
void SDLDPYError();                       // silent hook
