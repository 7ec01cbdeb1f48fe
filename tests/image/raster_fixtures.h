// Fixtures shared by the raster tests: captured standard output, rasters whose
// colours differ in every channel from one index to the next, and images whose
// pixels all differ, each held by its owner.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/IMG.h"
#include "image/RASTER.h"
#include "tests/support/owned.h"

namespace rastertest {

inline std::string captureStdout(const std::function<void()> &action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

inline uint32_t colourOf(int i) { return (uint32_t(i) * 0x010305u + 0x102030u) & 0xFFFFFFu; }

inline zorptest::RasterPtr makeRaster(int size, int position) {
    zorptest::RasterPtr r(RASTERNew());
    RASTERResize(r.get(), size);
    for (int i = 0; i < size; i++) r->colours[i] = colourOf(i);
    r->position = position;
    return r;
}

inline zorptest::ImagePtr makeImage(int width, int height) {
    zorptest::ImagePtr img(IMGNew());
    IMGResize(img.get(), width, height);
    for (int i = 0; i < width * height; i++) img->pixels[i] = (uint32_t(i) * 0x0B0705u) & 0xFFFFFFu;
    return img;
}

inline std::vector<uint32_t> colours(const RASTER *r) { return {r->colours, r->colours + r->size}; }
inline std::vector<uint32_t> pixels(const IMG *img) { return {img->pixels, img->pixels + img->width * img->height}; }

// One case of a refusal table: the call, given a raster of 5 colours at position 3, an
// empty raster and a 7 x 6 image, prints errorLine once and leaves all three as they were.
using RefusedCall = std::function<void(RASTER *r, RASTER *empty, IMG *img)>;
inline void expectRefusal(const RefusedCall &call, const std::string &errorLine) {
    zorptest::RasterPtr r = makeRaster(5, 3);
    zorptest::RasterPtr empty = makeRaster(0, 0);
    zorptest::ImagePtr img = makeImage(7, 6);
    const auto rasterBefore = colours(r.get());
    const auto imageBefore = pixels(img.get());
    EXPECT_EQ(captureStdout([&] { call(r.get(), empty.get(), img.get()); }), errorLine);
    EXPECT_EQ(colours(r.get()), rasterBefore);
    EXPECT_EQ(r->size, 5);
    EXPECT_EQ(r->position, 3);
    EXPECT_EQ(empty->size, 0);
    EXPECT_EQ(empty->position, 0);
    EXPECT_EQ(pixels(img.get()), imageBefore);
}

}  // namespace rastertest
