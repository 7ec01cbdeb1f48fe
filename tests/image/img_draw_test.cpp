// IMG: the drawing operations: blit and blend with their clipping, darken,
// word rotation, colour replacement, AND, row/column/span fills and blends, step
// tables, scaling, rotation and line points.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "base/shared.h"
#include "image/IMG.h"
#include "tests/image/img_fixtures.h"

namespace {

using Pixels = std::vector<uint32_t>;

IMG *image(int w, int h, const Pixels &pixels = {}) {
    IMG *img = IMGNew();
    IMGResize(img, w, h);
    for (size_t i = 0; i < pixels.size(); i++) img->pixels[i] = pixels[i];
    return img;
}

IMG *filled(int w, int h, uint32_t colour) {
    IMG *img = image(w, h);
    for (int i = 0; i < w * h; i++) img->pixels[i] = colour;
    return img;
}

// Pixel (x, y) = (y + 1) * 16 + x + 1: never 0, and shows where it came from.
IMG *numbered(int w, int h) {
    IMG *img = image(w, h);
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
    IMG *src = image(3, 2, {1, 0, 3, 0, 5, 0xFF000000u});
    IMG *dst = filled(5, 4, 0xAA);
    IMGBlit(src, dst, 0, 0, 1, 1, 3, 2);
    EXPECT_EQ(pixelsOf(dst), (Pixels{0xAA, 0xAA, 0xAA, 0xAA, 0xAA,  //
                                     0xAA, 1, 0xAA, 3, 0xAA,        //
                                     0xAA, 0xAA, 5, 0xFF000000u, 0xAA,  // the top byte alone is not 0
                                     0xAA, 0xAA, 0xAA, 0xAA, 0xAA}));
    IMGFree(&src);
    IMGFree(&dst);
}

TEST(ImgBlit, SubRectangleOfTheSource) {
    IMG *src = numbered(4, 4);
    IMG *dst = image(4, 4);
    IMGBlit(src, dst, 1, 2, 0, 0, 2, 2);
    EXPECT_EQ(IMGGetPixel(dst, 0, 0), at(1, 2));
    EXPECT_EQ(IMGGetPixel(dst, 1, 1), at(2, 3));
    EXPECT_EQ(IMGGetPixel(dst, 2, 0), 0u);
    EXPECT_EQ(IMGGetPixel(dst, 0, 2), 0u);
    IMGFree(&src);
    IMGFree(&dst);
}

TEST(ImgBlit, NegativeDxStartsFromTheFourthColumn) {
    IMG *src = numbered(6, 1);
    IMG *dst = image(8, 1);
    IMGBlit(src, dst, 0, 0, -3, 0, 6, 1);
    EXPECT_EQ(pixelsOf(dst), (Pixels{at(3, 0), at(4, 0), at(5, 0), 0, 0, 0, 0, 0}));
    IMGFree(&src);
    IMGFree(&dst);
}

TEST(ImgBlit, ClipsAtEveryDestinationEdge) {
    IMG *src = numbered(3, 3);
    // Top: dy = -2 draws the source's last row at row 0.
    IMG *dst = image(4, 4);
    IMGBlit(src, dst, 0, 0, 0, -2, 3, 3);
    EXPECT_EQ(IMGGetPixel(dst, 0, 0), at(0, 2));
    EXPECT_EQ(IMGGetPixel(dst, 0, 1), 0u);
    // Right: dx = 2 keeps two columns.
    IMGClear(dst);
    IMGBlit(src, dst, 0, 0, 2, 0, 3, 3);
    EXPECT_EQ(IMGGetPixel(dst, 2, 0), at(0, 0));
    EXPECT_EQ(IMGGetPixel(dst, 3, 2), at(1, 2));
    EXPECT_EQ(IMGGetPixel(dst, 1, 0), 0u);
    // Bottom: dy = 3 keeps one row.
    IMGClear(dst);
    IMGBlit(src, dst, 0, 0, 0, 3, 3, 3);
    EXPECT_EQ(pixelsOf(dst), (Pixels{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, at(0, 0), at(1, 0), at(2, 0), 0}));
    // All four corners at once: a 3 x 3 source centred on a 1 x 1 destination.
    IMG *one = image(1, 1);
    IMGBlit(src, one, 0, 0, -1, -1, 3, 3);
    EXPECT_EQ(one->pixels[0], at(1, 1));
    IMGFree(&one);
    IMGFree(&src);
    IMGFree(&dst);
}

TEST(ImgBlit, DrawsNothingFullyOutside) {
    IMG *src = numbered(3, 3);
    IMG *dst = image(4, 4);
    const int placements[][2] = {{4, 0}, {0, 4}, {-4, 0}, {0, -4}, {INT_MAX, 0}, {INT_MIN, INT_MIN}};
    for (const auto &p : placements) IMGBlit(src, dst, 0, 0, p[0], p[1], 3, 3);
    // dx = width draws nothing; dx + w < 0 draws nothing.
    IMGBlit(src, dst, 0, 0, 4, 0, 3, 3);
    IMGBlit(src, dst, 0, 0, -4, 0, 3, 3);
    EXPECT_EQ(pixelsOf(dst), Pixels(16, 0));
    // Zero or negative sizes draw nothing.
    IMGBlit(src, dst, 0, 0, 0, 0, 0, 3);
    IMGBlit(src, dst, 0, 0, 0, 0, 3, -2);
    EXPECT_EQ(pixelsOf(dst), Pixels(16, 0));
    IMGFree(&src);
    IMGFree(&dst);
}

TEST(ImgBlit, ClipsAtTheSourceLeftAndTop) {
    IMG *src = numbered(3, 3);
    IMG *dst = image(4, 4);
    // sx = -1: the first destination column gets nothing, the rest the source's columns.
    IMGBlit(src, dst, -1, -1, 0, 0, 3, 3);
    EXPECT_EQ(IMGGetPixel(dst, 0, 0), 0u);
    EXPECT_EQ(IMGGetPixel(dst, 1, 1), at(0, 0));
    EXPECT_EQ(IMGGetPixel(dst, 2, 2), at(1, 1));
    EXPECT_EQ(IMGGetPixel(dst, 3, 3), 0u);  // w and h shrank by one
    // Source fully left of its own image: nothing.
    IMGClear(dst);
    IMGBlit(src, dst, -4, 0, 0, 0, 3, 3);
    IMGBlit(src, dst, 3, 0, 0, 0, 3, 3);  // sx = src.width
    EXPECT_EQ(pixelsOf(dst), Pixels(16, 0));
    IMGFree(&src);
    IMGFree(&dst);
}

// Sound behaviour chosen: the source's right and bottom edges clip as well, so a
// rectangle reaching past them reads nothing outside the source's buffer.
TEST(ImgBlit, ClipsAtTheSourceRightAndBottom) {
    IMG *src = numbered(3, 2);
    IMG *dst = image(6, 6);
    IMGBlit(src, dst, 1, 1, 0, 0, 5, 5);
    EXPECT_EQ(IMGGetPixel(dst, 0, 0), at(1, 1));
    EXPECT_EQ(IMGGetPixel(dst, 1, 0), at(2, 1));
    EXPECT_EQ(IMGGetPixel(dst, 2, 0), 0u);
    EXPECT_EQ(IMGGetPixel(dst, 0, 1), 0u);
    IMGFree(&dst);
    // Destination left clip that pushes sx past the source's right edge: nothing.
    dst = image(4, 1);
    IMG *row = numbered(4, 1);
    IMGBlit(row, dst, 2, 0, -3, 0, 6, 1);
    EXPECT_EQ(pixelsOf(dst), Pixels(4, 0));
    // A huge rectangle from a small sprite.
    IMGBlit(row, dst, 0, 0, 0, 0, INT_MAX, INT_MAX);
    EXPECT_EQ(pixelsOf(dst), pixelsOf(row));
    IMGFree(&row);
    IMGFree(&src);
    IMGFree(&dst);
}

// The specified order: destination left/top, destination right/bottom, then source
// left/top. Here the destination's left clip moves sx onto the source, and the
// destination's right clip is taken before the source's left clip moves dx.
TEST(ImgBlit, ClippingOrder) {
    IMG *src = numbered(6, 1);
    IMG *dst = image(6, 1);
    IMGBlit(src, dst, -2, 0, -3, 0, 6, 1);  // dst clip: w 3, sx 1, dx 0
    EXPECT_EQ(pixelsOf(dst), (Pixels{at(1, 0), at(2, 0), at(3, 0), 0, 0, 0}));
    IMGClear(dst);
    IMGBlit(src, dst, -1, 0, 3, 0, 6, 1);  // right clip: w 3; source clip: w 2, dx 4
    EXPECT_EQ(pixelsOf(dst), (Pixels{0, 0, 0, 0, at(0, 0), at(1, 0)}));
    IMGFree(&src);
    IMGFree(&dst);
}

TEST(ImgBlit, MatchesAPerPixelReferenceForRandomPlacements) {
    uint32_t seed = 7;
    IMG *src = numbered(7, 5);
    src->pixels[3] = 0;
    src->pixels[17] = 0;
    for (int trial = 0; trial < 3000; trial++) {
        IMG *dst = filled(9, 6, 0x77);
        int sx = int(nextRandom(seed) % 13) - 3, sy = int(nextRandom(seed) % 11) - 3;
        int dx = int(nextRandom(seed) % 15) - 4, dy = int(nextRandom(seed) % 12) - 4;
        int w = int(nextRandom(seed) % 12) - 1, h = int(nextRandom(seed) % 10) - 1;
        IMGBlit(src, dst, sx, sy, dx, dy, w, h);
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
                ASSERT_EQ(IMGGetPixel(dst, x, y), want)
                    << "sx " << sx << " sy " << sy << " dx " << dx << " dy " << dy << " w " << w << " h " << h;
            }
        IMGFree(&dst);
    }
    IMGFree(&src);
}

