// Benchmarks of the image module's per-frame work on the 320 x 240 screen, with a
// plain memset and memcpy of a screen's pixel buffer as the floor to compare with.
// BM_FloorMemset and BM_FloorMemcpy are meant to be reused by the other benchmarks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "image/IMG.h"

namespace {

constexpr int screenWidth = 320, screenHeight = 240;
constexpr size_t screenWords = size_t(screenWidth) * screenHeight;

IMG *newImage(int w, int h) {
    IMG *img = IMGNew();
    IMGResize(img, w, h);
    return img;
}

// Deterministic non-zero colours with the top byte 0.
void paint(IMG *img, uint32_t seed) {
    for (size_t i = 0; i < size_t(img->width) * img->height; i++) {
        seed = seed * 1664525u + 1013904223u;
        img->pixels[i] = (seed >> 8) | 0x010101u;
    }
}

// A ball-like sprite: a disc of colour with transparent (0) corners.
IMG *sprite(int size) {
    IMG *img = newImage(size, size);
    paint(img, 5);
    const int r = size / 2;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            if ((x - r) * (x - r) + (y - r) * (y - r) > r * r) img->pixels[x + y * size] = 0;
    return img;
}

void screenBytes(benchmark::State &state, size_t bytesPerIteration) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytesPerIteration));
}

void BM_FloorMemset(benchmark::State &state) {
    std::vector<uint32_t> buffer(screenWords);
    uint32_t value = 0;
    for (auto _ : state) {
        std::memset(buffer.data(), int(value++ & 0xFF), screenWords * sizeof(uint32_t));
        benchmark::DoNotOptimize(buffer.data());
        benchmark::ClobberMemory();
    }
    screenBytes(state, screenWords * sizeof(uint32_t));
}
BENCHMARK(BM_FloorMemset);

void BM_FloorMemcpy(benchmark::State &state) {
    std::vector<uint32_t> from(screenWords, 0x123456), to(screenWords);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), screenWords * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    screenBytes(state, screenWords * sizeof(uint32_t));
}
BENCHMARK(BM_FloorMemcpy);

void BM_IMGBlitSprite24(benchmark::State &state) {
    IMG *screen = newImage(screenWidth, screenHeight);
    IMG *ball = sprite(24);
    int x = 0;
    for (auto _ : state) {
        IMGBlit(ball, screen, 0, 0, 40 + (x++ & 127), 100, 24, 24);
        benchmark::ClobberMemory();
    }
    screenBytes(state, 24 * 24 * sizeof(uint32_t));
    IMGFree(&ball);
    IMGFree(&screen);
}
BENCHMARK(BM_IMGBlitSprite24);

void BM_IMGBlendLogo200x48(benchmark::State &state) {
    IMG *screen = newImage(screenWidth, screenHeight);
    paint(screen, 9);
    IMG *logo = newImage(200, 48);
    paint(logo, 3);
    for (size_t i = 0; i < 200 * 48; i += 7) logo->pixels[i] = 0;  // some transparent pixels
    int x = 0;
    for (auto _ : state) {
        IMGBlend(logo, screen, 50 + (x++ & 15), 90);
        benchmark::ClobberMemory();
    }
    screenBytes(state, 200 * 48 * sizeof(uint32_t));
    IMGFree(&logo);
    IMGFree(&screen);
}
BENCHMARK(BM_IMGBlendLogo200x48);

void BM_IMGDarkenScreen(benchmark::State &state) {
    IMG *screen = newImage(screenWidth, screenHeight);
    paint(screen, 1);
    // The screen turns black after 32 rounds; the fade is branch-free, so its cost
    // does not depend on the colours.
    for (auto _ : state) {
        IMGDarken(screen, 8);
        benchmark::ClobberMemory();
    }
    screenBytes(state, screenWords * sizeof(uint32_t));
    IMGFree(&screen);
}
BENCHMARK(BM_IMGDarkenScreen);

void BM_IMGFillRowScreen(benchmark::State &state) {
    IMG *screen = newImage(screenWidth, screenHeight);
    uint32_t colour = 0;
    for (auto _ : state) {
        for (int y = 0; y < screenHeight; y++) IMGFillRow(screen, y, colour + uint32_t(y));
        colour++;
        benchmark::ClobberMemory();
    }
    screenBytes(state, screenWords * sizeof(uint32_t));
    IMGFree(&screen);
}
BENCHMARK(BM_IMGFillRowScreen);

void BM_IMGFillColumnScreen(benchmark::State &state) {
    IMG *screen = newImage(screenWidth, screenHeight);
    uint32_t colour = 0;
    for (auto _ : state) {
        for (int x = 0; x < screenWidth; x++) IMGFillColumn(screen, x, colour + uint32_t(x));
        colour++;
        benchmark::ClobberMemory();
    }
    screenBytes(state, screenWords * sizeof(uint32_t));
    IMGFree(&screen);
}
BENCHMARK(BM_IMGFillColumnScreen);

}  // namespace
