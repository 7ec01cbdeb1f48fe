// Draws the contact sheet: the font, the logos and the balls enlarged, stills of the wave
// and scope parts composed from the generated files, and each sample's waveform, labelled
// in the generated font.
#include "generator/sheet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "generator/font.h"
#include "generator/maths.h"
#include "generator/samples.h"
#include "generator/voices.h"

namespace zorpgen {

namespace {

// Each character is masked to seven bits to pick its glyph. Each glyph row is a byte whose bit
// 0x80 is the leftmost column, and each lit bit becomes a scale by scale block. Unlit bits leave
// the target as it was, so text lies over whatever was drawn before it.
void drawText(Picture &target, int x, int y, const std::string &text, int scale, uint32_t colour) {
    for (size_t i = 0; i < text.size(); i++) {
        const Glyph &glyph = glyphSet[uint8_t(text[i]) & 0x7F];
        for (int row = 0; row < glyphSize; row++)
            for (int bit = 0; bit < glyphSize; bit++)
                if (glyph[row] & (0x80 >> bit))
                    for (int sy = 0; sy < scale; sy++)
                        for (int sx = 0; sx < scale; sx++)
                            target.set(x + (int(i) * glyphSize + bit) * scale + sx, y + row * scale + sy, colour);
    }
}

// Copies a picture enlarged by scale; pixels of 0 show the backdrop when transparent.
void paste(Picture &target, const Picture &source, int x, int y, int scale, bool transparent) {
    for (int sy = 0; sy < source.height * scale; sy++)
        for (int sx = 0; sx < source.width * scale; sx++) {
            const uint32_t colour = source.get(sx / scale, sy / scale);
            if (!transparent || colour != 0) target.set(x + sx, y + sy, colour);
        }
}

// Target x reads source column x * source.width / width, which never reaches source.width:
// stretching 8 columns to 20, x = 19 reads 19 * 8 / 20 = 7.
Picture scaleNearest(const Picture &source, int width, int height) {
    Picture scaled(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            scaled.at(x, y) = source.get(x * source.width / width, y * source.height / height);
    return scaled;
}

// The first and the last of a run of numbered files: "gfx/3Dball-a.ppm .. -p.ppm" (the
// font draws lower case as capitals).
std::string runLabel(const std::string &first, const std::string &last) {
    // Keeps the last name from its final '-' onward, so that name must contain a '-'; without one,
    // rfind gives npos and substr throws.
    return first + " .. " + last.substr(last.rfind('-'));
}

// Each channel is halved before the sum, and the mask drops the bit each shift brings down from
// the channel above, so no carry crosses channels; halves round down, so 0xFF with 0x01 gives
// 0x7F.
uint32_t average(uint32_t a, uint32_t b) { return ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F); }

// A still of the wave part: climbing bars, the top line of text, the same text in
// balls on three sine waves, the cylinder logo blended over the bottom.
Picture wavePreview(const DataSet &data) {
    Picture screen(320, 240);
    for (int y = 0; y < 240; y++) {
        // turn covers one full cycle over the 240 rows, and the three channels are a third of a
        // turn apart. At full sine each channel swings 110 either side of 128.
        const uint32_t turn = uint32_t(y) * (0xFFFFFFFFu / 240);
        const uint32_t colour = rgb(128 + sine(turn) * 110 / unity, 128 + sine(turn + 0x55555555u) * 110 / unity,
                                    128 + sine(turn + 0xAAAAAAAAu) * 110 / unity);
        for (int x = 0; x < 320; x++) screen.at(x, y) = colour;
    }
    Picture strip(320, 8);
    // The text is drawn once into an 8-row strip. Its lit pixels go onto the top rows, and below
    // they also mark where each ball goes.
    drawText(strip, 0, 0, "ZORP DEMO #9999 ", 1, 0xFFFFFF);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 320; x++)
            if (strip.at(x, y) != 0) screen.at(x, y) = strip.at(x, y);
    // Ball 14 is the one the sheet labels O. Sizes 2 to 126 are made once, so each lit pixel only
    // pastes. Entry 0 stays empty and is never picked, since s stays between 6 and 14.
    const Picture &base = data.balls[14];
    std::vector<Picture> scaled(64);
    for (int i = 1; i < 64; i++) scaled[size_t(i)] = scaleNearest(base, 2 * i, 2 * i);
    const int rowStep = (240 - data.cylinder.height - 8) / 8;
    auto wave = [](int phase) { return sine(uint32_t(phase % 1024) << 22); };  // Q16, not Q15
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 320; j++) {
            if (strip.at(j, i) == 0) continue;
            // wave gives ±unity, so times 8 and shifted by 16 it moves a row up to 8 pixels. The
            // row's offset depends only on i, while x adds its own ±8 to 12 pixels per strip
            // column.
            const int y = int((wave(233 + 47 * i) * 8) >> 16) + i * rowStep + 16;
            const int x = int((wave(51 * j) * 8) >> 16) + j * 12;
            // Shifting by 17 halves the swing to ±4, so s runs from 6 to 14 and each ball is 12 to
            // 28 pixels across.
            const int s = int((wave(233 + 47 * (i + j)) * 8) >> 17) + 2 + 8;
            paste(screen, scaled[size_t(s)], x, y, 1, true);
        }
    // The cylinder is centred across and rests on the bottom edge. Only x is checked: top + y
    // stays below 240 by construction, while left goes negative when the logo is wider than 320.
    const int left = (320 - data.cylinder.width) / 2, top = 240 - data.cylinder.height;
    for (int y = 0; y < data.cylinder.height; y++)
        for (int x = 0; x < data.cylinder.width; x++) {
            const uint32_t colour = data.cylinder.get(x, y);
            if (colour != 0 && left + x >= 0 && left + x < 320)
                screen.at(left + x, top + y) = average(colour, screen.at(left + x, top + y));
        }
    return screen;
}

