// IMG: the drawing operations: blit and blend with their clipping, darken,
// word rotation, colour replacement, AND, row/column/span fills and blends, step
// tables, scaling, rotation and line points.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "base/shared.h"
#include "image/IMG.h"
#include "tests/image/img_fixtures.h"
#include "tests/support/owned.h"

namespace {

using Pixels = std::vector<uint32_t>;
using zorptest::ImagePtr;

ImagePtr image(int w, int h, const Pixels &pixels = {}) {
    ImagePtr img(IMGNew());
    IMGResize(img.get(), w, h);
    for (size_t i = 0; i < pixels.size(); i++) img->pixels[i] = pixels[i];
    return img;
}

ImagePtr filled(int w, int h, uint32_t colour) {
    ImagePtr img = image(w, h);
    for (int i = 0; i < w * h; i++) img->pixels[i] = colour;
    return img;
}

// Pixel (x, y) = (y + 1) * 16 + x + 1: never 0, and shows where it came from.
ImagePtr numbered(int w, int h) {
    ImagePtr img = image(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) img->pixels[x + y * w] = uint32_t((y + 1) * 16 + x + 1);
    return img;
}

uint32_t at(int x, int y) { return uint32_t((y + 1) * 16 + x + 1); }

Pixels pixelsOf(IMG *img) { return Pixels(img->pixels, img->pixels + size_t(img->width) * img->height); }

// A small deterministic generator for property tests (not the demo's rand).
uint32_t nextRandom(uint32_t &state) {
    state = state * 1664525u + 1013904223u;
    return state;
}

// ---------------------------------------------------------------- IMGBlit

TEST(ImgBlit, CopiesTheRectangleAndSkipsZeroWords) {
    ImagePtr src = image(3, 2, {1, 0, 3, 0, 5, 0xFF000000u});
    ImagePtr dst = filled(5, 4, 0xAA);
    IMGBlit(src.get(), dst.get(), 0, 0, 1, 1, 3, 2);
    EXPECT_EQ(pixelsOf(dst.get()), (Pixels{0xAA, 0xAA, 0xAA, 0xAA,        0xAA,  //
                                           0xAA, 1,    0xAA, 3,           0xAA,  //
                                           0xAA, 0xAA, 5,    0xFF000000u, 0xAA,  // the top byte alone is not 0
                                           0xAA, 0xAA, 0xAA, 0xAA,        0xAA}));
}

TEST(ImgBlit, SubRectangleOfTheSource) {
    ImagePtr src = numbered(4, 4);
    ImagePtr dst = image(4, 4);
    IMGBlit(src.get(), dst.get(), 1, 2, 0, 0, 2, 2);
    EXPECT_EQ(IMGGetPixel(dst.get(), 0, 0), at(1, 2));
    EXPECT_EQ(IMGGetPixel(dst.get(), 1, 1), at(2, 3));
    EXPECT_EQ(IMGGetPixel(dst.get(), 2, 0), 0u);
    EXPECT_EQ(IMGGetPixel(dst.get(), 0, 2), 0u);
}

TEST(ImgBlit, NegativeDxStartsFromTheFourthColumn) {
    ImagePtr src = numbered(6, 1);
    ImagePtr dst = image(8, 1);
    IMGBlit(src.get(), dst.get(), 0, 0, -3, 0, 6, 1);
    EXPECT_EQ(pixelsOf(dst.get()), (Pixels{at(3, 0), at(4, 0), at(5, 0), 0, 0, 0, 0, 0}));
}

TEST(ImgBlit, ClipsAtEveryDestinationEdge) {
    ImagePtr src = numbered(3, 3);
    // Top: dy = -2 draws the source's last row at row 0.
    ImagePtr dst = image(4, 4);
    IMGBlit(src.get(), dst.get(), 0, 0, 0, -2, 3, 3);
    EXPECT_EQ(IMGGetPixel(dst.get(), 0, 0), at(0, 2));
    EXPECT_EQ(IMGGetPixel(dst.get(), 0, 1), 0u);
    // Right: dx = 2 keeps two columns.
    IMGClear(dst.get());
    IMGBlit(src.get(), dst.get(), 0, 0, 2, 0, 3, 3);
    EXPECT_EQ(IMGGetPixel(dst.get(), 2, 0), at(0, 0));
    EXPECT_EQ(IMGGetPixel(dst.get(), 3, 2), at(1, 2));
    EXPECT_EQ(IMGGetPixel(dst.get(), 1, 0), 0u);
    // Bottom: dy = 3 keeps one row.
    IMGClear(dst.get());
    IMGBlit(src.get(), dst.get(), 0, 0, 0, 3, 3, 3);
    EXPECT_EQ(pixelsOf(dst.get()), (Pixels{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, at(0, 0), at(1, 0), at(2, 0), 0}));
    // All four corners at once: a 3 x 3 source centred on a 1 x 1 destination.
    ImagePtr one = image(1, 1);
    IMGBlit(src.get(), one.get(), 0, 0, -1, -1, 3, 3);
    EXPECT_EQ(one->pixels[0], at(1, 1));
}

TEST(ImgBlit, DrawsNothingFullyOutside) {
    ImagePtr src = numbered(3, 3);
    ImagePtr dst = image(4, 4);
    const int placements[][2] = {{4, 0}, {0, 4}, {-4, 0}, {0, -4}, {INT_MAX, 0}, {INT_MIN, INT_MIN}};
    for (const auto &p : placements) IMGBlit(src.get(), dst.get(), 0, 0, p[0], p[1], 3, 3);
    // dx = width draws nothing; dx + w < 0 draws nothing.
    IMGBlit(src.get(), dst.get(), 0, 0, 4, 0, 3, 3);
    IMGBlit(src.get(), dst.get(), 0, 0, -4, 0, 3, 3);
    EXPECT_EQ(pixelsOf(dst.get()), Pixels(16, 0));
    // Zero or negative sizes draw nothing.
    IMGBlit(src.get(), dst.get(), 0, 0, 0, 0, 0, 3);
    IMGBlit(src.get(), dst.get(), 0, 0, 0, 0, 3, -2);
    EXPECT_EQ(pixelsOf(dst.get()), Pixels(16, 0));
}

TEST(ImgBlit, ClipsAtTheSourceLeftAndTop) {
    ImagePtr src = numbered(3, 3);
    ImagePtr dst = image(4, 4);
    // sx = -1: the first destination column gets nothing, the rest the source's columns.
    IMGBlit(src.get(), dst.get(), -1, -1, 0, 0, 3, 3);
    EXPECT_EQ(IMGGetPixel(dst.get(), 0, 0), 0u);
    EXPECT_EQ(IMGGetPixel(dst.get(), 1, 1), at(0, 0));
    EXPECT_EQ(IMGGetPixel(dst.get(), 2, 2), at(1, 1));
    EXPECT_EQ(IMGGetPixel(dst.get(), 3, 3), 0u);  // w and h shrank by one
    // Source fully left of its own image: nothing.
    IMGClear(dst.get());
    IMGBlit(src.get(), dst.get(), -4, 0, 0, 0, 3, 3);
    IMGBlit(src.get(), dst.get(), 3, 0, 0, 0, 3, 3);  // sx = src.width
    EXPECT_EQ(pixelsOf(dst.get()), Pixels(16, 0));
}

// The source's right and bottom edges clip as well: a rectangle reaching past them
// reads nothing outside the source's buffer.
TEST(ImgBlit, ClipsAtTheSourceRightAndBottom) {
    ImagePtr src = numbered(3, 2);
    ImagePtr dst = image(6, 6);
    IMGBlit(src.get(), dst.get(), 1, 1, 0, 0, 5, 5);
    EXPECT_EQ(IMGGetPixel(dst.get(), 0, 0), at(1, 1));
    EXPECT_EQ(IMGGetPixel(dst.get(), 1, 0), at(2, 1));
    EXPECT_EQ(IMGGetPixel(dst.get(), 2, 0), 0u);
    EXPECT_EQ(IMGGetPixel(dst.get(), 0, 1), 0u);
    // Destination left clip that pushes sx past the source's right edge: nothing.
    dst = image(4, 1);
    ImagePtr row = numbered(4, 1);
    IMGBlit(row.get(), dst.get(), 2, 0, -3, 0, 6, 1);
    EXPECT_EQ(pixelsOf(dst.get()), Pixels(4, 0));
    // A huge rectangle from a small sprite.
    IMGBlit(row.get(), dst.get(), 0, 0, 0, 0, INT_MAX, INT_MAX);
    EXPECT_EQ(pixelsOf(dst.get()), pixelsOf(row.get()));
}

// The specified order: destination left/top, destination right/bottom, then source
// left/top. Here the destination's left clip moves sx onto the source, and the
// destination's right clip is taken before the source's left clip moves dx.
TEST(ImgBlit, ClippingOrder) {
    ImagePtr src = numbered(6, 1);
    ImagePtr dst = image(6, 1);
    IMGBlit(src.get(), dst.get(), -2, 0, -3, 0, 6, 1);  // dst clip: w 3, sx 1, dx 0
    EXPECT_EQ(pixelsOf(dst.get()), (Pixels{at(1, 0), at(2, 0), at(3, 0), 0, 0, 0}));
    IMGClear(dst.get());
    IMGBlit(src.get(), dst.get(), -1, 0, 3, 0, 6, 1);  // right clip: w 3; source clip: w 2, dx 4
    EXPECT_EQ(pixelsOf(dst.get()), (Pixels{0, 0, 0, 0, at(0, 0), at(1, 0)}));
}

TEST(ImgBlit, MatchesAPerPixelReferenceForRandomPlacements) {
    uint32_t seed = 7;
    ImagePtr src = numbered(7, 5);
    src->pixels[3] = 0;
    src->pixels[17] = 0;
    for (int trial = 0; trial < 3000; trial++) {
        ImagePtr dst = filled(9, 6, 0x77);
        int sx = int(nextRandom(seed) % 13) - 3, sy = int(nextRandom(seed) % 11) - 3;
        int dx = int(nextRandom(seed) % 15) - 4, dy = int(nextRandom(seed) % 12) - 4;
        int w = int(nextRandom(seed) % 12) - 1, h = int(nextRandom(seed) % 10) - 1;
        IMGBlit(src.get(), dst.get(), sx, sy, dx, dy, w, h);
        // Reference: a destination pixel gets the source pixel of the same offset when
        // both lie inside their images and the offset lies in the rectangle.
        for (int y = 0; y < 6; y++)
            for (int x = 0; x < 9; x++) {
                int i = x - dx, j = y - dy;
                int px = sx + i, py = sy + j;
                uint32_t want = 0x77;
                if (i >= 0 && j >= 0 && i < w && j < h && px >= 0 && py >= 0 && px < 7 && py < 5 &&
                    src->pixels[px + py * 7])
                    want = src->pixels[px + py * 7];
                ASSERT_EQ(IMGGetPixel(dst.get(), x, y), want)
                    << "sx " << sx << " sy " << sy << " dx " << dx << " dy " << dy << " w " << w << " h " << h;
            }
    }
}

// ---------------------------------------------------------------- IMGBlend

TEST(ImgBlend, HalfAndHalfPerChannel) {
    ImagePtr src = image(4, 1, {0xFFFFFF, 0x010101, 0, 0xFF808081u});
    ImagePtr dst = image(4, 1, {0x000000, 0x010101, 0x123456, 0x03FF0203u});
    IMGBlend(src.get(), dst.get(), 0, 0);
    // 0xFFFFFF over 0 -> 0x7F7F7F; 0x010101 over itself -> 0; 0 leaves the destination;
    // channels ignore the top bytes and the result's top byte is 0.
    EXPECT_EQ(pixelsOf(dst.get()), (Pixels{0x7F7F7F, 0, 0x123456, 0xBF4141}));
}

TEST(ImgBlend, ClipsAtEveryEdge) {
    ImagePtr src = filled(3, 3, 0x020202);
    ImagePtr dst = image(4, 4);
    IMGBlend(src.get(), dst.get(), -2, -2);  // one pixel at (0, 0)
    IMGBlend(src.get(), dst.get(), 3, 3);    // one pixel at (3, 3)
    IMGBlend(src.get(), dst.get(), 3, -2);   // one pixel at (3, 0)
    IMGBlend(src.get(), dst.get(), -2, 3);   // one pixel at (0, 3)
    EXPECT_EQ(pixelsOf(dst.get()),
              (Pixels{0x010101, 0, 0, 0x010101, 0, 0, 0, 0, 0, 0, 0, 0, 0x010101, 0, 0, 0x010101}));
    // Fully outside: nothing.
    IMGClear(dst.get());
    const int placements[][2] = {{-3, 0}, {0, -3}, {4, 0}, {0, 4}, {INT_MAX, 0}, {INT_MIN, 0}, {0, INT_MIN}};
    for (const auto &p : placements) IMGBlend(src.get(), dst.get(), p[0], p[1]);
    EXPECT_EQ(pixelsOf(dst.get()), Pixels(16, 0));
}

TEST(ImgBlend, ClippedSourceOffsetIsRight) {
    ImagePtr src = numbered(3, 3);
    ImagePtr dst = image(2, 2);
    IMGBlend(src.get(), dst.get(), -1, -1);
    EXPECT_EQ(IMGGetPixel(dst.get(), 0, 0), (at(1, 1) >> 1) & 0x7F7F7F);
    EXPECT_EQ(IMGGetPixel(dst.get(), 1, 1), (at(2, 2) >> 1) & 0x7F7F7F);
}

// ---------------------------------------------------------------- IMGDarken

TEST(ImgDarken, WorkedExamples) {
    ImagePtr img = image(3, 1, {0x204010, 0xFF000000u, 0xFFFFFFFFu});
    IMGDarken(img.get(), 32);
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0x002000, 0, 0xDFDFDF}));
}

