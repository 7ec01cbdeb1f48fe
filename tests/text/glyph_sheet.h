// A glyph sheet for the font and scroller tests. Every pixel names its cell and its
// place in the cell, (code << 8) | (row * cellWidth + column + 1), except each cell's
// bottom-right pixel, which is 0 and so transparent. A drawn pixel thus tells which
// character was drawn and which of its pixels landed there.
#pragma once
#include <string>

#include "image/IMG.h"
#include "text/FONT.h"

constexpr uint32_t sheetBackground = 0xFFFFFF;  // no glyph pixel has this value

inline uint32_t glyphPixel(int code, int column, int row, int cellWidth, int cellHeight) {
    if (column == cellWidth - 1 && row == cellHeight - 1) return 0;
    return uint32_t(code) << 8 | uint32_t(row * cellWidth + column + 1);
}

// columns x rows cells of cellWidth x cellHeight pixels, codes in reading order.
inline IMG *makeGlyphSheet(int cellWidth, int cellHeight, int columns, int rows) {
    IMG *sheet = IMGNew();
    IMGResize(sheet, cellWidth * columns, cellHeight * rows);
    for (int y = 0; y < sheet->height; y++) {
        for (int x = 0; x < sheet->width; x++) {
            const int code = (y / cellHeight) * columns + x / cellWidth;
            IMGSetPixel(sheet, x, y, glyphPixel(code, x % cellWidth, y % cellHeight, cellWidth, cellHeight));
        }
    }
    return sheet;
}

// An 8 x 8 font over codes 0 to 127: 16 cells to a row, 8 rows on a 128 x 64 sheet.
inline FONT *makeGlyphFont() {
    FONT *font = FONTNew();
    font->width = 8;
    font->height = 8;
    font->image = makeGlyphSheet(8, 8, 16, 8);
    return font;
}

inline IMG *makeBackground(int width, int height, uint32_t colour = sheetBackground) {
    IMG *img = IMGNew();
    IMGResize(img, width, height);
    for (int i = 0; i < width * height; i++) img->pixels[i] = colour;
    return img;
}

// The characters whose cells start at x, x + cellWidth, ... on row y: a blank for an
// untouched cell, '?' for a pixel that is not a cell's top-left corner.
inline std::string readCells(IMG *dest, int x, int y, int count, int cellWidth, uint32_t background = sheetBackground) {
    std::string text;
    for (int k = 0; k < count; k++) {
        const uint32_t p = IMGGetPixel(dest, x + k * cellWidth, y);
        if (p == background)
            text += ' ';
        else if ((p & 0xFF) != 1)
            text += '?';
        else
            text += char(p >> 8);
    }
    return text;
}
