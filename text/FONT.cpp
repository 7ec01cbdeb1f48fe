// FONT: draws text with a fixed-cell bitmap font. The cells are cut from one glyph
// sheet in code order, left to right, folded at the sheet's right edge, and copied
// with the image module's transparent blit.
#include "text/FONT.h"

#include <climits>
#include <cstdlib>

#include "image/IMG.h"

namespace {

[[maybe_unused]] constexpr char moduleName[] = "FONT";
[[maybe_unused]] constexpr char moduleVersion[] = "20081113";

constexpr char hexDigits[] = "0123456789ABCDEF";

// Draws code c at a position that may lie outside int's range after a long run of
// advances: such a cell is off any image, and is skipped.
void drawAt(FONT *f, int c, long long x, int y, IMG *dest) {
    if (x < INT_MIN || x > INT_MAX) return;
    FONTDrawChar(f, c, int(x), y, dest);
}

// The lowest `digits` hexadecimal digits of value, the most significant first, one
// cell apart.
void drawHex(FONT *f, uint32_t value, int digits, int x, int y, IMG *dest) {
    const long long width = f ? f->width : 0;
    for (int k = 0; k < digits; k++) {
        const int shift = 4 * (digits - 1 - k);
        drawAt(f, hexDigits[(value >> shift) & 0xF], x + k * width, y, dest);
    }
}

}  // namespace

void FONTError() {}

FONT *FONTNew() {
    FONT *f = static_cast<FONT *>(std::calloc(1, sizeof(FONT)));
    if (!f) {
        FONTError();
        return nullptr;
    }
    f->width = 6;
    f->height = 6;
    return f;
}

void FONTFree(FONT **f) {
    if (!f || !*f) return FONTError();
    if ((*f)->image) IMGFree(&(*f)->image);
    std::free(*f);
    *f = nullptr;
}

void FONTDrawChar(FONT *f, int c, int x, int y, IMG *dest) {
    if (!f || !f->image) return FONTError();
    const long long sheetWidth = f->image->width;
    if (sheetWidth <= 0) return FONTError();      // a sheet with no columns has no cells
    if (c < 0) return;                            // negative codes have no cell
    if (f->width <= 0 || f->height <= 0) return;  // an empty cell draws nothing
    const long long t = (long long)c * f->width;  // along the strip of cells
    const long long row = t / sheetWidth;
    if (row > f->image->height / f->height) return;  // starts below the sheet
    const long long sourceY = row * f->height;
    if (sourceY >= f->image->height) return;
    IMGBlit(f->image, dest, int(t % sheetWidth), int(sourceY), x, y, f->width, f->height);
}

void FONTDrawHex8(FONT *f, uint8_t value, int x, int y, IMG *dest) { drawHex(f, value, 2, x, y, dest); }

void FONTDrawHex16(FONT *f, uint16_t value, int x, int y, IMG *dest) { drawHex(f, value, 4, x, y, dest); }

void FONTDrawHex32(FONT *f, uint32_t value, int x, int y, IMG *dest) { drawHex(f, value, 8, x, y, dest); }

// Draws up to the first newline; a text without one ends at its NUL.
void FONTDrawLine(FONT *f, const char *s, int x, int y, IMG *dest) {
    if (!s) return FONTError();
    const long long width = f ? f->width : 0;
    long long left = x;
    for (size_t i = 0; s[i] != '\n' && s[i] != '\0'; i++, left += width) {
        drawAt(f, static_cast<signed char>(s[i]), left, y, dest);
    }
}