TEST(ImgDarken, OnlyTheLowByteOfKCounts) {
    ImagePtr img = image(2, 1, {0xFF123456u, 0x00FF8001u});
    IMGDarken(img.get(), 256);  // acts as 0: nothing changes but the top bytes are cleared
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0x123456, 0xFF8001}));
    IMGDarken(img.get(), -1);  // acts as 255
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0, 0x000000}));
    ImagePtr other = image(1, 1, {0x808080});
    IMGDarken(other.get(), 0x110);  // acts as 0x10
    EXPECT_EQ(other->pixels[0], 0x707070u);
}

// Every channel value against every k, in all three channels at once, with random
// top bytes; also exercises the vector blocks and the tail of the loop.
TEST(ImgDarken, MatchesThePerChannelFormulaExhaustively) {
    ImagePtr img = image(256 * 256 + 5, 1);
    uint32_t seed = 1;
    for (int k = 0; k < 256; k++) {
        std::vector<uint32_t> before(size_t(img->width));
        for (int i = 0; i < img->width; i++) {
            uint32_t a = uint32_t(i) & 0xFF, b = (uint32_t(i) >> 8) & 0xFF;
            before[i] = (nextRandom(seed) & 0xFF000000u) | a << 16 | b << 8 | (a ^ b);
            img->pixels[i] = before[i];
        }
        IMGDarken(img.get(), k);
        for (int i = 0; i < img->width; i++) {
            const uint32_t c = before[i];
            int32_t r = int32_t(c & 0xFF0000) - (k << 16), g = int32_t(c & 0xFF00) - (k << 8),
                    b = int32_t(c & 0xFF) - k;
            uint32_t want = uint32_t(std::max(r, 0) | std::max(g, 0) | std::max(b, 0));
            ASSERT_EQ(img->pixels[i], want) << "k " << k << " pixel " << std::hex << c;
        }
    }
}