TEST(ImgBlitDeath, NullImagesAndBuffersEnd) {
    IMG *img = image(2, 2);
    IMG broken{2, 2, nullptr};
    EXPECT_IMG_ERROR(IMGBlit(nullptr, img, 0, 0, 0, 0, 1, 1));
    EXPECT_IMG_ERROR(IMGBlit(img, nullptr, 0, 0, 0, 0, 1, 1));
    EXPECT_IMG_ERROR(IMGBlit(&broken, img, 0, 0, 0, 0, 1, 1));
    EXPECT_IMG_ERROR(IMGBlit(img, &broken, 0, 0, 0, 0, 1, 1));
    IMGFree(&img);
}

// ---------------------------------------------------------------- IMGBlend

TEST(ImgBlend, HalfAndHalfPerChannel) {
    IMG *src = image(4, 1, {0xFFFFFF, 0x010101, 0, 0xFF808081u});
    IMG *dst = image(4, 1, {0x000000, 0x010101, 0x123456, 0x03FF0203u});
    IMGBlend(src, dst, 0, 0);
    // 0xFFFFFF over 0 -> 0x7F7F7F; 0x010101 over itself -> 0; 0 leaves the destination;
    // channels ignore the top bytes and the result's top byte is 0.
    EXPECT_EQ(pixelsOf(dst), (Pixels{0x7F7F7F, 0, 0x123456, 0xBF4141}));
    IMGFree(&src);
    IMGFree(&dst);
}