// The waveforms' colours, one for each kind of sample.
uint32_t familyColour(SampleFamily family) {
    switch (family) {
        case SampleFamily::drum:
            return 0xFF8050;
        case SampleFamily::percussion:
            return 0xFFD040;
        case SampleFamily::bass:
            return 0x60E080;
        case SampleFamily::tune:
            return 0x60C0FF;
        case SampleFamily::effect:
            break;
    }
    return 0xD080FF;
}

// Sample indices mixed for the scope still and named in its label: by the bank's numbering, one
// drum, one bass and three chord or melody samples.
constexpr int scopeMix[] = {0, 10, 15, 16, 19};

// A still of the scope part: the logo shaken about and blended over a screen that
// darkens every frame, and the line of a mix of a few samples.
Picture scopePreview(const DataSet &data) {
    Picture screen(320, 240);
    // The mix is one second long and indexed by sample position, so no sample listed in scopeMix
    // may be longer than secondLength.
    std::vector<int64_t> mix(size_t(secondLength), 0);
    for (int index : scopeMix)
        for (size_t i = 0; i < data.samples[size_t(index)].size(); i++) mix[i] += data.samples[size_t(index)][i];
    Noise jitter(7);
    int position = 0;
    for (int frame = 0; frame < 48; frame++) {
        // The logo lands 16 to 47 pixels down and up to 16 either side of centre. Because y is at
        // least 16, only the bottom and the sides need checks.
        const int y = int((jitter.next() & 0x7FFF) % 32) + 16;
        const int x = (320 - data.logo.width) / 2 + int((jitter.next() & 0x7FFF) % 32) - 16;
        for (int ly = 0; ly < data.logo.height; ly++)
            for (int lx = 0; lx < data.logo.width; lx++) {
                const uint32_t colour = data.logo.get(lx, ly);
                if (colour != 0 && x + lx >= 0 && x + lx < 320 && y + ly < 240)
                    screen.at(x + lx, y + ly) = average(colour, screen.at(x + lx, y + ly));
            }
        for (uint32_t &pixel : screen.pixels) pixel = rgb(redOf(pixel) - 8, greenOf(pixel) - 8, blueOf(pixel) - 8);
        // The masked noise reaches only the green and blue bytes, and the OR sets each channel's
        // top bit. So red is always 0x80 and no channel falls below 0x80.
        const uint32_t colour = uint32_t(jitter.next() & 0x7FFF) | 0x808080;
        for (int column = 0; column < 320; column++) {
            const int64_t value = mix[size_t((column + position) % secondLength)] / 8;
            screen.set(column, 120 + int(value >> 4), colour);
        }
        // 48 steps of 919 come to 44112 values, a little over one second at 44100 values a second.
        position = (position + 919) % secondLength;
    }
    return screen;
}

// Each of the 320 columns covers secondLength / 320 values and draws a bar from their lowest to
// their highest. Both start at 0, so every bar touches the centre line, and columns past a short
// sample's end draw only a dot there. Full scale is 35 pixels: 32767 gives a top of 36 - 34 = 2.
Picture wavePlot(const std::vector<int16_t> &sample, uint32_t colour) {
    constexpr int pictureWidth = 320, pictureHeight = 72;
    Picture plot(pictureWidth, pictureHeight, 0x101018);
    for (int x = 0; x < pictureWidth; x++) plot.at(x, pictureHeight / 2) = 0x303040;
    for (int x = 0; x < pictureWidth; x++) {
        const size_t from = size_t(x) * secondLength / pictureWidth, to = size_t(x + 1) * secondLength / pictureWidth;
        int low = 0, high = 0;
        for (size_t i = from; i < to && i < sample.size(); i++)
            low = std::min<int>(low, sample[i]), high = std::max<int>(high, sample[i]);
        const int top = pictureHeight / 2 - high * (pictureHeight / 2 - 1) / 32768,
                  bottom = pictureHeight / 2 - low * (pictureHeight / 2 - 1) / 32768;
        for (int y = top; y <= bottom; y++) plot.set(x, y, colour);
    }
    // These are eighths of one second. At 120 beats a minute a beat lasts half a second, so each
    // tick falls on a sixteenth note.
    for (int beat = 1; beat < 8; beat++)
        plot.at(beat * pictureWidth / 8, 0) = plot.at(beat * pictureWidth / 8, pictureHeight - 1) = 0x606070;
    return plot;
}

}  // namespace

