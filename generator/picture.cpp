// Colour words and the two picture formats the generator writes: raw PBM, eight pixels
// to a byte, and raw PPM.
#include "generator/picture.h"

#include <string>

#include "generator/maths.h"

namespace zorpgen {

uint32_t rgb(int64_t red, int64_t green, int64_t blue) {
    return uint32_t(clamp(red, 0, 255) << 16 | clamp(green, 0, 255) << 8 | clamp(blue, 0, 255));
}
int redOf(uint32_t colour) { return int(colour >> 16 & 0xFF); }
int greenOf(uint32_t colour) { return int(colour >> 8 & 0xFF); }
int blueOf(uint32_t colour) { return int(colour & 0xFF); }

// A lit pixel must never come out as the transparent word 0.
uint32_t visible(uint32_t colour) { return colour == 0 ? 0x000001 : colour; }

std::vector<uint8_t> pbmBytes(const Picture &picture) {
    const std::string header = "P4\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (int y = 0; y < picture.height; y++) {
        for (int x = 0; x < picture.width; x += 8) {
            uint8_t packed = 0;
            for (int bit = 0; bit < 8; bit++)
                if (picture.get(x + bit, y) != 0) packed |= uint8_t(0x80 >> bit);
            bytes.push_back(packed);
        }
    }
    return bytes;
}

std::vector<uint8_t> ppmBytes(const Picture &picture) {
    const std::string header =
        "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (uint32_t colour : picture.pixels) {
        bytes.push_back(uint8_t(redOf(colour)));
        bytes.push_back(uint8_t(greenOf(colour)));
        bytes.push_back(uint8_t(blueOf(colour)));
    }
    return bytes;
}

}  // namespace zorpgen