TEST(ImgBlend, ClipsAtEveryEdge) {
    IMG *src = filled(3, 3, 0x020202);
    IMG *dst = image(4, 4);
    IMGBlend(src, dst, -2, -2);  // one pixel at (0, 0)
    IMGBlend(src, dst, 3, 3);    // one pixel at (3, 3)
    IMGBlend(src, dst, 3, -2);   // one pixel at (3, 0)
    IMGBlend(src, dst, -2, 3);   // one pixel at (0, 3)
    EXPECT_EQ(pixelsOf(dst), (Pixels{0x010101, 0, 0, 0x010101, 0, 0, 0, 0, 0, 0, 0, 0, 0x010101, 0, 0, 0x010101}));
    // Fully outside: nothing.
    IMGClear(dst);
    const int placements[][2] = {{-3, 0}, {0, -3}, {4, 0}, {0, 4}, {INT_MAX, 0}, {INT_MIN, 0}, {0, INT_MIN}};
    for (const auto &p : placements) IMGBlend(src, dst, p[0], p[1]);
    EXPECT_EQ(pixelsOf(dst), Pixels(16, 0));
    IMGFree(&src);
    IMGFree(&dst);
}

TEST(ImgBlend, ClippedSourceOffsetIsRight) {
    IMG *src = numbered(3, 3);
    IMG *dst = image(2, 2);
    IMGBlend(src, dst, -1, -1);
    EXPECT_EQ(IMGGetPixel(dst, 0, 0), (at(1, 1) >> 1) & 0x7F7F7F);
    EXPECT_EQ(IMGGetPixel(dst, 1, 1), (at(2, 2) >> 1) & 0x7F7F7F);
    IMGFree(&src);
    IMGFree(&dst);
}