TEST(ImgDarken, EmptyImageIsFine) {
    ImagePtr img = image(0, 7);
    IMGDarken(img.get(), 8);
}

// ---------------------------------------------------------------- IMGRotateWords

TEST(ImgRotateWords, RotatesLeft) {
    ImagePtr img = image(2, 1, {0x00123456, 0x80000001u});
    IMGRotateWords(img.get(), 8);
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0x12345600, 0x00000180}));
    IMGRotateWords(img.get(), 32);
    IMGRotateWords(img.get(), 0);
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0x12345600, 0x00000180}));
    IMGRotateWords(img.get(), 24 + 64);  // n modulo 32
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0x00123456, 0x80000001u}));
}

TEST(ImgRotateWords, ThirtyTwoSingleStepsRestore) {
    ImagePtr img = image(3, 1, {0x00123456, 0xDEADBEEFu, 1});
    ImagePtr copy(IMGCopy(img.get()));
    for (int i = 0; i < 31; i++) IMGRotateWords(img.get(), 1);
    EXPECT_FALSE(IMGEqual(img.get(), copy.get()));
    IMGRotateWords(img.get(), 1);
    EXPECT_TRUE(IMGEqual(img.get(), copy.get()));
}

// A negative n rotates right by -n (left by n modulo 32).
TEST(ImgRotateWords, NegativeNRotatesRight) {
    ImagePtr img = image(1, 1, {0x12345600});
    IMGRotateWords(img.get(), -8);
    EXPECT_EQ(img->pixels[0], 0x00123456u);
    IMGRotateWords(img.get(), -40);
    EXPECT_EQ(img->pixels[0], 0x56001234u);
    IMGRotateWords(img.get(), INT_MIN);  // a multiple of 32
    EXPECT_EQ(img->pixels[0], 0x56001234u);
}