Picture contactSheet(const DataSet &data) {
    constexpr uint32_t backdropColour = 0x1C1E26, ink = 0xC8CCD8, dim = 0x80869A;
    Picture sheet(1016, 1520, backdropColour);
    drawText(sheet, 16, 16, "ZORPDEMO DATA FILES", 3, 0xFFFFFF);
    drawText(sheet, 16, 48, "MADE BY THE GENERATOR IN GENERATOR/", 1, dim);

    int y = 72;
    drawText(sheet, 16, y, std::string(imageFiles[fontFile]) + "  X3", 1, ink);
    paste(sheet, data.font, 16, y + 12, 3, false);
    drawText(sheet, 432, y, std::string(imageFiles[logoFile]) + "  X2", 1, ink);
    paste(sheet, data.logo, 432, y + 12, 2, false);
    drawText(sheet, 432, y + 140, imageFiles[cylinderLogoFile], 1, ink);
    paste(sheet, data.cylinder, 432, y + 152, 1, false);

    y = 296;
    drawText(
        sheet, 16, y,
        runLabel(imageFiles[firstBallFile], imageFiles[imageFileCount - 1]) + "  X2 OVER A CHECKER (0 IS TRANSPARENT)",
        1, ink);
    for (size_t i = 0; i < data.balls.size(); i++) {
        const int x = 16 + int(i) * 62, top = y + 14;
        for (int cy = 0; cy < 70; cy++)
            for (int cx = 0; cx < 60; cx++) sheet.set(x + cx, top + cy, ((cx / 6 + cy / 6) % 2) ? 0x50545E : 0x3A3D46);
        const Picture &ball = data.balls[i];
        // Doubled, a ball is 2 * width wide, so subtracting width and height centres it on the
        // middle of its 60 by 70 cell, at 30, 35.
        paste(sheet, ball, x + 30 - ball.width, top + 35 - ball.height, 2, true);
        drawText(sheet, x + 26, top + 74, std::string(1, char('A' + i)), 1, dim);
    }

    y = 400;
    drawText(sheet, 16, y, "WAVE PART PREVIEW  X2", 1, ink);
    paste(sheet, wavePreview(data), 16, y + 12, 2, false);
    drawText(sheet, 672, y, "BALL O AT 126 PIXELS", 1, ink);
    const Picture big = scaleNearest(data.balls[14], 126, 126);
    for (int cy = 0; cy < 136; cy++)
        for (int cx = 0; cx < 136; cx++)
            sheet.set(672 + cx, y + 12 + cy, ((cx / 8 + cy / 8) % 2) ? 0x50545E : 0x3A3D46);
    paste(sheet, big, 677, y + 17, 1, true);
    std::string mixed = "SCOPE PREVIEW:";
    for (int index : scopeMix) mixed += std::string(" ") + sampleRecipes[index].label;
    drawText(sheet, 672, y + 160, mixed, 1, ink);
    paste(sheet, scopePreview(data), 672, y + 172, 1, false);

    y = 904;
    drawText(sheet, 16, y,
             runLabel(sampleFileName(0), sampleFileName(bankCount - 1)) +
                 "  ONE SECOND EACH, TICKS ON SIXTEENTHS AT 120 BPM",
             1, ink);
    for (size_t i = 0; i < data.samples.size(); i++) {
        const int column = int(i % 3), row = int(i / 3);
        // Three plots a row, 332 pixels apart, with rows 66 apart. The 25 samples fill 9 rows; the
        // last starts at 904 + 16 + 8 * 66 = 1448 and ends by 1512, inside the 1520-pixel sheet.
        const int x = 16 + column * 332, top = y + 16 + row * 66;
        Picture plot = wavePlot(data.samples[i], familyColour(sampleRecipes[i].family));
        paste(sheet, scaleNearest(plot, 320, 54), x, top + 10, 1, false);
        drawText(sheet, x, top, std::to_string(i) + " " + sampleRecipes[i].label, 1, ink);
    }
    return sheet;
}

}  // namespace zorpgen