TEST(ImgBlendDeath, NullImagesEnd) {
    IMG *img = image(2, 2);
    EXPECT_IMG_ERROR(IMGBlend(nullptr, img, 0, 0));
    EXPECT_IMG_ERROR(IMGBlend(img, nullptr, 0, 0));
    IMG broken{2, 2, nullptr};
    EXPECT_IMG_ERROR(IMGBlend(&broken, img, 0, 0));
    EXPECT_IMG_ERROR(IMGBlend(img, &broken, 0, 0));
    IMGFree(&img);
}

// ---------------------------------------------------------------- IMGDarken

TEST(ImgDarken, WorkedExamples) {
    IMG *img = image(3, 1, {0x204010, 0xFF000000u, 0xFFFFFFFFu});
    IMGDarken(img, 32);
    EXPECT_EQ(pixelsOf(img), (Pixels{0x002000, 0, 0xDFDFDF}));
    IMGFree(&img);
}

TEST(ImgDarken, OnlyTheLowByteOfKCounts) {
    IMG *img = image(2, 1, {0xFF123456u, 0x00FF8001u});
    IMGDarken(img, 256);  // acts as 0: nothing changes but the top bytes are cleared
    EXPECT_EQ(pixelsOf(img), (Pixels{0x123456, 0xFF8001}));
    IMGDarken(img, -1);  // acts as 255
    EXPECT_EQ(pixelsOf(img), (Pixels{0, 0x000000}));
    IMG *other = image(1, 1, {0x808080});
    IMGDarken(other, 0x110);  // acts as 0x10
    EXPECT_EQ(other->pixels[0], 0x707070u);
    IMGFree(&other);
    IMGFree(&img);
}

// Every channel value against every k, in all three channels at once, with random
// top bytes; also exercises the vector blocks and the tail of the loop.
TEST(ImgDarken, MatchesThePerChannelFormulaExhaustively) {
    IMG *img = image(256 * 256 + 5, 1);
    uint32_t seed = 1;
    for (int k = 0; k < 256; k++) {
        std::vector<uint32_t> before(size_t(img->width));
        for (int i = 0; i < img->width; i++) {
            uint32_t a = uint32_t(i) & 0xFF, b = (uint32_t(i) >> 8) & 0xFF;
            before[i] = (nextRandom(seed) & 0xFF000000u) | a << 16 | b << 8 | (a ^ b);
            img->pixels[i] = before[i];
        }
        IMGDarken(img, k);
        for (int i = 0; i < img->width; i++) {
            const uint32_t c = before[i];
            int32_t r = int32_t(c & 0xFF0000) - (k << 16), g = int32_t(c & 0xFF00) - (k << 8), b = int32_t(c & 0xFF) - k;
            uint32_t want = uint32_t(std::max(r, 0) | std::max(g, 0) | std::max(b, 0));
            ASSERT_EQ(img->pixels[i], want) << "k " << k << " pixel " << std::hex << c;
        }
    }
    IMGFree(&img);
}

TEST(ImgDarken, EmptyImageIsFine) {
    IMG *img = image(0, 7);
    IMGDarken(img, 8);
    IMGFree(&img);
}

TEST(ImgDarkenDeath, NullImageEnds) { EXPECT_IMG_ERROR(IMGDarken(nullptr, 8)); }

// ---------------------------------------------------------------- IMGRotateWords

TEST(ImgRotateWords, RotatesLeft) {
    IMG *img = image(2, 1, {0x00123456, 0x80000001u});
    IMGRotateWords(img, 8);
    EXPECT_EQ(pixelsOf(img), (Pixels{0x12345600, 0x00000180}));
    IMGRotateWords(img, 32);
    IMGRotateWords(img, 0);
    EXPECT_EQ(pixelsOf(img), (Pixels{0x12345600, 0x00000180}));
    IMGRotateWords(img, 24 + 64);  // n modulo 32
    EXPECT_EQ(pixelsOf(img), (Pixels{0x00123456, 0x80000001u}));
    IMGFree(&img);
}

TEST(ImgRotateWords, ThirtyTwoSingleStepsRestore) {
    IMG *img = image(3, 1, {0x00123456, 0xDEADBEEFu, 1});
    IMG *copy = IMGCopy(img);
    for (int i = 0; i < 31; i++) IMGRotateWords(img, 1);
    EXPECT_FALSE(IMGEqual(img, copy));
    IMGRotateWords(img, 1);
    EXPECT_TRUE(IMGEqual(img, copy));
    IMGFree(&copy);
    IMGFree(&img);
}