// ---------------------------------------------------------------- IMGReplaceColour, IMGAnd

TEST(ImgReplaceColour, ReplacesWholeWordsOnly) {
    ImagePtr img = image(4, 1, {0x123456, 0xFF123456u, 0x123456, 0});
    IMGReplaceColour(img.get(), 0x123456, 0xABCDEF);
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0xABCDEF, 0xFF123456u, 0xABCDEF, 0}));
    IMGReplaceColour(img.get(), 0, 0xFF000000u);
    EXPECT_EQ(img->pixels[3], 0xFF000000u);
}

TEST(ImgAnd, AndsByBufferIndex) {
    ImagePtr mask = image(2, 2, {0xFF00FF, 0x00FFFF, 0, 0xFFFFFFFFu});
    ImagePtr img = image(4, 2, {0x123456, 0x123456, 0x123456, 0x123456, 7, 7, 7, 7});
    IMGAnd(mask.get(), img.get());  // a 2 x 2 mask on a 4 x 2 image: the first four words
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0x120056, 0x003456, 0, 0x123456, 7, 7, 7, 7}));
}

// An image holding fewer pixels than its mask is refused through the hook.
TEST(ImgAndDeath, ImageSmallerThanItsMaskEnds) {
    ImagePtr mask = image(3, 3);
    ImagePtr img = image(2, 4);
    EXPECT_IMG_ERROR(IMGAnd(mask.get(), img.get()));
}

// ---------------------------------------------------------------- Rows, columns, spans

TEST(ImgFill, RowAndColumnStoreTheWholeWord) {
    ImagePtr img = image(3, 3);
    IMGFillRow(img.get(), 1, 0xFF010203u);
    IMGFillColumn(img.get(), 2, 0x0A0B0C);
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0, 0, 0x0A0B0C, 0xFF010203u, 0xFF010203u, 0x0A0B0C, 0, 0, 0x0A0B0C}));
}

TEST(ImgFill, OutsideRowsAndColumnsChangeNothing) {
    ImagePtr img = image(3, 3);
    for (int i : {-1, 3, INT_MIN, INT_MAX}) {
        IMGFillRow(img.get(), i, 5);
        IMGFillColumn(img.get(), i, 5);
        IMGBlendRow(img.get(), i, 0xFFFFFF, 256);
        IMGBlendColumn(img.get(), i, 0xFFFFFF, 256);
        IMGBlendSpan(img.get(), i, 0, 3, 0xFFFFFF, 256);
    }
    EXPECT_EQ(pixelsOf(img.get()), Pixels(9, 0));
    ImagePtr empty = image(0, 0);
    IMGFillRow(empty.get(), 0, 1);
    IMGFillColumn(empty.get(), 0, 1);
}

