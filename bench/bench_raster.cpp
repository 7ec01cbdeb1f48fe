// Benchmarks of the raster bars' per-frame work: painting the demo's 240 colours over
// the 320 x 240 screen as rows and as columns, and the radius-2 blur of the list.
// Compare the paintings with BM_FloorMemset (bench_image.cpp) of the same run.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "image/IMG.h"
#include "image/RASTER.h"

namespace {

constexpr int screenWidth = 320, screenHeight = 240, barCount = 240;

// The demo's bars: a static record of 240 colours, stirred so that no two neighbours
// are alike.
uint32_t barColours[barCount];
RASTER bars = {barCount, 0, barColours};

void stir() {
    uint32_t seed = 7;
    for (uint32_t &colour : barColours) {
        seed = seed * 1664525u + 1013904223u;
        colour = seed >> 8;
    }
}

IMG *screen() {
    IMG *img = IMGNew();
    IMGResize(img, screenWidth, screenHeight);
    return img;
}

void screenBytes(benchmark::State &state) {
    state.SetBytesProcessed(int64_t(state.iterations()) * screenWidth * screenHeight * int64_t(sizeof(uint32_t)));
}

void BM_RASTERDrawRows(benchmark::State &state) {
    stir();
    IMG *img = screen();
    for (auto _ : state) {
        RASTERDrawRows(&bars, img);
        RASTERStep(&bars);
        benchmark::DoNotOptimize(img->pixels);
        benchmark::ClobberMemory();
    }
    screenBytes(state);
    IMGFree(&img);
}
BENCHMARK(BM_RASTERDrawRows);

void BM_RASTERDrawColumns(benchmark::State &state) {
    stir();
    IMG *img = screen();
    for (auto _ : state) {
        RASTERDrawColumns(&bars, img);
        RASTERStep(&bars);
        benchmark::DoNotOptimize(img->pixels);
        benchmark::ClobberMemory();
    }
    screenBytes(state);
    IMGFree(&img);
}
BENCHMARK(BM_RASTERDrawColumns);

void BM_RASTERBlur(benchmark::State &state) {
    stir();
    uint32_t seed = 1;
    for (auto _ : state) {
        seed = seed * 1664525u + 1013904223u;
        barColours[(seed >> 16) % barCount] = seed & 0xFFFFFF;  // as the demo stirs
        RASTERBlur(&bars, 2);
        benchmark::DoNotOptimize(barColours);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * barCount);
}
BENCHMARK(BM_RASTERBlur);

}  // namespace