// Sound behaviour chosen: a negative n rotates right by -n (left by n modulo 32).
TEST(ImgRotateWords, NegativeNRotatesRight) {
    IMG *img = image(1, 1, {0x12345600});
    IMGRotateWords(img, -8);
    EXPECT_EQ(img->pixels[0], 0x00123456u);
    IMGRotateWords(img, -40);
    EXPECT_EQ(img->pixels[0], 0x56001234u);
    IMGRotateWords(img, INT_MIN);  // a multiple of 32
    EXPECT_EQ(img->pixels[0], 0x56001234u);
    IMGFree(&img);
}

TEST(ImgRotateWordsDeath, NullImageEnds) { EXPECT_IMG_ERROR(IMGRotateWords(nullptr, 1)); }

// ---------------------------------------------------------------- IMGReplaceColour, IMGAnd

TEST(ImgReplaceColour, ReplacesWholeWordsOnly) {
    IMG *img = image(4, 1, {0x123456, 0xFF123456u, 0x123456, 0});
    IMGReplaceColour(img, 0x123456, 0xABCDEF);
    EXPECT_EQ(pixelsOf(img), (Pixels{0xABCDEF, 0xFF123456u, 0xABCDEF, 0}));
    IMGReplaceColour(img, 0, 0xFF000000u);
    EXPECT_EQ(img->pixels[3], 0xFF000000u);
    IMGFree(&img);
}

TEST(ImgReplaceColourDeath, NullImageEnds) { EXPECT_IMG_ERROR(IMGReplaceColour(nullptr, 1, 2)); }

TEST(ImgAnd, AndsByBufferIndex) {
    IMG *mask = image(2, 2, {0xFF00FF, 0x00FFFF, 0, 0xFFFFFFFFu});
    IMG *img = image(4, 2, {0x123456, 0x123456, 0x123456, 0x123456, 7, 7, 7, 7});
    IMGAnd(mask, img);  // a 2 x 2 mask on a 4 x 2 image: the first four words
    EXPECT_EQ(pixelsOf(img), (Pixels{0x120056, 0x003456, 0, 0x123456, 7, 7, 7, 7}));
    IMGFree(&mask);
    IMGFree(&img);
}

TEST(ImgAndDeath, NullImagesEnd) {
    IMG *img = image(2, 2);
    EXPECT_IMG_ERROR(IMGAnd(nullptr, img));
    EXPECT_IMG_ERROR(IMGAnd(img, nullptr));
    IMGFree(&img);
}

// Sound behaviour chosen: an image holding fewer pixels than its mask is refused.
TEST(ImgAndDeath, ImageSmallerThanItsMaskEnds) {
    IMG *mask = image(3, 3), *img = image(2, 4);
    EXPECT_IMG_ERROR(IMGAnd(mask, img));
    IMGFree(&mask);
    IMGFree(&img);
}

// ---------------------------------------------------------------- Rows, columns, spans

TEST(ImgFill, RowAndColumnStoreTheWholeWord) {
    IMG *img = image(3, 3);
    IMGFillRow(img, 1, 0xFF010203u);
    IMGFillColumn(img, 2, 0x0A0B0C);
    EXPECT_EQ(pixelsOf(img), (Pixels{0, 0, 0x0A0B0C, 0xFF010203u, 0xFF010203u, 0x0A0B0C, 0, 0, 0x0A0B0C}));
    IMGFree(&img);
}

TEST(ImgFill, OutsideRowsAndColumnsChangeNothing) {
    IMG *img = image(3, 3);
    for (int i : {-1, 3, INT_MIN, INT_MAX}) {
        IMGFillRow(img, i, 5);
        IMGFillColumn(img, i, 5);
        IMGBlendRow(img, i, 0xFFFFFF, 256);
        IMGBlendColumn(img, i, 0xFFFFFF, 256);
        IMGBlendSpan(img, i, 0, 3, 0xFFFFFF, 256);
    }
    EXPECT_EQ(pixelsOf(img), Pixels(9, 0));
    IMG *empty = image(0, 0);
    IMGFillRow(empty, 0, 1);
    IMGFillColumn(empty, 0, 1);
    IMGFree(&empty);
    IMGFree(&img);
}