TEST(ImgBlendRow, AlphaZeroAndFullAndHalf) {
    ImagePtr img = image(3, 2, {0x102030, 0xFFFFFF, 0x000001, 9, 9, 9});
    IMGBlendRow(img.get(), 0, 0xABCDEF, 0);
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0x102030, 0xFFFFFF, 0x000001, 9, 9, 9}));
    IMGBlendRow(img.get(), 0, 0x000000, 128);  // mean rounded down
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0x081018, 0x7F7F7F, 0x000000, 9, 9, 9}));
    IMGBlendRow(img.get(), 0, 0xFFABCDEFu, 256);  // the colour, top byte 0
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0xABCDEF, 0xABCDEF, 0xABCDEF, 9, 9, 9}));
}

uint32_t blendReference(uint32_t c, uint32_t colour, int alpha) {
    const int a = 256 - alpha;
    uint32_t out = 0;
    for (int shift : {16, 8, 0}) {
        int x = int(c >> shift & 0xFF), y = int(colour >> shift & 0xFF);
        out |= uint32_t((x * a + y * alpha) / 256) << shift;
    }
    return out;
}

TEST(ImgBlendRow, MatchesThePerChannelFormulaForEveryAlpha) {
    uint32_t seed = 3;
    ImagePtr img = image(64, 1);
    for (int alpha = 0; alpha <= 256; alpha++) {
        const uint32_t colour = nextRandom(seed);
        Pixels before(64);
        for (auto &p : before) p = nextRandom(seed);
        for (int i = 0; i < 64; i++) img->pixels[i] = before[i];
        IMGBlendRow(img.get(), 0, colour, alpha);
        for (int i = 0; i < 64; i++)
            ASSERT_EQ(img->pixels[i], blendReference(before[i], colour, alpha)) << "alpha " << alpha;
    }
}

TEST(ImgBlendColumn, BlendsOneColumnOnly) {
    ImagePtr img = filled(3, 3, 0x404040);
    IMGBlendColumn(img.get(), 1, 0xC0C0C0, 64);  // (0x40 * 192 + 0xC0 * 64) / 256 = 0x60
    EXPECT_EQ(pixelsOf(img.get()),
              (Pixels{0x404040, 0x606060, 0x404040, 0x404040, 0x606060, 0x404040, 0x404040, 0x606060, 0x404040}));
}

TEST(ImgBlendSpan, BlendsColumnsX0ToX1ClippedToTheImage) {
    ImagePtr img = filled(5, 2, 0x000000);
    IMGBlendSpan(img.get(), 1, 1, 3, 0xFFFFFF, 256);
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0, 0, 0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0, 0}));
    IMGBlendSpan(img.get(), 0, -5, 2, 0x020202, 128);  // clipped on the left
    IMGBlendSpan(img.get(), 0, 4, 99, 0x020202, 128);  // clipped on the right
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0x010101, 0x010101, 0, 0, 0x010101, 0, 0xFFFFFF, 0xFFFFFF, 0, 0}));
    IMGBlendSpan(img.get(), 0, 3, 3, 0xFFFFFF, 256);  // empty
    IMGBlendSpan(img.get(), 0, 4, 2, 0xFFFFFF, 256);  // reversed: empty
    IMGBlendSpan(img.get(), 0, INT_MIN, INT_MIN, 0xFFFFFF, 256);
    IMGBlendSpan(img.get(), 0, INT_MAX, INT_MAX, 0xFFFFFF, 256);
    EXPECT_EQ(pixelsOf(img.get()), (Pixels{0x010101, 0x010101, 0, 0, 0x010101, 0, 0xFFFFFF, 0xFFFFFF, 0, 0}));
}

TEST(ImgBlendSpan, WholeRowEqualsBlendRow) {
    uint32_t seed = 11;
    ImagePtr a = image(17, 3);
    ImagePtr b = image(17, 3);
    for (int i = 0; i < 51; i++) a->pixels[i] = b->pixels[i] = nextRandom(seed);
    IMGBlendRow(a.get(), 2, 0x8090A0, 77);
    IMGBlendSpan(b.get(), 2, 0, 17, 0x8090A0, 77);
    EXPECT_TRUE(IMGEqual(a.get(), b.get()));
    IMGBlendSpan(b.get(), 2, INT_MIN, INT_MAX, 0x8090A0, 77);
    IMGBlendRow(a.get(), 2, 0x8090A0, 77);
    EXPECT_TRUE(IMGEqual(a.get(), b.get()));
}

// ---------------------------------------------------------------- IMGStepTable

std::vector<int> steps(int a, int b) {
    int *t = IMGStepTable(a, b);
    const int small = std::min(std::abs(a), std::abs(b));
    std::vector<int> out(t, t + small + 1);
    std::free(t);
    return out;
}

TEST(ImgStepTable, WorkedExamples) {
    EXPECT_EQ(steps(4, 2), (std::vector<int>{2, 2, 1}));
    EXPECT_EQ(steps(10, 3), (std::vector<int>{4, 3, 3, 1}));
    EXPECT_EQ(steps(7, 3), (std::vector<int>{3, 2, 2, 1}));
    EXPECT_EQ(steps(3, 7), (std::vector<int>{3, 2, 2, 1}));
    EXPECT_EQ(steps(5, 5), (std::vector<int>(6, 1)));
    EXPECT_EQ(steps(8, 0), (std::vector<int>{9}));
    EXPECT_EQ(steps(0, 0), (std::vector<int>{1}));
    EXPECT_EQ(steps(-4, 2), steps(2, 4));
    EXPECT_EQ(steps(-4, -2), (std::vector<int>{2, 2, 1}));
}

