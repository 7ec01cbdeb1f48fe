// The demo's data set made by the tests themselves: the glyph sheet, the two logos,
// sixteen balls of different sizes and 25 samples of varied lengths, written under
// gfx/ and snd/ of a folder exactly where the demo looks for them.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "demo/ZORPDEMO.h"
#include "tests/support/fixture_files.h"

namespace zorptest {

constexpr int demoBallCount = ballCount;
constexpr int demoSampleCount = bankCount;

// Glyph design of the test font: codes 33 to 127 are lit, every row of the cell
// being the code rotated left by the row number (so row 0 spells the code, bit 7 at
// the left); codes 0 to 32 (controls and the blank) are empty cells.
uint8_t FontGlyphRow(int code, int row);
bool FontPixelLit(int code, int column, int row);

struct DemoDataSizes {
    int logoWidth = 150, logoHeight = 37;          // gfx/ZORP.pbm
    int cylinderWidth = 336, cylinderHeight = 40;  // gfx/ZORPCYLI.ppm, wider than the screen
};

struct DemoData {
    Picture font;                                               // 128 x 64, 8 x 8 cells for codes 0 to 127
    Picture logo;                                               // bitmap: 0xFFFFFF where set
    Picture cylinderLogo;                                       // colour, with transparent holes
    std::array<Picture, demoBallCount> balls;                   // index 0 = "a"
    std::array<std::vector<int16_t>, demoSampleCount> samples;  // index = the number in the name
};

DemoData MakeDemoData(const DemoDataSizes &sizes = {});
// A ball of the given size: an ellipse of colours that are never 0 on a ground of 0.
Picture MakeBall(int width, int height, int shade);

std::string BallFileName(int index);    // "gfx/3Dball-a.ppm" ...
std::string SampleFileName(int index);  // "snd/sample-0.wav" ...

// Writes every file under folder: the glyph sheet as a plain bitmap, the logo as a
// raw bitmap, the cylinder logo raw, the balls alternately raw and plain.
bool WriteDemoData(const DemoData &data, const std::string &folder);

}  // namespace zorptest