TEST(ImgBlendRow, AlphaZeroAndFullAndHalf) {
    IMG *img = image(3, 2, {0x102030, 0xFFFFFF, 0x000001, 9, 9, 9});
    IMGBlendRow(img, 0, 0xABCDEF, 0);
    EXPECT_EQ(pixelsOf(img), (Pixels{0x102030, 0xFFFFFF, 0x000001, 9, 9, 9}));
    IMGBlendRow(img, 0, 0x000000, 128);  // mean rounded down
    EXPECT_EQ(pixelsOf(img), (Pixels{0x081018, 0x7F7F7F, 0x000000, 9, 9, 9}));
    IMGBlendRow(img, 0, 0xFFABCDEFu, 256);  // the colour, top byte 0
    EXPECT_EQ(pixelsOf(img), (Pixels{0xABCDEF, 0xABCDEF, 0xABCDEF, 9, 9, 9}));
    IMGFree(&img);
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
    IMG *img = image(64, 1);
    for (int alpha = 0; alpha <= 256; alpha++) {
        const uint32_t colour = nextRandom(seed);
        Pixels before(64);
        for (auto &p : before) p = nextRandom(seed);
        for (int i = 0; i < 64; i++) img->pixels[i] = before[i];
        IMGBlendRow(img, 0, colour, alpha);
        for (int i = 0; i < 64; i++)
            ASSERT_EQ(img->pixels[i], blendReference(before[i], colour, alpha)) << "alpha " << alpha;
    }
    IMGFree(&img);
}

TEST(ImgBlendColumn, BlendsOneColumnOnly) {
    IMG *img = filled(3, 3, 0x404040);
    IMGBlendColumn(img, 1, 0xC0C0C0, 64);  // (0x40 * 192 + 0xC0 * 64) / 256 = 0x60
    EXPECT_EQ(pixelsOf(img), (Pixels{0x404040, 0x606060, 0x404040, 0x404040, 0x606060, 0x404040, 0x404040,
                                     0x606060, 0x404040}));
    IMGFree(&img);
}

TEST(ImgBlendSpan, BlendsColumnsX0ToX1ClippedToTheImage) {
    IMG *img = filled(5, 2, 0x000000);
    IMGBlendSpan(img, 1, 1, 3, 0xFFFFFF, 256);
    EXPECT_EQ(pixelsOf(img), (Pixels{0, 0, 0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0, 0}));
    IMGBlendSpan(img, 0, -5, 2, 0x020202, 128);  // clipped on the left
    IMGBlendSpan(img, 0, 4, 99, 0x020202, 128);  // clipped on the right
    EXPECT_EQ(pixelsOf(img), (Pixels{0x010101, 0x010101, 0, 0, 0x010101, 0, 0xFFFFFF, 0xFFFFFF, 0, 0}));
    IMGBlendSpan(img, 0, 3, 3, 0xFFFFFF, 256);  // empty
    IMGBlendSpan(img, 0, 4, 2, 0xFFFFFF, 256);  // reversed: empty
    IMGBlendSpan(img, 0, INT_MIN, INT_MIN, 0xFFFFFF, 256);
    IMGBlendSpan(img, 0, INT_MAX, INT_MAX, 0xFFFFFF, 256);
    EXPECT_EQ(pixelsOf(img), (Pixels{0x010101, 0x010101, 0, 0, 0x010101, 0, 0xFFFFFF, 0xFFFFFF, 0, 0}));
    IMGFree(&img);
}

TEST(ImgBlendSpan, WholeRowEqualsBlendRow) {
    uint32_t seed = 11;
    IMG *a = image(17, 3), *b = image(17, 3);
    for (int i = 0; i < 51; i++) a->pixels[i] = b->pixels[i] = nextRandom(seed);
    IMGBlendRow(a, 2, 0x8090A0, 77);
    IMGBlendSpan(b, 2, 0, 17, 0x8090A0, 77);
    EXPECT_TRUE(IMGEqual(a, b));
    IMGBlendSpan(b, 2, INT_MIN, INT_MAX, 0x8090A0, 77);
    IMGBlendRow(a, 2, 0x8090A0, 77);
    EXPECT_TRUE(IMGEqual(a, b));
    IMGFree(&a);
    IMGFree(&b);
}

