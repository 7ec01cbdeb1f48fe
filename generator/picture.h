// The generator's pictures: 0x00RRGGBB words in rows from the top, 0 for transparent,
// the colour helpers, and the PBM and PPM bytes the demo loads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorpgen {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    Picture() = default;
    Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    uint32_t &at(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint32_t get(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[size_t(y) * width + x];
    }
    void set(int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = colour;
    }
};

uint32_t rgb(int64_t red, int64_t green, int64_t blue);  // each channel clamped to 0..255
int redOf(uint32_t colour);
int greenOf(uint32_t colour);
int blueOf(uint32_t colour);
uint32_t visible(uint32_t colour);  // 0 raised to 0x000001, so that a lit pixel is never transparent

std::vector<uint8_t> pbmBytes(const Picture &picture);  // raw P4: every pixel other than 0 is lit
std::vector<uint8_t> ppmBytes(const Picture &picture);  // raw P6, 255 levels

}  // namespace zorpgen
