// The demo's data set for tests: small, deterministic, and varied in size and format.
#include "tests/support/demo_data.h"

#include <cstdio>

namespace zorptest {

namespace {

// Sixteen different ball sizes, odd ones among them, all far below 320 x 240.
constexpr int ballSizes[demoBallCount][2] = {
    {9, 13},  {31, 29}, {16, 16}, {21, 11}, {12, 25}, {27, 27}, {13, 9},  {24, 18},
    {17, 31}, {30, 14}, {11, 11}, {19, 23}, {26, 20}, {15, 28}, {29, 17}, {22, 30},
};

// Sample lengths in values: short ones, one exactly a second, a few longer.
constexpr int sampleLengths[demoSampleCount] = {
    1,     100,   999,   4410,  44100, 11025, 22050, 30000, 44099, 44101, 50000,  3,     500,
    88199, 12345, 88200, 20000, 7,     33333, 2205,  40000, 1000,  2,     100000, 16000,
};

// A small generator of its own, so the data never depends on the demo's random numbers.
struct DataRandom {
    // The generator's only state; the seed given at construction fixes every value that follows.
    uint32_t state;
    // Advances the state with a linear congruential step that wraps modulo 2^32 through unsigned
    // overflow, then drops the low 8 bits, whose cycles are the shortest in such a generator.
    uint32_t next() {
        state = state * 1103515245u + 12345u;
        return state >> 8;
    }
};

}  // namespace

// Row 0 of code 65 (0x41) gives 0x41, and row 1 gives 0x82. At turn 0 the right shift is by 8,
// which clears an unsigned value that fits in 8 bits, so the code comes back unrotated. Rows past
// 7 wrap through row & 7.
uint8_t FontGlyphRow(int code, int row) {
    if (code <= 32 || code > 127) return 0;
    const unsigned value = unsigned(code) & 0xFF;
    const int turn = row & 7;
    return uint8_t(((value << turn) | (value >> (8 - turn))) & 0xFF);
}

// Column 0 reads bit 7, so code 65 in row 0 lights columns 1 and 7.
bool FontPixelLit(int code, int column, int row) { return (FontGlyphRow(code, row) >> (7 - column)) & 1; }

// Pixels outside the ellipse keep the 0 that Picture's constructor wrote.
Picture MakeBall(int width, int height, int shade) {
    Picture ball(width, height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            // Inside the ellipse that fits the box: (2x+1-w)^2 h^2 + (2y+1-h)^2 w^2 <= w^2 h^2.
            const long dx = 2L * x + 1 - width, dy = 2L * y + 1 - height;
            const long w2 = long(width) * width, h2 = long(height) * height;
            if (dx * dx * h2 + dy * dy * w2 > w2 * h2) continue;
            // With shade 0 to 15 the red channel runs from 40 to 235, so it is never 0 and never
            // overflows a byte.
            const uint32_t red = uint32_t(40 + shade * 13);
            const uint32_t green = uint32_t(x * 255 / width);
            const uint32_t blue = uint32_t(y * 255 / height);
            ball.at(x, y) = red << 16 | green << 8 | blue;
        }
    }
    return ball;
}

DemoData MakeDemoData(const DemoDataSizes &sizes) {
    DemoData data;
    data.font = Picture(128, 64);
    for (int code = 0; code < 128; code++) {
        // The sheet holds 16 cells across and 8 down. Code 65 gives left = 520 % 128 = 8 and top =
        // 520 / 128 * 8 = 32.
        const int left = code * 8 % 128, top = code * 8 / 128 * 8;
        for (int row = 0; row < 8; row++)
            for (int column = 0; column < 8; column++)
                if (FontPixelLit(code, column, row)) data.font.at(left + column, top + row) = 0xFFFFFF;
    }

    // The logo, the cylinder logo and the samples draw from this one generator in turn, so
    // reordering these steps changes every later value.
    DataRandom random{20090624};
    data.logo = Picture(sizes.logoWidth, sizes.logoHeight);
    for (uint32_t &pixel : data.logo.pixels) pixel = (random.next() & 0x100) ? 0xFFFFFF : 0;

    data.cylinderLogo = Picture(sizes.cylinderWidth, sizes.cylinderHeight);
    // Pixels where (7x + 3y) % 5 is 0 stay 0 as holes. OR-ing in 0x010000 keeps every other pixel
    // from being 0 even when the random value is.
    for (int y = 0; y < sizes.cylinderHeight; y++)
        for (int x = 0; x < sizes.cylinderWidth; x++)
            if ((x * 7 + y * 3) % 5 != 0) data.cylinderLogo.at(x, y) = (random.next() & 0xFFFFFF) | 0x010000;

    for (int index = 0; index < demoBallCount; index++)
        data.balls[size_t(index)] = MakeBall(ballSizes[index][0], ballSizes[index][1], index);

    for (int index = 0; index < demoSampleCount; index++) {
        std::vector<int16_t> &values = data.samples[size_t(index)];
        values.resize(size_t(sampleLengths[index]));
        // Masking to 16 bits and casting reinterprets the result as a signed sample, so both signs
        // occur.
        for (int16_t &value : values) value = int16_t(random.next() & 0xFFFF);
        // Every length in sampleLengths is at least 1, so values[0] always exists.
        values[0] = index % 2 ? -32768 : 32767;  // the extremes of the range
    }
    return data;
}

// Index must be from 0 to demoBallCount - 1, because it offsets into imageFiles from firstBallFile
// with no check.
std::string BallFileName(int index) { return imageFiles[firstBallFile + index]; }

std::string SampleFileName(int index) {
    char name[64];
    // A name longer than 63 characters would be cut short by snprintf.
    std::snprintf(name, sizeof name, sampleFileFormat, index);
    return name;
}

bool WriteDemoData(const DemoData &data, const std::string &folder) {
    // Each write runs even after an earlier one fails. The &= makes the result false if any file
    // could not be written.
    bool written = WritePnm(folder + "/" + imageFiles[fontFile], data.font, Pnm::plainBitmap);
    written &= WritePnm(folder + "/" + imageFiles[logoFile], data.logo, Pnm::rawBitmap);
    written &= WritePnm(folder + "/" + imageFiles[cylinderLogoFile], data.cylinderLogo, Pnm::rawColour);
    for (int index = 0; index < demoBallCount; index++)
        written &= WritePnm(folder + "/" + BallFileName(index), data.balls[size_t(index)],
                            index % 2 ? Pnm::plainColour : Pnm::rawColour);
    for (int index = 0; index < demoSampleCount; index++)
        written &= WriteWav(folder + "/" + SampleFileName(index), data.samples[size_t(index)]);
    return written;
}

}  // namespace zorptest