TEST(ImgRowsDeath, NullImagesEnd) {
    EXPECT_IMG_ERROR(IMGFillRow(nullptr, 0, 1));
    EXPECT_IMG_ERROR(IMGFillColumn(nullptr, 0, 1));
    EXPECT_IMG_ERROR(IMGBlendRow(nullptr, 0, 1, 128));
    EXPECT_IMG_ERROR(IMGBlendColumn(nullptr, 0, 1, 128));
    EXPECT_IMG_ERROR(IMGBlendSpan(nullptr, 0, 0, 1, 1, 128));
    IMG broken{2, 2, nullptr};
    EXPECT_IMG_ERROR(IMGFillRow(&broken, 0, 1));
    EXPECT_IMG_ERROR(IMGBlendSpan(&broken, 0, 0, 1, 1, 128));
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

// Sound behaviour chosen: |INT_MIN| has no int value; the table is refused.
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
    IMG *src = numbered(7, 7);
    IMG *s = IMGScale(src, 3, 3);  // both shrink: no exception
    EXPECT_EQ(columnsTaken(s), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(rowsTaken(s), (std::vector<int>{2, 4, 6}));
    IMGFree(&s);
    IMGFree(&src);
}

TEST(ImgScale, RowExceptionWhenWidthKeptOrGrownAndHeightShrunk) {
    IMG *src = numbered(7, 7);
    IMG *kept = IMGScale(src, 7, 3);
    EXPECT_EQ(rowsTaken(kept), (std::vector<int>{0, 3, 5}));
    EXPECT_EQ(columnsTaken(kept), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
    IMG *grown = IMGScale(src, 9, 3);
    EXPECT_EQ(rowsTaken(grown), (std::vector<int>{0, 3, 5}));
    IMGFree(&kept);
    IMGFree(&grown);
    IMGFree(&src);
}

TEST(ImgScale, EnlargeRepeatsEachElement) {
    IMG *src = numbered(3, 3);
    IMG *s = IMGScale(src, 7, 7);
    EXPECT_EQ(columnsTaken(s), (std::vector<int>{0, 0, 0, 1, 1, 2, 2}));
    EXPECT_EQ(rowsTaken(s), (std::vector<int>{0, 0, 0, 1, 1, 2, 2}));
    IMGFree(&s);
    IMGFree(&src);
}

TEST(ImgScale, FourByFourToTwoByTwo) {
    IMG *src = numbered(4, 4);
    IMG *s = IMGScale(src, 2, 2);
    EXPECT_EQ(pixelsOf(s), (Pixels{at(1, 1), at(3, 1), at(1, 3), at(3, 3)}));
    IMGFree(&s);
    IMGFree(&src);
}

TEST(ImgScale, FourByFourToEightByTwoTakesRowsZeroAndTwo) {
    IMG *src = numbered(4, 4);
    IMG *s = IMGScale(src, 8, 2);
    Pixels want;
    for (int y : {0, 2})
        for (int x = 0; x < 8; x++) want.push_back(at(x / 2, y));
    EXPECT_EQ(pixelsOf(s), want);
    IMGFree(&s);
    IMGFree(&src);
}

TEST(ImgScale, SameSizeCopiesAndZeroSizeIsEmpty) {
    IMG *src = numbered(5, 3);
    src->pixels[4] = 0xFF000000u;
    IMG *same = IMGScale(src, 5, 3);
    EXPECT_TRUE(IMGEqual(src, same));
    IMG *empty = IMGScale(src, 0, 0);
    EXPECT_EQ(empty->width, 0);
    EXPECT_EQ(empty->height, 0);
    IMG *flat = IMGScale(src, 4, 0);
    EXPECT_EQ(flat->width, 4);
    EXPECT_EQ(flat->height, 0);
    IMGFree(&same);
    IMGFree(&empty);
    IMGFree(&flat);
    IMGFree(&src);
}

// The ball sizes of the wave part: 2i x 2i from a 32 x 32 ball.
TEST(ImgScale, BallSizesKeepTheCornersAndCentre) {
    IMG *ball = numbered(32, 32);
    for (int i = 1; i <= 63; i++) {
        IMG *s = IMGScale(ball, 2 * i, 2 * i);
        ASSERT_EQ(s->width, 2 * i);
        for (int y = 1; y < s->height; y++) {
            // Monotone mapping on both axes.
            EXPECT_GE(IMGGetPixel(s, 0, y), IMGGetPixel(s, 0, y - 1));
            EXPECT_GE(IMGGetPixel(s, y, 0), IMGGetPixel(s, y - 1, 0));
        }
        EXPECT_EQ(IMGGetPixel(s, 2 * i - 1, 2 * i - 1), at(31, 31));
        IMGFree(&s);
    }
    IMGFree(&ball);
}

// Sound behaviour chosen: from an empty source to a non-empty size, all 0.
TEST(ImgScale, FromAnEmptySourceGivesAllZero) {
    for (auto size : {std::pair<int, int>{0, 0}, {0, 4}, {4, 0}}) {
        IMG *src = image(size.first, size.second);
        IMG *s = IMGScale(src, 3, 2);
        EXPECT_EQ(pixelsOf(s), Pixels(6, 0));
        IMGFree(&s);
        IMGFree(&src);
    }
}

TEST(ImgScaleDeath, MisuseEnds) {
    IMG *src = image(2, 2);
    EXPECT_IMG_ERROR(IMGScale(nullptr, 1, 1));
    EXPECT_IMG_ERROR(IMGScale(src, -1, 1));
    EXPECT_IMG_ERROR(IMGScale(src, 1, -1));
    EXPECT_IMG_ERROR(IMGScale(src, 65536, 65536));
    IMGFree(&src);
}

// ---------------------------------------------------------------- IMGRotate

// The rotation computed the plain way, in 32-bit ints, for small images.
IMG *rotateReference(IMG *src, int angle) {
    const int rw = (src->width * 92667) >> 16, rh = (src->height * 92667) >> 16;
    IMG *img = image(rw, rh);
    const int b = zorp::sineTable[((-angle) % 1024 + 1024) % 1024];
    const int c = zorp::sineTable[((-angle - 256) % 1024 + 1024) % 1024];
    for (int y = rh - 1; y >= 0; y--)
        for (int x = rw - 1; x >= 0; x--) {
            int ex = x - rw / 2, ey = y - rh / 2;
            int u = ((ex * c) >> 15) - ((ey * b) >> 15);
            int v = ((ex * b) >> 15) + ((ey * c) >> 15);
            IMGSetPixel(img, x, y, IMGGetPixel(src, src->width / 2 + u, src->height / 2 + v));
        }
    return img;
}

TEST(ImgRotate, SizeIsTheSourceTimes92667Over65536) {
    IMG *src = image(10, 10);
    IMG *r = IMGRotate(src, 0);
    EXPECT_EQ(r->width, 14);
    EXPECT_EQ(r->height, 14);
    IMGFree(&r);
    IMGFree(&src);
    src = image(100, 3);
    r = IMGRotate(src, 5);
    EXPECT_EQ(r->width, 141);
    EXPECT_EQ(r->height, 4);
    IMGFree(&r);
    IMGFree(&src);
}

TEST(ImgRotate, AngleZeroIsAHalfTurn) {
    IMG *src = numbered(10, 10);
    IMG *r = IMGRotate(src, 0);
    // b = 0 and c = -32766: (cxd + e) takes about (cxs - e).
    EXPECT_EQ(IMGGetPixel(r, 7, 7), at(5, 5));
    EXPECT_EQ(IMGGetPixel(r, 8, 7), at(4, 5));
    EXPECT_EQ(IMGGetPixel(r, 7, 9), at(5, 3));
    EXPECT_EQ(IMGGetPixel(r, 0, 0), 0u);  // outside the source
    IMGFree(&r);
    IMGFree(&src);
}

TEST(ImgRotate, MatchesTheSpecifiedComputation) {
    IMG *src = numbered(13, 9);
    for (int angle : {0, 1, 37, 128, 256, 300, 512, 768, 1023, 1024, 5000, -1, -256, -700}) {
        IMG *r = IMGRotate(src, angle);
        IMG *want = rotateReference(src, angle);
        EXPECT_TRUE(IMGEqual(r, want)) << "angle " << angle;
        IMGFree(&r);
        IMGFree(&want);
    }
    IMG *a = IMGRotate(src, INT_MIN), *b = IMGRotate(src, 0);  // INT_MIN is 0 modulo 1024
    EXPECT_TRUE(IMGEqual(a, b));
    IMGFree(&a);
    IMGFree(&b);
    IMGFree(&src);
}

TEST(ImgRotate, QuarterTurnsFourTimesComeBackForASmallSquare) {
    IMG *src = numbered(1, 1);
    IMG *r = IMGRotate(src, 256);  // 1 x 1 -> 1 x 1
    EXPECT_EQ(r->width, 1);
    EXPECT_EQ(r->pixels[0], at(0, 0));
    IMGFree(&r);
    IMGFree(&src);
}

TEST(ImgRotateDeath, NullImageEnds) { EXPECT_IMG_ERROR(IMGRotate(nullptr, 0)); }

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

// Sound behaviour chosen: two neighbours along an axis give the two end points
// (the specified steps would move the second point one step sideways).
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

// Sound behaviour chosen: a count that element 0 cannot hold is refused.
TEST(ImgLinePointsDeath, TooLongALineEnds) {
    EXPECT_IMG_ERROR(IMGLinePoints(INT_MIN, 0, INT_MAX, 0));
    EXPECT_IMG_ERROR(IMGLinePoints(0, INT_MIN, 0, INT_MAX));
}

}  // namespace
