// Fixtures shared by the raster tests: captured standard output, rasters whose
// colours differ in every channel from one index to the next, and images whose
// pixels all differ.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/IMG.h"
#include "image/RASTER.h"

namespace rastertest {

inline std::string captureStdout(const std::function<void()> &action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

inline uint32_t colourOf(int i) { return (uint32_t(i) * 0x010305u + 0x102030u) & 0xFFFFFFu; }

inline RASTER *makeRaster(int size, int position) {
    RASTER *r = RASTERNew();
    RASTERResize(r, size);
    for (int i = 0; i < size; i++) r->colours[i] = colourOf(i);
    r->position = position;
    return r;
}

inline IMG *makeImage(int width, int height) {
    IMG *img = IMGNew();
    IMGResize(img, width, height);
    for (int i = 0; i < width * height; i++) img->pixels[i] = (uint32_t(i) * 0x0B0705u) & 0xFFFFFFu;
    return img;
}

inline std::vector<uint32_t> colours(const RASTER *r) { return {r->colours, r->colours + r->size}; }
inline std::vector<uint32_t> pixels(const IMG *img) {
    return {img->pixels, img->pixels + img->width * img->height};
}

}  // namespace rastertest
