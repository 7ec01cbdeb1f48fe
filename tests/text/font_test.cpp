// FONT: cells addressed by code along the folded strip, transparency and clipping,
// codes without a cell, the hexadecimal digits and the line.
#include "text/FONT.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "glyph_sheet.h"
#include "image/IMG.h"

namespace {

// The glyph font (8 x 8 cells for codes 0 to 127) drawing into a 40 x 20 image.
class FontTest : public testing::Test {
  protected:
    // Each test gets a fresh glyph font over a 128 x 64 sheet and a 40 x 20 destination filled
    // with sheetBackground, so that untouched() can compare every pixel against that one colour.
    void SetUp() override {
        font = makeGlyphFont();
        dest = makeBackground(40, 20);
    }
    // FONTFree also releases the font's sheet, and both calls null the pointers they are given.
    void TearDown() override {
        FONTFree(&font);
        IMGFree(&dest);
    }
    // True only while every pixel still holds sheetBackground; no glyph pixel has that value, so
    // any pixel a draw copies shows up here.
    bool untouched() const {
        for (int i = 0; i < dest->width * dest->height; i++) {
            if (dest->pixels[i] != sheetBackground) return false;
        }
        return true;
    }
    FONT *font = nullptr;
    IMG *dest = nullptr;
};

// A fresh font has 6 x 6 cells and no sheet; freeing nulls the pointer, and freeing null
// afterwards does nothing.
TEST(FontRecordTest, NewAndFree) {
    FONT *f = FONTNew();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->width, 6);
    EXPECT_EQ(f->height, 6);
    EXPECT_EQ(f->image, nullptr);
    f->image = IMGNew();  // owned by the font from here: released with it
    FONTFree(&f);
    EXPECT_EQ(f, nullptr);
    FONTFree(&f);
    FONTFree(nullptr);
}

// Every pixel of the cell lands at its place, but the transparent one; nothing else
// in the destination changes.
TEST_F(FontTest, DrawCharCopiesTheCodesCell) {
    const struct {
        int code, x, y;
    } cases[] = {{0, 0, 0}, {65, 3, 2}, {16, 30, 11}, {15, 10, 5}, {127, 0, 12}, {'A', 32, 12}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " at " << c.x << "," << c.y);
        // A fresh background for each case, so pixels drawn by an earlier case cannot pass or fail
        // this one.
        IMGFree(&dest);
        dest = makeBackground(40, 20);
        FONTDrawChar(font, c.code, c.x, c.y, dest);
        for (int y = 0; y < dest->height; y++) {
            for (int x = 0; x < dest->width; x++) {
                // The pixel's place relative to the cell's top-left corner; only places 0 to 7 on
                // both axes belong to the cell.
                const int column = x - c.x, row = y - c.y;
                uint32_t expected = sheetBackground;
                if (column >= 0 && column < 8 && row >= 0 && row < 8) {
                    const uint32_t glyph = glyphPixel(c.code, column, row, 8, 8);
                    // A glyph value of 0 is the cell's transparent bottom-right pixel, so the
                    // background must still show there.
                    if (glyph != 0) expected = glyph;
                }
                ASSERT_EQ(IMGGetPixel(dest, x, y), expected) << x << "," << y;
            }
        }
    }
    // The cell of 65 on a 128-pixel-wide sheet starts at (8, 32).
    EXPECT_EQ(IMGGetPixel(font->image, 8, 32), glyphPixel(65, 0, 0, 8, 8));
}

TEST_F(FontTest, DrawCharClipsAtTheDestinationEdges) {
    // At x = -3 the cell's first three columns fall off the left edge: destination column x shows
    // cell column x + 3, so columns 0 to 4 are drawn and column 5 keeps the background.
    FONTDrawChar(font, 'B', -3, 0, dest);
    for (int x = 0; x < 5; x++) EXPECT_EQ(IMGGetPixel(dest, x, 0), glyphPixel('B', x + 3, 0, 8, 8)) << x;
    EXPECT_EQ(IMGGetPixel(dest, 5, 0), sheetBackground);

    FONTDrawChar(font, 'C', 37, 15, dest);  // three columns and five rows inside
    EXPECT_EQ(IMGGetPixel(dest, 37, 15), glyphPixel('C', 0, 0, 8, 8));
    // (39, 19) is cell column 39 - 37 = 2 and row 19 - 15 = 4, the image's last pixel.
    EXPECT_EQ(IMGGetPixel(dest, 39, 19), glyphPixel('C', 2, 4, 8, 8));
    EXPECT_EQ(IMGGetPixel(dest, 36, 15), sheetBackground);
}