TEST(ImgStepTable, CountersAddUpAndAreEven) {
    for (int big = 1; big <= 60; big++)
        for (int small = 1; small <= big; small++) {
            std::vector<int> t = steps(big, small);
            int sum = 0;
            for (int i = 0; i < small; i++) {
                sum += t[i];
                EXPECT_GE(t[i], big / small);
                EXPECT_LE(t[i], (big + small - 1) / small);
            }
            EXPECT_EQ(sum, big) << big << " " << small;
            EXPECT_EQ(t[small], 1);
        }
}

// |INT_MIN| has no int value, so a table with INT_MIN at either end is refused.
TEST(ImgStepTableDeath, IntMinEnds) {
    EXPECT_IMG_ERROR(IMGStepTable(INT_MIN, 2));
    EXPECT_IMG_ERROR(IMGStepTable(2, INT_MIN));
}

// ---------------------------------------------------------------- IMGScale

// The source column (or row) each result column takes, read back from a scaled
// image of a numbered source.
std::vector<int> columnsTaken(IMG *scaled) {
    std::vector<int> out;
    for (int x = 0; x < scaled->width; x++) out.push_back(int(IMGGetPixel(scaled, x, 0) % 16) - 1);
    return out;
}
std::vector<int> rowsTaken(IMG *scaled) {
    std::vector<int> out;
    for (int y = 0; y < scaled->height; y++) out.push_back(int(IMGGetPixel(scaled, 0, y) / 16) - 1);
    return out;
}

