// zorpicon: the program's one icon, drawn from the generated art: the font's Z with
// every lit pixel a shaded ball, a rainbow of balls from top to bottom, on a clear
// ground. Drawn once at 128 pixels and written at each size asked for.
//   zorpicon DATA_FOLDER OUTPUT_FOLDER SIZE...   writes OUTPUT_FOLDER/zorpdemo-SIZE.png
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/shared.h"
#include "demo/ZORPDEMO.h"
#include "image/IMG.h"
#include "media/PNG.h"
#include "text/FONT.h"

namespace {

constexpr int ballSize = 16;  // one pixel of the font's glyphSize cells
constexpr int iconSize = glyphSize * ballSize;
constexpr int largestIcon = 1024;
// The ball drawn on each row of the glyph, top to bottom: red to violet.
constexpr int rowBalls[glyphSize] = {0, 1, 2, 3, 5, 7, 9, 11};

const char usage[] = "usage: zorpicon DATA_FOLDER OUTPUT_FOLDER SIZE...\n";

IMG *loadImage(const std::string &folder, const char *file) {
    const std::string path = folder + "/" + file;
    if (access(path.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "zorpicon: cannot read %s\n", path.c_str());
        std::exit(1);
    }
    return IMGLoad(path.c_str());
}

IMG *drawIcon(const std::string &dataFolder) {
    FONT *font = FONTNew();
    font->width = glyphSize;
    font->height = glyphSize;
    font->image = loadImage(dataFolder, imageFiles[fontFile]);
    IMG *glyph = IMGNew();
    IMGResize(glyph, glyphSize, glyphSize);
    FONTDrawChar(font, 'Z', 0, 0, glyph);
    FONTFree(&font);

    // The lit pixels' bounds, so that the letter stands in the middle.
    int left = glyphSize, right = -1, top = glyphSize, bottom = -1;
    for (int row = 0; row < glyphSize; row++)
        for (int column = 0; column < glyphSize; column++)
            if (IMGGetPixel(glyph, column, row)) {
                left = std::min(left, column), right = std::max(right, column);
                top = std::min(top, row), bottom = std::max(bottom, row);
            }
    const int x = (iconSize - (right + 1 - left) * ballSize) / 2 - left * ballSize;
    const int y = (iconSize - (bottom + 1 - top) * ballSize) / 2 - top * ballSize;

    IMG *icon = IMGNew();
    IMGResize(icon, iconSize, iconSize);
    for (int row = top; row <= bottom; row++) {
        IMG *ball = loadImage(dataFolder, imageFiles[firstBallFile + rowBalls[row - top]]);
        IMG *scaled = IMGScale(ball, ballSize, ballSize);
        for (int column = left; column <= right; column++)
            if (IMGGetPixel(glyph, column, row))
                IMGBlit(scaled, icon, 0, 0, x + column * ballSize, y + row * ballSize, ballSize, ballSize);
        IMGFree(&scaled);
        IMGFree(&ball);
    }
    IMGFree(&glyph);
    return icon;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fputs(usage, stderr);
        return 2;
    }
    std::vector<long> sides;
    for (int index = 3; index < argc; index++) {
        long side = 0;
        if (!zorp::wholeNumber(argv[index], 1, largestIcon, &side)) {
            std::fprintf(stderr, "zorpicon: not a size from 1 to %d: %s\n%s", largestIcon, argv[index], usage);
            return 2;
        }
        sides.push_back(side);
    }
    IMG *icon = drawIcon(argv[1]);
    int status = 0;
    for (const long side : sides) {
        const std::string path = std::string(argv[2]) + "/zorpdemo-" + std::to_string(side) + ".png";
        char error[256];
        if (PNGWrite(path.c_str(), icon->pixels, icon->width, icon->height, int(side), int(side), PNGBackground::clear,
                     PNGTarget::replace, error, sizeof error) != PNGResult::written) {
            std::fprintf(stderr, "zorpicon: %s\n", error);
            status = 1;
            break;
        }
    }
    IMGFree(&icon);
    return status;
}
