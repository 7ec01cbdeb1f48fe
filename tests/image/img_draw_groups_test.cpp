// IMG: the sprite copy and the blend work on groups of four words. These cases pin
// them to the word-by-word result: every row length around a group (with the ends
// clipped at every edge), and an image drawn onto itself, where the words are read
// and written one at a time from the top left.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "image/IMG.h"

namespace {

using Pixels = std::vector<uint32_t>;

uint32_t nextRandom(uint32_t &state) {
    state = state * 1664525u + 1013904223u;
    return state;
}

// Colours with about one word in four transparent (0).
IMG *speckled(int w, int h, uint32_t &seed) {
    IMG *img = IMGNew();
    IMGResize(img, w, h);
    for (int i = 0; i < w * h; i++) {
        const uint32_t r = nextRandom(seed);
        img->pixels[i] = (r >> 30) == 0 ? 0 : (r >> 8) | ((r & 0xFF) << 24);  // top bytes set too
    }
    return img;
}

Pixels pixelsOf(const IMG *img) { return Pixels(img->pixels, img->pixels + size_t(img->width) * img->height); }

uint32_t average(uint32_t p, uint32_t q) { return ((p >> 1) & 0x7F7F7F) + ((q >> 1) & 0x7F7F7F); }

// The whole of src at (x, y) of dst, word by word, blended or copied where src is not 0.
void modelDraw(const IMG *src, Pixels &dst, int dstWidth, int x, int y, bool blend) {
    const int dstHeight = int(dst.size()) / dstWidth;
    for (int row = 0; row < src->height; row++)
        for (int column = 0; column < src->width; column++) {
            const int tx = x + column, ty = y + row;
            const uint32_t p = src->pixels[row * src->width + column];
            if (tx < 0 || ty < 0 || tx >= dstWidth || ty >= dstHeight || p == 0) continue;
            uint32_t &q = dst[size_t(ty) * dstWidth + tx];
            q = blend ? average(p, q) : p;
        }
}

TEST(ImgDrawGroups, EveryRowLengthAndEveryClipMatchesTheWordByWordResult) {
    uint32_t seed = 11;
    for (int width = 1; width <= 13; width++) {
        for (int trial = 0; trial < 60; trial++) {
            IMG *src = speckled(width, 1 + int(nextRandom(seed) % 5), seed);
            IMG *dst = speckled(17, 9, seed);
            const int x = int(nextRandom(seed) % 33) - 14, y = int(nextRandom(seed) % 17) - 6;
            for (const bool blend : {false, true}) {
                Pixels expected = pixelsOf(dst);
                modelDraw(src, expected, dst->width, x, y, blend);
                if (blend) {
                    IMGBlend(src, dst, x, y);
                } else {
                    IMGBlit(src, dst, 0, 0, x, y, src->width, src->height);
                }
                ASSERT_EQ(pixelsOf(dst), expected) << (blend ? "blend" : "blit") << " of " << width << " x "
                                                   << src->height << " at (" << x << ", " << y << ")";
            }
            IMGFree(&src);
            IMGFree(&dst);
        }
    }
}

TEST(ImgDrawGroups, AnImageDrawnOntoItselfGoesWordByWordFromTheTopLeft) {
    // Offsets of the copy: right, left, down, up, and diagonals of various lengths.
    const int offsets[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {3, 0}, {5, 1}, {-4, 2}, {2, -1}, {7, 0}};
    for (const auto &offset : offsets) {
        for (const bool blend : {false, true}) {
            uint32_t seed = 5;
            IMG *img = speckled(12, 6, seed);
            Pixels expected = pixelsOf(img);
            // Word by word, reading what the earlier words of the same drawing wrote.
            for (int row = 0; row < 6; row++)
                for (int column = 0; column < 12; column++) {
                    const int tx = column + offset[0], ty = row + offset[1];
                    const uint32_t p = expected[size_t(row) * 12 + column];
                    if (tx < 0 || ty < 0 || tx >= 12 || ty >= 6 || p == 0) continue;
                    uint32_t &q = expected[size_t(ty) * 12 + tx];
                    q = blend ? average(p, q) : p;
                }
            if (blend) {
                IMGBlend(img, img, offset[0], offset[1]);
            } else {
                IMGBlit(img, img, 0, 0, offset[0], offset[1], 12, 6);
            }
            EXPECT_EQ(pixelsOf(img), expected)
                << (blend ? "blend" : "blit") << " onto itself at (" << offset[0] << ", " << offset[1] << ")";
            IMGFree(&img);
        }
    }
}

}  // namespace
