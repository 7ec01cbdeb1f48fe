// The letters Z, O, R and P as shapes tested at any point in sixteenths of a pixel, and
// the two logos drawn from them: one bit per pixel for the scope part, supersampled on a
// lit tube for the wave part.
#include "generator/logos.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "generator/maths.h"

namespace zorpgen {

namespace {

// The four letters of the name as shapes in a box, tested at any point given in
// sixteenths of a pixel, so the same outlines serve the one-bit logo and the
// supersampled cylinder logo.
struct LetterBox {
    int64_t width, height;  // sixteenths of a pixel
    int64_t stem, bar;      // vertical and horizontal stroke thickness
    int64_t radius;         // outer rounding
};

bool inRoundBox(int64_t x, int64_t y, int64_t left, int64_t top, int64_t right, int64_t bottom,
                std::array<int64_t, 4> radii /* top left, top right, bottom right, bottom left */) {
    if (x < left || x >= right || y < top || y >= bottom) return false;
    const int64_t cornerX[4] = {left + radii[0], right - radii[1], right - radii[2], left + radii[3]};
    const int64_t cornerY[4] = {top + radii[0], top + radii[1], bottom - radii[2], bottom - radii[3]};
    for (int corner = 0; corner < 4; corner++) {
        const bool leftSide = corner == 0 || corner == 3;
        const bool topSide = corner < 2;
        const bool outsideX = leftSide ? x < cornerX[corner] : x >= cornerX[corner];
        const bool outsideY = topSide ? y < cornerY[corner] : y >= cornerY[corner];
        if (!outsideX || !outsideY) continue;
        const int64_t dx = x - cornerX[corner];
        const int64_t dy = y - cornerY[corner];
        if (dx * dx + dy * dy > radii[corner] * radii[corner]) return false;
    }
    return true;
}

// A slanted stroke: between rows top and bottom, width pixels to the right of a left
// edge that runs from leftAtTop to leftAtBottom.
bool inSlant(int64_t x, int64_t y, int64_t top, int64_t bottom, int64_t leftAtTop, int64_t leftAtBottom,
             int64_t width) {
    if (y < top || y >= bottom) return false;
    const int64_t left = leftAtTop + (leftAtBottom - leftAtTop) * (y - top) / (bottom - top);
    return x >= left && x < left + width;
}

bool inLetter(char letter, int64_t x, int64_t y, const LetterBox &box) {
    const int64_t w = box.width, h = box.height, s = box.stem, b = box.bar, r = box.radius;
    const int64_t slant = s * 3 / 2;
    const int64_t bowl = h * 5 / 8;
    const int64_t inner = std::max(r - s, s / 3);
    switch (letter) {
        case 'Z':
            return inRoundBox(x, y, 0, 0, w, b, {r / 2, 0, 0, 0}) ||
                   inRoundBox(x, y, 0, h - b, w, h, {0, 0, r / 2, 0}) ||
                   inSlant(x, y, b - 1, h - b + 1, w - slant, 0, slant);
        case 'O':
            return inRoundBox(x, y, 0, 0, w, h, {r, r, r, r}) &&
                   !inRoundBox(x, y, s, b, w - s, h - b, {inner, inner, inner, inner});
        case 'P':
        case 'R': {
            const bool stem = inRoundBox(x, y, 0, 0, s, h, {0, 0, 0, 0});
            const bool bowlShape = inRoundBox(x, y, 0, 0, w, bowl, {0, r, r, 0}) &&
                                   !inRoundBox(x, y, s, b, w - s, bowl - b, {0, inner, inner, 0});
            const bool leg = letter == 'R' && inSlant(x, y, bowl - b, h, w / 2 - slant / 2, w - slant, slant);
            return stem || bowlShape || leg;
        }
        default:
            return false;
    }
}

constexpr char logoName[] = "ZORP";

// Whether a point (sixteenths of a pixel) lies in the name set with the given letter
// box and gap between letters.
bool inName(int64_t x, int64_t y, const LetterBox &box, int64_t gap) {
    if (x < 0) return false;
    const int64_t pitch = box.width + gap;
    const int64_t index = x / pitch;
    if (index >= 4) return false;
    return inLetter(logoName[index], x - index * pitch, y, box);
}

}  // namespace

// White letters with a solid rim and an inside that thins into lines toward the
// bottom, over a dithered shadow; one bit per pixel, as the scope part wants it.
Picture logoPicture() {
    constexpr int pictureWidth = 208, pictureHeight = 56, marginLeft = 3, marginTop = 3, shadowOffset = 3;
    const LetterBox box{44 * 16, 48 * 16, 12 * 16, 10 * 16, 14 * 16};
    const int64_t gap = 8 * 16;
    // Each pixel's test is asked for many times by its neighbours: it is made once, for
    // every pixel the tests below reach (the shadow reaches 3 up and left, the rim 2 round).
    constexpr int reachBefore = shadowOffset, reachAfter = 2;
    constexpr int gridWidth = reachBefore + pictureWidth + reachAfter;
    std::vector<bool> insideGrid(size_t(gridWidth) * (reachBefore + pictureHeight + reachAfter));
    for (int y = -reachBefore; y < pictureHeight + reachAfter; y++)
        for (int x = -reachBefore; x < pictureWidth + reachAfter; x++)
            insideGrid[size_t(y + reachBefore) * gridWidth + x + reachBefore] =
                inName((x - marginLeft) * 16 + 8, (y - marginTop) * 16 + 8, box, gap);
    auto inside = [&](int x, int y) { return bool(insideGrid[size_t(y + reachBefore) * gridWidth + x + reachBefore]); };
    auto near = [&](int x, int y, int reach) {
        for (int dy = -reach; dy <= reach; dy++)
            for (int dx = -reach; dx <= reach; dx++)
                if (inside(x + dx, y + dy)) return true;
        return false;
    };
    auto core = [&](int x, int y, int reach) {
        for (int dy = -reach; dy <= reach; dy++)
            for (int dx = -reach; dx <= reach; dx++)
                if (!inside(x + dx, y + dy)) return false;
        return true;
    };
    Picture logo(pictureWidth, pictureHeight);
    for (int y = 0; y < pictureHeight; y++) {
        const int row = y - marginTop;
        // Lines open up downward: every fourth row from the middle, every second lower.
        const bool gapRow = (row >= 22 && row % 4 == 3) || (row >= 34 && row % 2 == 1);
        for (int x = 0; x < pictureWidth; x++) {
            bool lit = false;
            if (inside(x, y))
                lit = !core(x, y, 2) || !gapRow;
            else if (!near(x, y, 1))
                lit = inside(x - shadowOffset, y - shadowOffset) && (x + y) % 2 == 0;
            if (lit) logo.at(x, y) = 0xFFFFFF;
        }
    }
    return logo;
}

// The name wrapped round a lit metal tube: rows are mapped through the arc sine, so the
// letters crowd together toward the top and bottom of the tube as on a real cylinder.
Picture cylinderLogoPicture() {
    constexpr int pictureWidth = 320, pictureHeight = 56, subdivisions = 4;
    constexpr int64_t tubeRadius = pictureHeight * subdivisions;  // half the height, in half subrows
    constexpr int64_t capWidth = 7;                               // how far the rounded ends recede
    const LetterBox box{58 * 16, 48 * 16, 14 * 16, 10 * 16, 16 * 16};
    const int64_t gap = 10 * 16;
    const int64_t nameWidth = 4 * box.width + 3 * gap;
    const int64_t nameLeft = (pictureWidth * 16 - nameWidth) / 2;
    const int64_t letterSpan = quarterTurn / 90 * 64;  // letters cover -64..64 degrees
    // Light from above and in front; Blinn half vector for the highlight.
    const int64_t lightY = -36044, lightZ = 54721;  // (0, -0.55, 0.835)
    const int64_t halfY = -18807, halfZ = 62783;    // normalised (0, -0.55, 1.835)

    // The name is sampled on a grid a quarter pixel apart along each subrow: a point is in
    // it, or near it when a point a pixel and a half away (across, up, down or on the
    // diagonals) is. Every point is asked for again by its neighbours, so each subrow's
    // three lines of the grid (a pixel and a half above, on and below it) are tested once.
    constexpr int64_t reach = 24;  // a pixel and a half
    constexpr int step = 16 / subdivisions, reachPoints = int(reach) / step;
    constexpr int gridPoints = pictureWidth * subdivisions + 2 * reachPoints;
    auto testLine = [&](std::vector<bool> &line, int64_t v) {
        for (int point = 0; point < gridPoints; point++)
            line[point] = inName(int64_t(point - reachPoints) * step + step / 2 - nameLeft, v, box, gap);
    };

    // What a subrow of the tube gives every pixel in it: its light, and where the name is.
    struct SubRow {
        int64_t diffuse, highlight, rim;
        std::vector<bool> text[3];  // the lines above, on and below the subrow
    };
    auto nearText = [&](const SubRow &subRow, int point) {
        for (const std::vector<bool> &line : subRow.text)
            for (int offset = -reachPoints; offset <= reachPoints; offset += reachPoints)
                if (line[point + offset]) return true;
        return false;
    };
    SubRow subRows[subdivisions];
    for (SubRow &subRow : subRows)
        for (std::vector<bool> &line : subRow.text) line.resize(gridPoints);

    Picture logo(pictureWidth, pictureHeight);
    for (int y = 0; y < pictureHeight; y++) {
        const int64_t rowSine = ((2 * y + 1) * subdivisions - tubeRadius) * unity / tubeRadius;  // pixel centre
        const int64_t rowCosine = int64_t(squareRoot(uint64_t(unity * unity - rowSine * rowSine)));
        const int64_t cap = capWidth * (unity - rowCosine);  // Q16 pixels
        for (int subY = 0; subY < subdivisions; subY++) {
            SubRow &subRow = subRows[subY];
            const int64_t tubeSine = ((2 * (y * subdivisions + subY) + 1) - tubeRadius) * unity / tubeRadius;
            const int64_t tubeCosine = int64_t(squareRoot(uint64_t(unity * unity - tubeSine * tubeSine)));
            const int64_t angle = arcSine(tubeSine);
            const int64_t v = box.height / 2 + angle * (box.height / 2) / letterSpan;
            subRow.diffuse = std::max<int64_t>(0, (lightY * tubeSine + lightZ * tubeCosine) >> 16);
            subRow.highlight = powerQ16(std::max<int64_t>(0, (halfY * tubeSine + halfZ * tubeCosine) >> 16), 48);
            subRow.rim = powerQ16(unity - tubeCosine, 2) * std::max<int64_t>(0, tubeSine) >> 16;
            for (int line = 0; line < 3; line++) testLine(subRow.text[line], v + (line - 1) * reach);
        }
        int64_t red = 0, green = 0, blue = 0;
        for (int x = 0; x < pictureWidth; x++) {
            const int64_t centre = (2 * x + 1) * unity / 2;
            if (centre < cap || centre > pictureWidth * unity - cap) continue;
            red = green = blue = 0;
            for (const SubRow &subRow : subRows) {
                const int64_t diffuse = subRow.diffuse, highlight = subRow.highlight, rim = subRow.rim;
                for (int subX = 0; subX < subdivisions; subX++) {
                    const int point = x * subdivisions + subX + reachPoints;
                    int64_t baseRed, baseGreen, baseBlue, shine;
                    const bool ring = (x >= 9 && x < 12) || (x >= 15 && x < 17) ||
                                      (x >= pictureWidth - 12 && x < pictureWidth - 9) ||
                                      (x >= pictureWidth - 17 && x < pictureWidth - 15);
                    if (subRow.text[1][point]) {
                        baseRed = 255, baseGreen = 196, baseBlue = 64, shine = 255;
                    } else if (nearText(subRow, point)) {
                        baseRed = 40, baseGreen = 20, baseBlue = 8, shine = 60;
                    } else if (ring) {
                        baseRed = 30, baseGreen = 44, baseBlue = 110, shine = 120;
                    } else {
                        baseRed = 70, baseGreen = 100, baseBlue = 210, shine = 200;
                    }
                    const int64_t light = 9000 + (diffuse * 56000 >> 16);
                    red += (baseRed * light >> 16) + (shine * highlight >> 16) + (50 * rim >> 16);
                    green += (baseGreen * light >> 16) + (shine * highlight >> 16) + (70 * rim >> 16);
                    blue += (baseBlue * light >> 16) + (shine * highlight >> 16) + (140 * rim >> 16);
                }
            }
            constexpr int samplesPerPixel = subdivisions * subdivisions;
            logo.at(x, y) = visible(rgb(red / samplesPerPixel, green / samplesPerPixel, blue / samplesPerPixel));
        }
    }
    return logo;
}

}  // namespace zorpgen