TEST(ImgScale, ShrinkTakesTheLastOfEachGroup) {
    ImagePtr src = numbered(7, 7);
    ImagePtr s(IMGScale(src.get(), 3, 3));  // both shrink: no exception
    EXPECT_EQ(columnsTaken(s.get()), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(rowsTaken(s.get()), (std::vector<int>{2, 4, 6}));
}

TEST(ImgScale, RowExceptionWhenWidthKeptOrGrownAndHeightShrunk) {
    ImagePtr src = numbered(7, 7);
    ImagePtr kept(IMGScale(src.get(), 7, 3));
    EXPECT_EQ(rowsTaken(kept.get()), (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(columnsTaken(kept.get()), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    ImagePtr grown(IMGScale(src.get(), 9, 3));
    EXPECT_EQ(rowsTaken(grown.get()), (std::vector<int>{0, 3, 5}));
}

TEST(ImgScale, EnlargeRepeatsEachElement) {
    ImagePtr src = numbered(3, 3);
    ImagePtr s(IMGScale(src.get(), 7, 7));
    EXPECT_EQ(columnsTaken(s.get()), (std::vector<int>{0, 0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(rowsTaken(s.get()), (std::vector<int>{0, 0, 0, 1, 1, 2, 2}));
}

TEST(ImgScale, FourByFourToTwoByTwo) {
    ImagePtr src = numbered(4, 4);
    ImagePtr s(IMGScale(src.get(), 2, 2));
    EXPECT_EQ(pixelsOf(s.get()), (Pixels{at(1, 1), at(3, 1), at(1, 3), at(3, 3)}));
}

TEST(ImgScale, FourByFourToEightByTwoTakesRowsZeroAndTwo) {
    ImagePtr src = numbered(4, 4);
    ImagePtr s(IMGScale(src.get(), 8, 2));
    Pixels want;
    for (int y : {0, 2})
        for (int x = 0; x < 8; x++) want.push_back(at(x / 2, y));
    EXPECT_EQ(pixelsOf(s.get()), want);
}

TEST(ImgScale, SameSizeCopiesAndZeroSizeIsEmpty) {
    ImagePtr src = numbered(5, 3);
    src->pixels[4] = 0xFF000000u;
    ImagePtr same(IMGScale(src.get(), 5, 3));
    EXPECT_TRUE(IMGEqual(src.get(), same.get()));
    ImagePtr empty(IMGScale(src.get(), 0, 0));
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->height, 0);
    ImagePtr flat(IMGScale(src.get(), 4, 0));
    EXPECT_EQ(flat->width, 4);
    EXPECT_EQ(flat->height, 0);
}

// The ball sizes of the wave part: 2i x 2i from a 32 x 32 ball.
TEST(ImgScale, BallSizesKeepTheCornersAndCentre) {
    ImagePtr ball = numbered(32, 32);
    for (int i = 1; i <= 63; i++) {
        ImagePtr s(IMGScale(ball.get(), 2 * i, 2 * i));
        ASSERT_EQ(s->width, 2 * i);
        for (int y = 1; y < s->height; y++) {
            // Monotone mapping on both axes.
            EXPECT_GE(IMGGetPixel(s.get(), 0, y), IMGGetPixel(s.get(), 0, y - 1));
            EXPECT_GE(IMGGetPixel(s.get(), y, 0), IMGGetPixel(s.get(), y - 1, 0));
        }
        EXPECT_EQ(IMGGetPixel(s.get(), 2 * i - 1, 2 * i - 1), at(31, 31));
    }
}

// Scaling an empty source to a non-empty size gives an image of all 0.
TEST(ImgScale, FromAnEmptySourceGivesAllZero) {
    for (auto size : {std::pair<int, int>{0, 0}, {0, 4}, {4, 0}}) {
        ImagePtr src = image(size.first, size.second);
        ImagePtr s(IMGScale(src.get(), 3, 2));
        EXPECT_EQ(pixelsOf(s.get()), Pixels(6, 0));
    }
}

TEST(ImgScaleDeath, MisuseEnds) {
    ImagePtr src = image(2, 2);
    EXPECT_IMG_ERROR(IMGScale(src.get(), -1, 1));
    EXPECT_IMG_ERROR(IMGScale(src.get(), 1, -1));
    EXPECT_IMG_ERROR(IMGScale(src.get(), 65536, 65536));
}

// ---------------------------------------------------------------- IMGRotate

// The rotation computed the plain way, in 32-bit ints, for small images.
ImagePtr rotateReference(IMG *src, int angle) {
    const int rw = (src->width * 92667) >> 16, rh = (src->height * 92667) >> 16;
    ImagePtr img = image(rw, rh);
    const int b = zorp::sineTable[((-angle) % 1024 + 1024) % 1024];
    const int c = zorp::sineTable[((-angle - 256) % 1024 + 1024) % 1024];
    for (int y = rh - 1; y >= 0; y--)
        for (int x = rw - 1; x >= 0; x--) {
            int ex = x - rw / 2, ey = y - rh / 2;
            int u = ((ex * c) >> 15) - ((ey * b) >> 15);
            int v = ((ex * b) >> 15) + ((ey * c) >> 15);
            IMGSetPixel(img.get(), x, y, IMGGetPixel(src, src->width / 2 + u, src->height / 2 + v));
        }
    return img;
}

TEST(ImgRotate, SizeIsTheSourceTimes92667Over65536) {
    ImagePtr src = image(10, 10);
    ImagePtr r(IMGRotate(src.get(), 0));
    EXPECT_EQ(r->width, 14);
    EXPECT_EQ(r->height, 14);
    src = image(100, 3);
    r.reset(IMGRotate(src.get(), 5));
    EXPECT_EQ(r->width, 141);
    EXPECT_EQ(r->height, 4);
}

TEST(ImgRotate, AngleZeroIsAHalfTurn) {
    ImagePtr src = numbered(10, 10);
    ImagePtr r(IMGRotate(src.get(), 0));
    // b = 0 and c = -32766: (cxd + e) takes about (cxs - e).
    EXPECT_EQ(IMGGetPixel(r.get(), 7, 7), at(5, 5));
    EXPECT_EQ(IMGGetPixel(r.get(), 8, 7), at(4, 5));
    EXPECT_EQ(IMGGetPixel(r.get(), 7, 9), at(5, 3));
    EXPECT_EQ(IMGGetPixel(r.get(), 0, 0), 0u);  // outside the source
}

TEST(ImgRotate, MatchesTheSpecifiedComputation) {
    ImagePtr src = numbered(13, 9);
    for (int angle : {0, 1, 37, 128, 256, 300, 512, 768, 1023, 1024, 5000, -1, -256, -700}) {
        ImagePtr r(IMGRotate(src.get(), angle));
        ImagePtr want = rotateReference(src.get(), angle);
        EXPECT_TRUE(IMGEqual(r.get(), want.get())) << "angle " << angle;
    }
    ImagePtr a(IMGRotate(src.get(), INT_MIN)), b(IMGRotate(src.get(), 0));  // INT_MIN is 0 modulo 1024
    EXPECT_TRUE(IMGEqual(a.get(), b.get()));
}

TEST(ImgRotate, QuarterTurnsFourTimesComeBackForASmallSquare) {
    ImagePtr src = numbered(1, 1);
    ImagePtr r(IMGRotate(src.get(), 256));  // 1 x 1 -> 1 x 1
    EXPECT_EQ(r->width, 1);
    EXPECT_EQ(r->pixels[0], at(0, 0));
}

// ---------------------------------------------------------------- IMGLinePoints

std::vector<int> line(int x0, int y0, int x1, int y1) {
    int *p = IMGLinePoints(x0, y0, x1, y1);
    std::vector<int> out(p + 1, p + 1 + p[0]);
    std::free(p);
    return out;
}

TEST(ImgLinePoints, WorkedExample) {
    int *p = IMGLinePoints(0, 0, 5, 2);
    EXPECT_EQ(p[0], 12);
    std::free(p);
    EXPECT_EQ(line(0, 0, 5, 2), (std::vector<int>{0, 0, 1, 1, 2, 1, 3, 1, 4, 2, 5, 2}));
}

TEST(ImgLinePoints, SinglePointAndDiagonals) {
    EXPECT_EQ(line(4, 4, 4, 4), (std::vector<int>{4, 4}));
    EXPECT_EQ(line(0, 0, 3, 3), (std::vector<int>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(line(3, 0, 0, 3), (std::vector<int>{3, 0, 2, 1, 1, 2, 0, 3}));
    EXPECT_EQ(line(0, 0, 1, 1), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(line(0, 0, 0, 3), (std::vector<int>{0, 0, 0, 1, 0, 2, 0, 3}));
    EXPECT_EQ(line(5, 0, 2, 0), (std::vector<int>{5, 0, 4, 0, 3, 0, 2, 0}));
}

// A line along an axis takes no sideways step, so two neighbours along an axis give
// exactly their two end points.
TEST(ImgLinePoints, NeighboursAlongAnAxisGiveTheTwoEndPoints) {
    EXPECT_EQ(line(0, 0, 1, 0), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(line(1, 0, 0, 0), (std::vector<int>{1, 0, 0, 0}));
    EXPECT_EQ(line(0, 0, 0, 1), (std::vector<int>{0, 0, 0, 1}));
    EXPECT_EQ(line(7, 7, 7, 6), (std::vector<int>{7, 7, 7, 6}));
}

TEST(ImgLinePoints, EveryLineRunsFromEndToEndInUnitSteps) {
    for (int x1 = -9; x1 <= 9; x1++)
        for (int y1 = -9; y1 <= 9; y1++) {
            std::vector<int> p = line(0, 0, x1, y1);
            const size_t n = size_t(std::max(std::abs(x1), std::abs(y1)) + 1);
            ASSERT_EQ(p.size(), 2 * n);
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(p[1], 0);
            EXPECT_EQ(p[2 * n - 2], x1) << x1 << "," << y1;
            EXPECT_EQ(p[2 * n - 1], y1) << x1 << "," << y1;
            for (size_t i = 1; i < n; i++) {
                EXPECT_LE(std::abs(p[2 * i] - p[2 * i - 2]), 1);
                EXPECT_LE(std::abs(p[2 * i + 1] - p[2 * i - 1]), 1);
            }
        }
}

// A line with more points than element 0 can count is refused through the hook.
TEST(ImgLinePointsDeath, TooLongALineEnds) {
    EXPECT_IMG_ERROR(IMGLinePoints(INT_MIN, 0, INT_MAX, 0));
    EXPECT_IMG_ERROR(IMGLinePoints(0, INT_MIN, 0, INT_MAX));
}

// ---------------------------------------------------------------- null images

// Every drawing operation given a null image, or an image without a buffer, in any of
// its image places ends through the hook.
TEST(ImgDrawDeath, NullImagesAndImagesWithoutABufferEnd) {
    struct Case {
        const char *name;
        std::function<void(IMG *img, IMG *broken)> call;
    };
    const Case cases[] = {
        {"Blit null source", [](IMG *img, IMG *) { IMGBlit(nullptr, img, 0, 0, 0, 0, 1, 1); }},
        {"Blit null target", [](IMG *img, IMG *) { IMGBlit(img, nullptr, 0, 0, 0, 0, 1, 1); }},
        {"Blit source without buffer", [](IMG *img, IMG *broken) { IMGBlit(broken, img, 0, 0, 0, 0, 1, 1); }},
        {"Blit target without buffer", [](IMG *img, IMG *broken) { IMGBlit(img, broken, 0, 0, 0, 0, 1, 1); }},
        {"Blend null source", [](IMG *img, IMG *) { IMGBlend(nullptr, img, 0, 0); }},
        {"Blend null target", [](IMG *img, IMG *) { IMGBlend(img, nullptr, 0, 0); }},
        {"Blend source without buffer", [](IMG *img, IMG *broken) { IMGBlend(broken, img, 0, 0); }},
        {"Blend target without buffer", [](IMG *img, IMG *broken) { IMGBlend(img, broken, 0, 0); }},
        {"Darken", [](IMG *, IMG *) { IMGDarken(nullptr, 8); }},
        {"RotateWords", [](IMG *, IMG *) { IMGRotateWords(nullptr, 1); }},
        {"ReplaceColour", [](IMG *, IMG *) { IMGReplaceColour(nullptr, 1, 2); }},
        {"And null mask", [](IMG *img, IMG *) { IMGAnd(nullptr, img); }},
        {"And null image", [](IMG *img, IMG *) { IMGAnd(img, nullptr); }},
        {"FillRow", [](IMG *, IMG *) { IMGFillRow(nullptr, 0, 1); }},
        {"FillRow without buffer", [](IMG *, IMG *broken) { IMGFillRow(broken, 0, 1); }},
        {"FillColumn", [](IMG *, IMG *) { IMGFillColumn(nullptr, 0, 1); }},
        {"BlendRow", [](IMG *, IMG *) { IMGBlendRow(nullptr, 0, 1, 128); }},
        {"BlendColumn", [](IMG *, IMG *) { IMGBlendColumn(nullptr, 0, 1, 128); }},
        {"BlendSpan", [](IMG *, IMG *) { IMGBlendSpan(nullptr, 0, 0, 1, 1, 128); }},
        {"BlendSpan without buffer", [](IMG *, IMG *broken) { IMGBlendSpan(broken, 0, 0, 1, 1, 128); }},
        {"Scale", [](IMG *, IMG *) { IMGScale(nullptr, 1, 1); }},
        {"Rotate", [](IMG *, IMG *) { IMGRotate(nullptr, 0); }},
    };
    ImagePtr img = image(2, 2);
    IMG broken{2, 2, nullptr};
    for (const Case &c : cases) EXPECT_IMG_ERROR(c.call(img.get(), &broken)) << c.name;
}

}  // namespace
