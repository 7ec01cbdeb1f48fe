// FONT: fixed-cell bitmap font cut from one image; code c's cell starts at
// c * width along a strip of cells folded at the image's right edge.
#pragma once
#include <cstdint>

struct IMG;

struct FONT {
    int32_t width;   // cell width, 6 after FONTNew
    int32_t height;  // cell height, 6 after FONTNew
    IMG *image;      // glyph sheet; owned
};

FONT *FONTNew();                                             // 6 x 6, no image; null on failure
void FONTFree(FONT **f);                                     // releases the image and the record
void FONTDrawChar(FONT *f, int c, int x, int y, IMG *dest);  // transparent; negative codes draw nothing
// The value in upper-case hexadecimal digits, 2, 4 or 8 of them, one cell apart.
void FONTDrawHex8(FONT *f, uint8_t value, int x, int y, IMG *dest);
void FONTDrawHex16(FONT *f, uint16_t value, int x, int y, IMG *dest);
void FONTDrawHex32(FONT *f, uint32_t value, int x, int y, IMG *dest);
void FONTDrawLine(FONT *f, const char *s, int x, int y, IMG *dest);  // up to the first newline
void FONTError();                                                    // silent hook
