// SCROLL: one line of endless, horizontally scrolling text drawn into a strip image.
// Holds its cursor; the text, the attached font and the strip belong to the caller.
#pragma once
#include <cstdint>

struct CURSOR;
struct FONT;
struct IMG;

struct SCROLL {
    int32_t x;          // 0
    int32_t y;          // 0
    int32_t ready;      // 1 after SCROLLSetup
    int32_t width;      // strip width
    int32_t height;     // strip height
    int32_t speed;      // pixels per SCROLLStep
    int32_t offset;     // pixels into the first visible character
    const char *text;   // NUL-terminated; not owned
    CURSOR *cursor;     // index of the first visible character; owned
    FONT *font;         // not owned once set up
    IMG *image;         // the strip; not owned
    FONT *defaultFont;  // the font SCROLLNew made; owned until SCROLLSetup releases it
};

SCROLL *SCROLLNew();          // default text, default font, speed 1; null on failure
void SCROLLFree(SCROLL **s);  // releases the cursor (and the default font) and the record
void SCROLLSetup(SCROLL *s, const char *text, FONT *font, IMG *image);  // refuses an empty text or cell
void SCROLLDraw(SCROLL *s);  // visible characters into the strip; position unchanged
void SCROLLStep(SCROLL *s);  // advances by speed pixels
void SCROLLError();          // silent hook