TEST_F(FontTest, CodesWithoutACellDrawNothing) {
    // Codes outside 0 to 127 have no cell among the sheet's 8 rows of 16, and are tried at two
    // places, including the extremes of int.
    for (int code : {-1, -8, -128, INT_MIN, 128, 200, INT_MAX}) {
        SCOPED_TRACE(code);
        FONTDrawChar(font, code, 0, 0, dest);
        FONTDrawChar(font, code, 16, 8, dest);
        EXPECT_TRUE(untouched());
    }
}

TEST_F(FontTest, FontsThatCannotDrawDrawNothing) {
    FONTDrawChar(nullptr, 'A', 0, 0, dest);
    // A font with 8 x 8 cells but no sheet to copy from.
    FONT bare{8, 8, nullptr};
    FONTDrawChar(&bare, 'A', 0, 0, dest);
    FONTDrawLine(font, nullptr, 0, 0, dest);
    FONTDrawHex32(nullptr, 0x12345678, 0, 0, dest);
    EXPECT_TRUE(untouched());

    IMGResize(font->image, 0, 64);  // a sheet without columns has no cells
    FONTDrawChar(font, 'A', 0, 0, dest);
    // With a cell width of 0 there is no cell to copy either.
    font->width = 0;
    FONTDrawChar(font, 'A', 0, 0, dest);
    EXPECT_TRUE(untouched());
}

TEST_F(FontTest, HexadecimalDigitsMostSignificantFirst) {
    const struct {
        int digits;
        uint32_t value;
        const char *expected;
    } cases[] = {
        {2, 0x3C, "3C"},
        {2, 0x00, "00"},
        {2, 0xFF, "FF"},
        {4, 0x12AB, "12AB"},
        {4, 0xF00F, "F00F"},
        {8, 255, "000000FF"},
        {8, 0xDEADBEEF, "DEADBEEF"},
        {8, 0x01234567, "01234567"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expected);
        IMG *line = makeBackground(80, 8);
        // Only one of the three calls runs for each case, and the value is narrowed to the width
        // that call takes.
        if (c.digits == 2) FONTDrawHex8(font, uint8_t(c.value), 4, 0, line);
        if (c.digits == 4) FONTDrawHex16(font, uint16_t(c.value), 4, 0, line);
        if (c.digits == 8) FONTDrawHex32(font, c.value, 4, 0, line);
        // Nine 8-pixel cells read from x = 4: the digits fill the first ones and the rest stay
        // blank, so 0x3C reads "3C" followed by seven blanks.
        EXPECT_EQ(readCells(line, 4, 0, 9, 8), std::string(c.expected) + std::string(9 - c.digits, ' '));
        // The column left of x = 4 keeps the background, so the first digit starts exactly at x.
        EXPECT_EQ(IMGGetPixel(line, 3, 0), sheetBackground);
        IMGFree(&line);
    }
}

TEST_F(FontTest, DrawLineStopsAtTheNewline) {
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"AB\nCD", "AB   "},
        {"\nAB", "     "},
        {"AB", "AB   "},  // no newline: the text's end
        {"A\xC8"
         "B\n",
         "A B  "},
        {"", "     "},
        {"HELLO\n", "HELLO"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        IMG *line = makeBackground(40, 8);
        // Only the five cells from x = 0 are read; a byte above 127 leaves its cell blank while
        // the characters after it keep their places.
        FONTDrawLine(font, c.text, 0, 0, line);
        EXPECT_EQ(readCells(line, 0, 0, 5, 8), c.expected);
        IMGFree(&line);
    }
}

}  // namespace
