// zorpgen: draws and synthesises every data file the demo loads (the font sheet, the
// two logos, sixteen balls and 25 samples) into gfx/ and snd/ under the folder named on
// the command line. Only integer arithmetic, so every build on every machine writes the
// same bytes. A second argument also gets a contact sheet of everything, as a binary PPM.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/shared.h"

namespace {

// Prints the message to standard error after the program's name and ends the process with status
// 1. It is used for the usage check and for every folder and file error, and it never returns.
[[noreturn]] void fail(const std::string &message) {
    std::fprintf(stderr, "zorpgen: %s\n", message.c_str());
    std::exit(1);
}

// ------------------------------------------------------------------ integer maths

constexpr int64_t unity = 1 << 16;  // Q16: the unit of every gain, envelope and signal

// sin over one period of 2^32 phase units, in Q16, interpolated from a 4096-entry table
// that an integer Taylor series fills, so no floating point decides a single bit.
class SineTable {
public:
    // 4096 entries make the top 12 bits of a 32-bit phase an index (phase >> 20), and leave 16
    // bits for interpolating between entries.
    static constexpr int tablePeriod = 4096;

    // Computes one quarter period of sine in Q30 with a Taylor series, rounds it to Q16, and then
    // mirrors and negates that quarter to fill the whole table.
    SineTable() {
        constexpr int quarterPeriod = tablePeriod / 4;
        constexpr int64_t halfPiQ30 = 1686629713;  // pi / 2 * 2^30
        std::array<int64_t, quarterPeriod + 1> quarter{};
        // x runs from 0 to pi/2 in Q30 across 1025 points; for example k = 512 gives x = halfPiQ30
        // / 2, that is pi/4.
        for (int k = 0; k <= quarterPeriod; k++) {
            const int64_t x = halfPiQ30 * k / quarterPeriod;
            const int64_t xSquared = (x * x) >> 30;
            int64_t term = x;
            int64_t sum = x;
            // Each new term is the last one times -x^2 / ((2n)(2n+1)), so the sum is x - x^3/3! +
            // x^5/5! ... through the x^13 term, which is plenty for a Q16 result up to pi/2.
            for (int n = 1; n <= 6; n++) {
                term = -((term * xSquared) >> 30) / ((2 * n) * (2 * n + 1));
                sum += term;
            }
            // Q30 to Q16 is a shift by 14; adding 2^13 first rounds to nearest rather than down.
            quarter[k] = (sum + (1 << 13)) >> 14;
        }
        // The first quarter reads the quarter forwards, the second reads it backwards, and the
        // second half repeats both negated. For k = 1536, half is 1536, so it reads quarter[512]
        // (sin 3pi/4 = sin pi/4); for k = 3072 it reads quarter[1024] negated, which gives -1.
        for (int k = 0; k < tablePeriod; k++) {
            const int half = k % (tablePeriod / 2);
            const int64_t value = quarter[half <= quarterPeriod ? half : tablePeriod / 2 - half];
            table_[k] = k < tablePeriod / 2 ? value : -value;
        }
        // The extra entry lets interpolation from index 4095 read a neighbour that wraps round to
        // sin(0) without a bounds check.
        table_[tablePeriod] = table_[0];
    }

    // Linear interpolation between two entries. For example, phase 0x40000000 gives index 1024 and
    // fraction 0, which is exactly the table's value for sin(pi/2), about unity.
    int64_t operator()(uint32_t phase) const {
        const uint32_t index = phase >> 20;
        const int64_t fraction = (phase >> 4) & 0xFFFF;
        return table_[index] + (((table_[index + 1] - table_[index]) * fraction) >> 16);
    }

private:
    // tablePeriod + 1 entries, to hold the wrap-round copy of entry 0.
    std::array<int64_t, tablePeriod + 1> table_{};
};

// A single table, built once before main runs. Every oscillator, filter coefficient, lighting step
// and preview wave reads it.
const SineTable sine;

// A quarter of the 2^32 phase period, so sine(quarterTurn) is about unity and arcSine's answers
// stay within plus or minus this.
constexpr uint32_t quarterTurn = 1u << 30;

// The phase in -quarterTurn..quarterTurn whose sine is value (Q16, -1..1).
int64_t arcSine(int64_t value) {
    // Binary search over a half period on which the table only rises. A negative start wraps, as
    // uint32_t, into the last quarter, where sine is negative. The loop halves the range about 31
    // times and returns the largest phase whose sine is at most value.
    int64_t low = -int64_t(quarterTurn);
    int64_t high = quarterTurn;
    while (high - low > 1) {
        const int64_t middle = (low + high) / 2;
        if (sine(uint32_t(middle)) <= value) low = middle;
        else high = middle;
    }
    return low;
}

// Floor of the square root, found bit by bit. For 10, bit starts at 4: value becomes 6 and root 4,
// then bit 1 leaves value 1 and root 3, which is returned. Zero gives zero.
uint64_t squareRoot(uint64_t value) {
    uint64_t root = 0;
    uint64_t bit = uint64_t(1) << 62;
    while (bit > value) bit >>= 2;
    while (bit != 0) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

// Square-and-multiply in Q16, truncating after each product. For base unity/2 and exponent 3 it
// returns 8192, which is 1/8. Exponent 0, or a negative exponent, returns unity.
int64_t powerQ16(int64_t base, int exponent) {
    int64_t result = unity;
    for (; exponent > 0; exponent >>= 1) {
        if (exponent & 1) result = (result * base) >> 16;
        base = (base * base) >> 16;
    }
    return result;
}

// Expects low <= high; the max is taken first, so if low were above high the result would be high.
int64_t clamp(int64_t value, int64_t low, int64_t high) { return std::min(std::max(value, low), high); }

// ------------------------------------------------------------------ pictures

struct Picture {
    // Width and height in pixels; a default Picture is 0 by 0 with no pixels.
    int width = 0;
    int height = 0;
    // Row-major 0xRRGGBB words, where 0 means unlit or transparent, depending on the consumer.
    std::vector<uint32_t> pixels;

    Picture() = default;
    Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    // at does no range check; get returns 0 outside the picture and set ignores outside points, so
    // drawing may run off any edge.
    uint32_t &at(int x, int y) { return pixels[size_t(y) * width + x]; }
    uint32_t get(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[size_t(y) * width + x];
    }
    void set(int x, int y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) at(x, y) = colour;
    }
};

// Each channel is clamped to 0..255 before packing, so overbright lighting saturates instead of
// carrying into the next channel's byte.
uint32_t rgb(int64_t red, int64_t green, int64_t blue) {
    return uint32_t(clamp(red, 0, 255) << 16 | clamp(green, 0, 255) << 8 | clamp(blue, 0, 255));
}
// These unpack the 0xRRGGBB layout that rgb packs.
int redOf(uint32_t colour) { return int(colour >> 16 & 0xFF); }
int greenOf(uint32_t colour) { return int(colour >> 8 & 0xFF); }
int blueOf(uint32_t colour) { return int(colour & 0xFF); }

// A lit pixel must never come out as the transparent word 0.
uint32_t visible(uint32_t colour) { return colour == 0 ? 0x000001 : colour; }

// Binary PBM (P4): any nonzero pixel becomes a set bit, leftmost first in bit 7. Each row is
// padded to whole bytes, and the padding bits stay clear because get returns 0 past the width. A
// 208-pixel row takes 26 bytes.
std::vector<uint8_t> pbmBytes(const Picture &picture) {
    const std::string header = "P4\n" + std::to_string(picture.width) + " " +
                               std::to_string(picture.height) + "\n";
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

// Binary PPM (P6) with maxval 255: three bytes a pixel in red, green, blue order, row-major like
// pixels. The top byte of each word is dropped.
std::vector<uint8_t> ppmBytes(const Picture &picture) {
    const std::string header = "P6\n" + std::to_string(picture.width) + " " +
                               std::to_string(picture.height) + "\n255\n";
    std::vector<uint8_t> bytes(header.begin(), header.end());
    for (uint32_t colour : picture.pixels) {
        bytes.push_back(uint8_t(redOf(colour)));
        bytes.push_back(uint8_t(greenOf(colour)));
        bytes.push_back(uint8_t(blueOf(colour)));
    }
    return bytes;
}

// ------------------------------------------------------------------ font

// Codes 32 to 95, then ` { | } ~, eight glyphs to a block of eight rows; '#' is lit.
// Stems are two pixels wide and bars one, so a line of text redrawn as balls, whose rows
// lie about twice as far apart as their columns, keeps even strokes. Column 7 is the
// gap between letters; row 7 is the gap between lines, used only by descenders, the
// bar and the underscore.
constexpr int artGlyphsPerBlock = 8;
// 72 strings, nine blocks of eight rows. The last block holds only five glyphs.
constexpr const char *glyphArt[] = {
    // space    !        "        #        $        %        &        '
    "........ ..##.... .##.##.. .##.##.. ...#.... ##...#.. .###.... ..##....",
    "........ ..##.... .##.##.. .##.##.. .#####.. ##..##.. ##.##... ..##....",
    "........ ..##.... .#..#... #######. ##.#.... ...##... .###.... .##.....",
    "........ ..##.... ........ .##.##.. .#####.. ..##.... .###.##. ........",
    "........ ..##.... ........ #######. ...#.##. .##..... ##.###.. ........",
    "........ ........ ........ .##.##.. .#####.. ##..##.. ##..##.. ........",
    "........ ..##.... ........ .##.##.. ...#.... #...##.. .###.##. ........",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // (        )        *        +        ,        -        .        /
    "...##... ..##.... ........ ........ ........ ........ ........ .....##.",
    "..##.... ...##... .##.##.. ..##.... ........ ........ ........ ....##..",
    ".##..... ....##.. ..###... ..##.... ........ ........ ........ ...##...",
    ".##..... ....##.. #######. ######.. ........ ######.. ........ ..##....",
    ".##..... ....##.. ..###... ..##.... ........ ........ ........ .##.....",
    "..##.... ...##... .##.##.. ..##.... ..##.... ........ ..##.... ##......",
    "...##... ..##.... ........ ........ ..##.... ........ ..##.... #.......",
    "........ ........ ........ ........ .##..... ........ ........ ........",
    // 0        1        2        3        4        5        6        7
    ".#####.. ...##... .#####.. .#####.. ....###. #######. ..####.. #######.",
    "##..###. ..###... ##...##. ##...##. ...####. ##...... .##..... .....##.",
    "##.####. .####... .....##. .....##. ..##.##. ######.. ##...... ....##..",
    "####.##. ...##... ...###.. ..####.. .##..##. .....##. ######.. ...##...",
    "###..##. ...##... .###.... .....##. #######. .....##. ##...##. ..##....",
    "##...##. ...##... ##...... ##...##. .....##. ##...##. ##...##. ..##....",
    ".#####.. .######. #######. .#####.. .....##. .#####.. .#####.. ..##....",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // 8        9        :        ;        <        =        >        ?
    ".#####.. .#####.. ........ ........ ....##.. ........ .##..... .#####..",
    "##...##. ##...##. ..##.... ..##.... ...##... ........ ..##.... ##...##.",
    "##...##. ##...##. ..##.... ..##.... ..##.... ######.. ...##... .....##.",
    ".#####.. .######. ........ ........ .##..... ........ ....##.. ...###..",
    "##...##. .....##. ........ ........ ..##.... ######.. ...##... ..##....",
    "##...##. ....##.. ..##.... ..##.... ...##... ........ ..##.... ........",
    ".#####.. .####... ..##.... ..##.... ....##.. ........ .##..... ..##....",
    "........ ........ ........ .##..... ........ ........ ........ ........",
    // @        A        B        C        D        E        F        G
    ".#####.. ..###... ######.. .#####.. #####... #######. #######. .#####..",
    "##...##. .##.##.. ##...##. ##...##. ##..##.. ##...... ##...... ##...##.",
    "##.####. ##...##. ##...##. ##...... ##...##. ##...... ##...... ##......",
    "##.####. ##...##. ######.. ##...... ##...##. ######.. ######.. ##.####.",
    "##.###.. #######. ##...##. ##...... ##...##. ##...... ##...... ##...##.",
    "##...... ##...##. ##...##. ##...##. ##..##.. ##...... ##...... ##...##.",
    ".#####.. ##...##. ######.. .#####.. #####... #######. ##...... .######.",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // H        I        J        K        L        M        N        O
    "##...##. ######.. .....##. ##...##. ##...... ##...##. ##...##. .#####..",
    "##...##. ..##.... .....##. ##..##.. ##...... ###.###. ###..##. ##...##.",
    "##...##. ..##.... .....##. ##.##... ##...... #######. ####.##. ##...##.",
    "#######. ..##.... .....##. ####.... ##...... ##.#.##. ##.####. ##...##.",
    "##...##. ..##.... ##...##. ##.##... ##...... ##...##. ##..###. ##...##.",
    "##...##. ..##.... ##...##. ##..##.. ##...... ##...##. ##...##. ##...##.",
    "##...##. ######.. .#####.. ##...##. #######. ##...##. ##...##. .#####..",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // P        Q        R        S        T        U        V        W
    "######.. .#####.. ######.. .#####.. ######.. ##...##. ##...##. ##...##.",
    "##...##. ##...##. ##...##. ##...##. ..##.... ##...##. ##...##. ##...##.",
    "##...##. ##...##. ##...##. ##...... ..##.... ##...##. ##...##. ##...##.",
    "######.. ##...##. ######.. .#####.. ..##.... ##...##. ##...##. ##.#.##.",
    "##...... ##.#.##. ##.##... .....##. ..##.... ##...##. .##.##.. #######.",
    "##...... ##..##.. ##..##.. ##...##. ..##.... ##...##. ..###... ###.###.",
    "##...... .###.##. ##...##. .#####.. ..##.... .#####.. ...#.... ##...##.",
    "........ ........ ........ ........ ........ ........ ........ ........",
    // X        Y        Z        [        \        ]        ^        _
    "##...##. ##..##.. #######. .####... ##...... ..####.. ...#.... ........",
    "##...##. ##..##.. .....##. .##..... .##..... ....##.. ..###... ........",
    ".##.##.. ##..##.. ....##.. .##..... ..##.... ....##.. .##.##.. ........",
    "..###... .####... ...##... .##..... ...##... ....##.. ##...##. ........",
    ".##.##.. ..##.... ..##.... .##..... ....##.. ....##.. ........ ........",
    "##...##. ..##.... .##..... .##..... .....##. ....##.. ........ ........",
    "##...##. ..##.... #######. .####... ......#. ..####.. ........ ........",
    "........ ........ ........ ........ ........ ........ ........ #######.",
    // `        {        |        }        ~
    ".##..... ...###.. ..##.... .###.... ........",
    "..##.... ..##.... ..##.... ...##... ........",
    "...#.... ..##.... ..##.... ...##... .###.##.",
    "........ ###..... ..##.... ....###. ##.###..",
    "........ ..##.... ..##.... ...##... ........",
    "........ ..##.... ..##.... ...##... ........",
    "........ ...###.. ..##.... .###.... ........",
    "........ ........ ..##.... ........ ........",
};
// Number of art rows; artIsWellFormed requires exactly 72.
constexpr int artRows = sizeof glyphArt / sizeof glyphArt[0];
// Codes 32..95 plus ` { | } ~.
constexpr int artGlyphs = 64 + 5;

using Glyph = std::array<uint8_t, 8>;
using GlyphSet = std::array<Glyph, 128>;

// A constexpr strlen, so that the art can be checked at compile time.
constexpr int artLength(const char *text) {
    int length = 0;
    while (text[length] != '\0') length++;
    return length;
}

// Every art row holds its block's glyphs, eight pixels each, one blank between them.
constexpr bool artIsWellFormed() {
    // Rows 0..63 must be 71 characters (eight glyphs of 8 with seven spaces); rows 64..71 must be
    // 44 (five glyphs).
    if (artRows != 9 * 8) return false;
    for (int row = 0; row < artRows; row++) {
        const int glyphs = row < 64 ? artGlyphsPerBlock : 5;
        if (artLength(glyphArt[row]) != glyphs * 9 - 1) return false;
        for (int i = 0; i < glyphs * 9 - 1; i++) {
            const char c = glyphArt[row][i];
            const bool gap = i % 9 == 8;
            // Every ninth character must be the separating space, and every other character '#' or
            // '.'.
            if (gap ? c != ' ' : c != '#' && c != '.') return false;
        }
    }
    return true;
}
// A malformed row stops the build, so a stray character cannot silently shift every later glyph.
static_assert(artIsWellFormed(), "every glyph art row is eight cells of eight pixels");

// Each art row becomes one byte, with the leftmost pixel in bit 7. 'A' is art index 33: block 4,
// column 9, which is the second glyph in the block labelled @ A B....
constexpr Glyph artGlyph(int artIndex) {
    Glyph glyph{};
    const int block = artIndex / artGlyphsPerBlock;
    const int column = artIndex % artGlyphsPerBlock * 9;
    for (int row = 0; row < 8; row++)
        for (int bit = 0; bit < 8; bit++)
            if (glyphArt[block * 8 + row][column + bit] == '#') glyph[row] |= uint8_t(0x80 >> bit);
    return glyph;
}

// Control codes, tab among them, and code 127 stay blank; lower case repeats upper case.
constexpr GlyphSet buildGlyphs() {
    // Starts all-zero, so every code not assigned below draws nothing.
    GlyphSet glyphs{};
    // Art indices 0..63 map straight onto codes 32..95, for example '0' (48) from art 16.
    for (int code = 32; code < 96; code++) glyphs[code] = artGlyph(code - 32);
    glyphs['`'] = artGlyph(64);
    // Lower case copies upper case: 'a' (97) takes glyphs[65].
    for (int code = 'a'; code <= 'z'; code++) glyphs[code] = glyphs[code - 32];
    glyphs['{'] = artGlyph(65);
    glyphs['|'] = artGlyph(66);
    glyphs['}'] = artGlyph(67);
    glyphs['~'] = artGlyph(68);
    // buildGlyphs runs at compile time, so glyphSet is a constant table.
    return glyphs;
}
constexpr GlyphSet glyphSet = buildGlyphs();
static_assert(artGlyphs == 69, "64 glyphs for codes 32..95 and five more");

// A 16 by 8 grid of 8-pixel cells, where code c sits at column c % 16 and row c / 16. 'A' (65)
// lands at x 8, y 32.
Picture fontSheet() {
    Picture sheet(128, 64);
    for (int code = 0; code < 128; code++)
        for (int row = 0; row < 8; row++)
            for (int bit = 0; bit < 8; bit++)
                if (glyphSet[code][row] & (0x80 >> bit))
                    sheet.at(code % 16 * 8 + bit, code / 16 * 8 + row) = 0xFFFFFF;
    return sheet;
}

// ------------------------------------------------------------------ letter shapes

// The four letters of the name as shapes in a box, tested at any point given in
// sixteenths of a pixel, so the same outlines serve the one-bit logo and the
// supersampled cylinder logo.
struct LetterBox {
    int64_t width, height;  // sixteenths of a pixel
    int64_t stem, bar;      // vertical and horizontal stroke thickness
    int64_t radius;         // outer rounding
};

// The box is half-open. A point counts as in a corner only when it lies beyond that corner's
// centre on both axes, and there it must be within the radius. A radius of 0 puts the centre on
// the box corner, so no point qualifies and the corner stays square.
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
        // Strict comparison, so points at exactly the radius stay inside.
        if (dx * dx + dy * dy > radii[corner] * radii[corner]) return false;
    }
    return true;
}

// A slanted stroke: between rows top and bottom, width pixels to the right of a left
// edge that runs from leftAtTop to leftAtBottom.
bool inSlant(int64_t x, int64_t y, int64_t top, int64_t bottom, int64_t leftAtTop, int64_t leftAtBottom,
             int64_t width) {
    // Half-open rows; requires bottom > top, because the slant divides by their difference.
    if (y < top || y >= bottom) return false;
    // The left edge is interpolated linearly down the rows: halfway down it is midway between
    // leftAtTop and leftAtBottom.
    const int64_t left = leftAtTop + (leftAtBottom - leftAtTop) * (y - top) / (bottom - top);
    return x >= left && x < left + width;
}

// Only the letters of logoName have shapes; any other letter is empty.
bool inLetter(char letter, int64_t x, int64_t y, const LetterBox &box) {
    const int64_t w = box.width, h = box.height, s = box.stem, b = box.bar, r = box.radius;
    // Diagonal strokes are one and a half stems wide, measured across a row.
    const int64_t slant = s * 3 / 2;
    // The bowl of P and R fills the top five eighths of the letter.
    const int64_t bowl = h * 5 / 8;
    // The inner corner radius follows the outer one less a stem, but never drops below a third of
    // a stem.
    const int64_t inner = std::max(r - s, s / 3);
    switch (letter) {
    // The top bar is rounded at the top left and the bottom bar at the bottom right. The diagonal
    // runs from the top right to the bottom left and starts and ends one unit inside the bars, so
    // no seam opens between them.
    case 'Z':
        return inRoundBox(x, y, 0, 0, w, b, {r / 2, 0, 0, 0}) ||
               inRoundBox(x, y, 0, h - b, w, h, {0, 0, r / 2, 0}) ||
               inSlant(x, y, b - 1, h - b + 1, w - slant, 0, slant);
    // A rounded box with an inset rounded box removed: stems at the sides, bars at the top and
    // bottom.
    case 'O':
        return inRoundBox(x, y, 0, 0, w, h, {r, r, r, r}) &&
               !inRoundBox(x, y, s, b, w - s, h - b, {inner, inner, inner, inner});
    case 'P':
    case 'R': {
        const bool stem = inRoundBox(x, y, 0, 0, s, h, {0, 0, 0, 0});
        const bool bowlShape = inRoundBox(x, y, 0, 0, w, bowl, {0, r, r, 0}) &&
                               !inRoundBox(x, y, s, b, w - s, bowl - b, {0, inner, inner, 0});
        // The R's leg leaves where the bowl's lower bar begins and ends against the right edge.
        const bool leg = letter == 'R' && inSlant(x, y, bowl - b, h, w / 2 - slant / 2, w - slant, slant);
        return stem || bowlShape || leg;
    }
    default:
        return false;
    }
}

// Four letters, read by inName at indices 0..3.
constexpr char logoName[] = "ZORP";

// Whether a point (sixteenths of a pixel) lies in the name set with the given letter
// box and gap between letters.
bool inName(int64_t x, int64_t y, const LetterBox &box, int64_t gap) {
    // Negative x is rejected first because integer division truncates toward zero, which would map
    // x = -5 into letter 0.
    if (x < 0) return false;
    const int64_t pitch = box.width + gap;
    // Each letter owns a cell of box width plus gap. Every shape stays within box.width, so the
    // gap is empty. With a 704-wide box and a 128 gap, x = 900 is local x 68 of the O.
    const int64_t index = x / pitch;
    if (index >= 4) return false;
    return inLetter(logoName[index], x - index * pitch, y, box);
}

// ------------------------------------------------------------------ logo

// White letters with a solid rim and an inside that thins into lines toward the
// bottom, over a dithered shadow; one bit per pixel, as the scope part wants it.
Picture logoPicture() {
    // 208 pixels fit the name, which is 4 x 44 + 3 x 8 = 200 pixels, after a 3-pixel margin, with
    // room for the 3-pixel shadow to the right and below.
    constexpr int pictureWidth = 208, pictureHeight = 56, marginLeft = 3, marginTop = 3, shadowOffset = 3;
    // In sixteenths: letters 44 by 48 pixels, stems 12, bars 10, and corners rounded with radius
    // 14.
    const LetterBox box{44 * 16, 48 * 16, 12 * 16, 10 * 16, 14 * 16};
    const int64_t gap = 8 * 16;
    auto inside = [&](int x, int y) {
        // Tests the pixel's centre, which is half a pixel (8 sixteenths) in from its corner.
        return inName((x - marginLeft) * 16 + 8, (y - marginTop) * 16 + 8, box, gap);
    };
    // near is true when any pixel in the (2 reach + 1) square lies in a letter; core is true only
    // when every one of them does.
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
            // Letter pixels within two pixels of an edge fail core and stay lit, which keeps a
            // solid rim round every hollowed-out inside.
            if (inside(x, y)) lit = !core(x, y, 2) || !gapRow;
            else if (!near(x, y, 1)) lit = inside(x - shadowOffset, y - shadowOffset) && (x + y) % 2 == 0;
            if (lit) logo.at(x, y) = 0xFFFFFF;
        }
    }
    return logo;
}

// ------------------------------------------------------------------ cylinder logo

// The name wrapped round a lit metal tube: rows are mapped through the arc sine, so the
// letters crowd together toward the top and bottom of the tube as on a real cylinder.
Picture cylinderLogoPicture() {
    // Each pixel averages a 4 by 4 grid of subsamples.
    constexpr int pictureWidth = 320, pictureHeight = 56, subdivisions = 4;
    // There are 224 subrows in all. Their centres, measured in half subrows, run 1..447, so
    // subtracting 224 and dividing by 224 places each one between -1 and 1 on the tube.
    constexpr int64_t tubeRadius = pictureHeight * subdivisions;                // half the height, in half subrows
    constexpr int64_t capWidth = 7;                           // how far the rounded ends recede
    const LetterBox box{58 * 16, 48 * 16, 14 * 16, 10 * 16, 16 * 16};
    const int64_t gap = 10 * 16;
    // 4 x 928 + 3 x 160 = 4192 sixteenths (262 pixels), centred in 5120, so the name starts 29
    // pixels in.
    const int64_t nameWidth = 4 * box.width + 3 * gap;
    const int64_t nameLeft = (pictureWidth * 16 - nameWidth) / 2;
    // The phase of 64 degrees: rows this far round the tube meet the top or bottom edge of the
    // letters.
    const int64_t letterSpan = quarterTurn / 90 * 64;        // letters cover -64..64 degrees
    // Light from above and in front; Blinn half vector for the highlight.
    const int64_t lightY = -36044, lightZ = 54721;              // (0, -0.55, 0.835)
    const int64_t halfY = -18807, halfZ = 62783;                // normalised (0, -0.55, 1.835)

    // Shifts a point on the picture into the name's own coordinates.
    auto inText = [&](int64_t x, int64_t v) {
        return inName(x - nameLeft, v, box, gap);
    };
    auto nearText = [&](int64_t x, int64_t v) {
        // Checks a 3 by 3 grid spaced a pixel and a half apart, so near-text gives a dark halo up
        // to about that far from the letters.
        constexpr int64_t reach = 24;  // a pixel and a half
        for (int64_t dy = -reach; dy <= reach; dy += reach)
            for (int64_t dx = -reach; dx <= reach; dx += reach)
                if (inText(x + dx, v + dy)) return true;
        return false;
    };

    Picture logo(pictureWidth, pictureHeight);
    for (int y = 0; y < pictureHeight; y++) {
        // Vertical position of the pixel's centre on the tube: y = 0 gives (4 - 224) / 224 of
        // unity, about -0.98.
        const int64_t rowSine = ((2 * y + 1) * subdivisions - tubeRadius) * unity / tubeRadius;  // pixel centre
        // How far the surface faces the viewer there, which is the length of the other side of the
        // unit circle.
        const int64_t rowCosine = int64_t(squareRoot(uint64_t(unity * unity - rowSine * rowSine)));
        // The ends recede by up to capWidth pixels at the top and bottom rows and not at all at
        // the middle, rounding the tube's outline.
        const int64_t cap = capWidth * (unity - rowCosine);                         // Q16 pixels
        int64_t red = 0, green = 0, blue = 0;
        for (int x = 0; x < pictureWidth; x++) {
            const int64_t centre = (2 * x + 1) * unity / 2;
            // Pixels beyond the rounded ends are skipped and stay 0, which leaves them
            // transparent.
            if (centre < cap || centre > pictureWidth * unity - cap) continue;
            red = green = blue = 0;
            for (int subY = 0; subY < subdivisions; subY++) {
                const int64_t tubeSine = ((2 * (y * subdivisions + subY) + 1) - tubeRadius) * unity / tubeRadius;
                const int64_t tubeCosine = int64_t(squareRoot(uint64_t(unity * unity - tubeSine * tubeSine)));
                // Each subrow maps through its angle round the tube, not its height, so equal
                // steps in angle become letter rows that crowd together toward the edges.
                const int64_t angle = arcSine(tubeSine);
                // Angle 0 reads the middle of the letter box and plus or minus letterSpan read its
                // top and bottom edges; rows beyond 64 degrees fall outside the letters.
                const int64_t v = box.height / 2 + angle * (box.height / 2) / letterSpan;
                // Lambert shading with the normal (0, tubeSine, tubeCosine); it is 0 where the
                // surface faces away from the light.
                const int64_t diffuse = std::max<int64_t>(0, (lightY * tubeSine + lightZ * tubeCosine) >> 16);
                const int64_t highlight =
                    powerQ16(std::max<int64_t>(0, (halfY * tubeSine + halfZ * tubeCosine) >> 16), 48);
                // Bounced light, only on the lower half where tubeSine is positive, and strongest
                // at the grazing edge.
                const int64_t rim = powerQ16(unity - tubeCosine, 2) * std::max<int64_t>(0, tubeSine) >> 16;
                for (int subX = 0; subX < subdivisions; subX++) {
                    const int64_t u = x * 16 + subX * 4 + 2;
                    int64_t baseRed, baseGreen, baseBlue, shine;
                    // Two dark bands near each end, mirrored about the middle.
                    const bool ring = (x >= 9 && x < 12) || (x >= 15 && x < 17) ||
                                      (x >= pictureWidth - 12 && x < pictureWidth - 9) ||
                                      (x >= pictureWidth - 17 && x < pictureWidth - 15);
                    // Text wins over its halo, the halo over the bands, and the bands over the
                    // plain tube.
                    if (inText(u, v)) {
                        baseRed = 255, baseGreen = 196, baseBlue = 64, shine = 255;
                    } else if (nearText(u, v)) {
                        baseRed = 40, baseGreen = 20, baseBlue = 8, shine = 60;
                    } else if (ring) {
                        baseRed = 30, baseGreen = 44, baseBlue = 110, shine = 120;
                    } else {
                        baseRed = 70, baseGreen = 100, baseBlue = 210, shine = 200;
                    }
                    // A small ambient floor (9000 of 65536) plus up to 56000 from the diffuse
                    // term.
                    const int64_t light = 9000 + (diffuse * 56000 >> 16);
                    // Each channel adds the shaded base, the highlight scaled by the region's
                    // shine, and a blue-leaning rim. The sums grow over the 16 subsamples.
                    red += (baseRed * light >> 16) + (shine * highlight >> 16) + (50 * rim >> 16);
                    green += (baseGreen * light >> 16) + (shine * highlight >> 16) + (70 * rim >> 16);
                    blue += (baseBlue * light >> 16) + (shine * highlight >> 16) + (140 * rim >> 16);
                }
            }
            constexpr int samplesPerPixel = subdivisions * subdivisions;
            // Averages the 16 subsamples; visible keeps a black result inside the tube from
            // reading as transparent.
            logo.at(x, y) = visible(rgb(red / samplesPerPixel, green / samplesPerPixel, blue / samplesPerPixel));
        }
    }
    return logo;
}

// ------------------------------------------------------------------ balls

struct BallRecipe {
    // Width and height in pixels of the square picture.
    int diameter;
    // The base colour as 0xRRGGBB, before shading.
    uint32_t colour;
};

// Fourteen hues round the wheel, then silver and bronze. Ball o is the one the wave
// part enlarges up to 126 pixels, so it is one of the largest.
constexpr BallRecipe ballRecipes[16] = {
    {32, 0xE82828}, {30, 0xF88214}, {28, 0xF4DC28}, {26, 0x96E628}, {24, 0x28C846}, {26, 0x1EC8A0},
    {28, 0x28D2F0}, {30, 0x468CFA}, {32, 0x3246E6}, {30, 0x6E3CDC}, {28, 0xAA46E6}, {26, 0xE632C8},
    {24, 0xFA78AA}, {26, 0xC8C8D2}, {32, 0xFF9A3C}, {28, 0xAA6432},
};

// A lit sphere: Lambert shading from the upper left, a Blinn highlight, a little
// light bounced up from below onto the rim. Pixels whose centre lies outside the disc
// are 0; inside, the darkest shade is kept above 0 so that nothing there is see-through.
Picture ballPicture(const BallRecipe &recipe) {
    // The ball's diameter, which is also the picture's size.
    const int d = recipe.diameter;
    const int64_t lightX = -29515, lightY = -39358, lightZ = 43291;  // (-0.45, -0.60, 0.66)
    const int64_t halfX = -16195, halfY = -21593, halfZ = 59716;     // with the view (0, 0, 1)
    Picture ball(d, d);
    for (int y = 0; y < d; y++) {
        for (int x = 0; x < d; x++) {
            // Offsets in half pixels keep the centres symmetric: with d = 4, x = 0 gives -3 and x
            // = 3 gives 3.
            const int64_t dx = 2 * x + 1 - d, dy = 2 * y + 1 - d;  // half pixels from the centre
            // Non-negative exactly when the pixel centre is within d half pixels of the centre,
            // that is within the disc of diameter d pixels.
            const int64_t rest = int64_t(d) * d - dx * dx - dy * dy;
            if (rest < 0) continue;
            const int64_t normalX = dx * unity / d, normalY = dy * unity / d;
            // sqrt(rest << 32) is sqrt(rest) in Q16, so dividing by d gives the normal's depth.
            // The centre of the ball gives sqrt(d^2 2^32) / d = unity.
            const int64_t normalZ = int64_t(squareRoot(uint64_t(rest) << 32)) / d;
            const int64_t diffuse =
                std::max<int64_t>(0, (normalX * lightX + normalY * lightY + normalZ * lightZ) >> 16);
            const int64_t facing = std::max<int64_t>(0, (normalX * halfX + normalY * halfY + normalZ * halfZ) >> 16);
            const int64_t highlight = powerQ16(facing, 40);
            // Light bounced onto the lower rim: zero where the normal faces the viewer and zero on
            // the upper half.
            const int64_t bounce = powerQ16(unity - normalZ, 2) * std::max<int64_t>(0, normalY) >> 16;
            // An 8000 ambient floor, so the far side stays slightly lit.
            const int64_t light = 8000 + (diffuse * 58000 >> 16) + (bounce * 22000 >> 16);
            auto channel = [&](int base) {
                // The highlight adds the same white to every channel; rgb then clamps any sum past
                // 255.
                return (base * light >> 16) + (255 * highlight >> 16);
            };
            const uint32_t colour = recipe.colour;
            ball.at(x, y) = visible(rgb(channel(redOf(colour)), channel(greenOf(colour)), channel(blueOf(colour))));
        }
    }
    return ball;
}

// ------------------------------------------------------------------ synthesis

constexpr int rate = 44100;
// One second of sound; the looping samples are exactly this long.
constexpr int secondLength = rate;

// Position of a step when a second holds perSecond steps (120 beats a minute: 8 sixteenths).
constexpr int stepStart(int step, int perSecond = 8) { return int(int64_t(step) * rate / perSecond); }

// Phase units per sample are milliHertz x 2^32 / (rate x 1000), rounded down. 440 Hz at 44100
// gives about 42,852,281.
uint32_t phaseIncrement(int64_t milliHertz) { return uint32_t((milliHertz << 32) / (int64_t(rate) * 1000)); }

// Equal temperament from A4 = 440 Hz, MIDI note numbers, in thousandths of a hertz.
int64_t noteMilliHertz(int note) {
    // Ratios for the twelve semitones above A in Q16; entry 0 is unity.
    constexpr int64_t semitone[12] = {65536, 69433, 73562, 77936, 82570, 87480,
                                       92682, 98193, 104032, 110218, 116772, 123715};
    const int offset = note - 69;
    // Floor division by 12 for negative offsets. Note 57 gives offset -12, octave -1 and index 0,
    // so 440000 >> 1 = 220000. Note 60 gives index 3 and 261625 thousandths of a hertz.
    const int octave = offset >= 0 ? offset / 12 : -((11 - offset) / 12);
    const int64_t within = 440000 * semitone[offset - octave * 12] >> 16;
    return octave >= 0 ? within << octave : within >> -octave;
}
// Whole hertz in thousandths, the unit every pitch here is given in.
constexpr int64_t hertz(int64_t wholeHertz) { return wholeHertz * 1000; }

// 1 at t = 0 falling to 0 at length, as (1 - t / length) ^ power.
int64_t falling(int64_t t, int64_t length, int power) {
    // Requires length > 0. Past length it is 0 for good, and before t = 0 it stays at unity.
    // Halfway with power 2 it gives unity / 4.
    if (t <= 0) return unity;
    if (t >= length) return 0;
    return powerQ16((length - t) * unity / length, power);
}
// 0 at t = 0 rising straight to 1 at length.
int64_t rising(int64_t t, int64_t length) {
    // Linear: rising(3, 6) is 32768. Callers pass negative t to get 0 and large t to hold at
    // unity.
    if (t <= 0) return 0;
    if (t >= length) return unity;
    return t * unity / length;
}

int64_t softClip(int64_t x) {  // x - 4/27 x^3 on -1.5..1.5, flat beyond
    // At x = 1.5 the curve gives 1.5 - 4/27 x 3.375 = 1 with zero slope, so it meets the flat part
    // smoothly. Output never leaves -unity..unity.
    x = clamp(x, -3 * unity / 2, 3 * unity / 2);
    return x - ((((x * x) >> 16) * x >> 16) * 4 / 27);
}

class Noise {
public:
    // The generator's whole state is 32 bits, so two Noise objects with the same seed give
    // identical sequences.
    explicit Noise(uint32_t seed) : state_(seed) {}
    int64_t next() {  // Q16, -1..1
        state_ = state_ * 1664525u + 1013904223u;
        // The signed top 17 bits of the state give -65536..65535.
        return int64_t(int32_t(state_) >> 15);
    }

private:
    uint32_t state_;
};

// A saw with its step smoothed over one sample each side (polynomial band limiting).
int64_t sawWave(uint32_t phase, uint32_t increment) {
    // phase >> 15 runs 0..131071, so subtracting unity gives a rising ramp from -1 to just under
    // 1.
    int64_t value = int64_t(phase >> 15) - unity;
    // The phase advance per sample, in Q16 of a period. It is at least 1 so that the divisions
    // below never divide by zero. At 440 Hz it is about 653, so the smoothing spans about 1% of a
    // period on each side of the wrap.
    const int64_t step = std::max<int64_t>(increment >> 16, 1);
    const int64_t position = phase >> 16;
    // Just after the wrap, t goes from 0 to 1 and the correction 2t - t^2 - 1 fades from -1 to 0.
    if (position < step) {
        const int64_t t = position * unity / step;
        value -= 2 * t - (t * t >> 16) - unity;
    } else if (position > unity - step) {
        const int64_t t = (position - unity) * unity / step;
        value -= (t * t >> 16) + 2 * t + unity;
    }
    return value;
}
int64_t pulseWave(uint32_t phase, uint32_t increment, uint32_t width) {
    // Two saws a width apart, subtracted: the ramps cancel, leaving a step up and a step down each
    // period, both band-limited. A width of 0x40000000 is a quarter of a period.
    return (sawWave(phase, increment) - sawWave(phase + width, increment)) / 2;
}

// Two-pole state-variable filter, run twice per sample: with the cutoff kept below
// 13 hz it stays stable for every damping up to 1.75.
class Filter {
public:
    // cutoff in thousandths of a hertz; damping from 7/4 (soft) down toward 0 (ringing).
    void run(int64_t input, int64_t cutoff, int64_t damping) {
        // phaseIncrement / 4 is the angle pi x cutoff / (2 x rate), so f is 2 sin of that angle:
        // the usual state-variable coefficient at the doubled rate of two passes a sample. The
        // clamp holds the cutoff at 20 Hz to 13 kHz.
        const int64_t f = 2 * sine(phaseIncrement(clamp(cutoff, hertz(20), hertz(13000))) / 4);
        for (int pass = 0; pass < 2; pass++) {
            // low uses the old band, high uses the new low, and band uses the new high. This order
            // is the one the stability claim above rests on.
            low += f * band >> 16;
            high = input - low - (damping * band >> 16);
            band += f * high >> 16;
        }
    }
    // Callers read all three outputs after run, and they hold the second pass's values. The state
    // persists between calls, so a Filter must be kept for the whole of a sound.
    int64_t low = 0, band = 0, high = 0;
};

// One sample being made. A loop wraps whatever runs past its end round to its start,
// so a tail rings on into the next pass and the loop point never clicks.
class Track {
public:
    // A looping track wraps writes with %, so indices must not be negative. A one-shot track drops
    // anything past its end.
    Track(int length, bool loops) : values_(size_t(length), 0), loops_(loops) {}
    int length() const { return int(values_.size()); }
    void add(int64_t index, int64_t value) {
        // In a one-second loop, index 44200 lands on 100.
        if (loops_) index %= length();
        else if (index >= length()) return;
        values_[size_t(index)] += value;
    }
    // A mutable reference, so makeSample can level the values in place.
    std::vector<int64_t> &values() { return values_; }

private:
    std::vector<int64_t> values_;
    bool loops_;
};

// ---- drums

void kick(Track &track, int start, int length, int64_t top, int64_t bottom, uint32_t seed) {
    // The seed only affects the click's noise.
    Noise noise(seed);
    uint32_t phase = 0;
    for (int t = 0; t < length; t++) {
        // The pitch glides from top to bottom over the first quarter of the hit, cubically, then
        // holds. The kick in renderKick falls from 170 to 48 Hz over 4410 samples.
        const int64_t pitch = bottom + ((top - bottom) * falling(t, length / 4, 3) >> 16);
        phase += phaseIncrement(pitch);
        // The sine is driven half again past full scale into softClip, which flattens its tops,
        // and then fades quadratically over the whole length.
        const int64_t body = softClip(sine(phase) * 3 / 2) * falling(t, length, 2) >> 16;
        // A burst of noise lasting 160 samples, with a 4-sample rise; the final shift also scales
        // it to a quarter.
        const int64_t click = (noise.next() * falling(t, 160, 2) >> 16) * rising(t, 4) >> 18;
        track.add(start + t, body + click);
    }
}

void snare(Track &track, int start, int64_t level, uint32_t seed) {
    Noise noise(seed);
    Filter colour;
    // Phases of the two tonal partials; the high one stays at 330 Hz.
    uint32_t low = 0, high = 0;
    const int length = rate / 4;
    for (int t = 0; t < length; t++) {
        // The low partial starts at 240 Hz and settles to 180 over 600 samples.
        low += phaseIncrement(hertz(180) + hertz(60) * falling(t, 600, 2) / unity);
        high += phaseIncrement(hertz(330));
        const int64_t tone = (sine(low) + sine(high) / 2) * falling(t, 3500, 2) >> 16;
        // Noise with damping unity; the band and high outputs mixed below give the rattle.
        colour.run(noise.next(), hertz(5200), unity);
        const int64_t rattle = (colour.band + colour.high / 2) * falling(t, length, 3) >> 16;
        // Tone at 70% plus the rattle, with an 8-sample rise, all scaled by level in Q16.
        track.add(start + t, (tone * 7 / 10 + rattle) * rising(t, 8) / unity * level >> 16);
    }
}

void clap(Track &track, int start, uint32_t seed) {
    Noise noise(seed);
    Filter body;
    // Three bursts fill the first 1200 samples, then one long tail.
    constexpr int burst = 400;  // 9 ms between the hands of the clap
    const int length = rate / 4;
    for (int t = 0; t < length; t++) {
        body.run(noise.next(), hertz(1200), unity * 6 / 10);
        // The tail is quartic over the rest of the quarter second. During the bursts its t is
        // negative, so the value is replaced on the next line.
        int64_t envelope = falling(t - 3 * burst, length - 3 * burst, 4);
        if (t < 3 * burst) envelope = falling(t % burst, burst, 2);
        // The 6-sample rise restarts every 400 samples, in the tail as well, so each burst begins
        // without a click.
        track.add(start + t, body.band * envelope / unity * rising(t % burst, 6) >> 16);
    }
}

// Six square waves at unrelated pitches, high-passed: a metallic cymbal colour.
int64_t metal(std::array<uint32_t, 6> &phases, const std::array<int64_t, 6> &milliHertz) {
    // Each oscillator is a square at ±unity; dividing by six keeps the sum within ±unity. The
    // caller keeps the phases between calls.
    int64_t sum = 0;
    for (size_t i = 0; i < phases.size(); i++) {
        phases[i] += phaseIncrement(milliHertz[i]);
        sum += phases[i] < 0x80000000u ? unity : -unity;
    }
    return sum / 6;
}
// Six pitches from 205.3 Hz to 800 Hz with no simple ratios between them, shared by the hat and
// the ride.
constexpr std::array<int64_t, 6> metalHertz = {hertz(205) + 300, hertz(304) + 400, hertz(369) + 600,
                                                hertz(522) + 700, hertz(540), hertz(800)};

void hat(Track &track, int start, int length, int64_t level, uint32_t seed) {
    Noise noise(seed);
    // Two filters in series: the high-pass output of the first feeds the low-pass of the second.
    Filter bright, soft;
    std::array<uint32_t, 6> phases{};
    for (int t = 0; t < length; t++) {
        const int64_t source = metal(phases, metalHertz) + noise.next() / 2;
        bright.run(source, hertz(7500), unity * 9 / 10);
        soft.run(bright.high, hertz(13000), unity * 3 / 2);  // takes the fizz off the top
        // Cubic decay over length, a 10-sample rise, and level in Q16.
        track.add(start + t, soft.low * falling(t, length, 3) / unity * rising(t, 10) / unity * level >> 16);
    }
}

void ride(Track &track, int start, int64_t level, uint32_t seed) {
    Noise noise(seed);
    Filter bright;
    std::array<uint32_t, 6> phases{};
    // 0.7 seconds.
    const int length = rate * 7 / 10;
    for (int t = 0; t < length; t++) {
        const int64_t source = metal(phases, metalHertz) + noise.next() / 4;
        bright.run(source, hertz(5500), unity / 3);
        // A 3.2 kHz ping whose phase is t times a fixed increment rather than an accumulated sum.
        // It lasts about 3000 samples at a quarter of the level.
        const int64_t ping = sine(uint32_t(int64_t(t) * phaseIncrement(hertz(3200)))) * falling(t, 3000, 2) >> 18;
        // The band and high outputs are averaged, then the ping is added before the envelope and
        // level.
        track.add(start + t, ((bright.band + bright.high) / 2 + ping) * falling(t, length, 2) / unity *
                                 rising(t, 10) / unity * level >> 16);
    }
}

void tom(Track &track, int start, int64_t milliHertz, uint32_t seed) {
    Noise noise(seed);
    uint32_t phase = 0;
    // 0.3 seconds.
    const int length = rate * 3 / 10;
    for (int t = 0; t < length; t++) {
        // The pitch starts 60% high and drops quadratically to milliHertz over the first third. A
        // 196 Hz tom starts at 313.6 Hz.
        phase += phaseIncrement(milliHertz + milliHertz * 6 / 10 * falling(t, length / 3, 2) / unity);
        const int64_t body = sine(phase) * falling(t, length, 2) >> 16;
        // Noise at a sixth of full scale for the first 900 samples.
        const int64_t skin = (noise.next() * falling(t, 900, 2) >> 16) / 6;
        track.add(start + t, (body + skin) * rising(t, 6) >> 16);
    }
}

void rimshot(Track &track, int start, uint32_t seed) {
    Noise noise(seed);
    Filter crack;
    uint32_t wood = 0, shell = 0;
    // 0.1 seconds.
    const int length = rate / 10;
    for (int t = 0; t < length; t++) {
        wood += phaseIncrement(hertz(1720));
        shell += phaseIncrement(hertz(470));
        crack.run(noise.next(), hertz(3000), unity / 2);
        // Two partials; the lower one rings almost twice as long.
        const int64_t tone = (sine(wood) * falling(t, 1400, 2) + sine(shell) * falling(t, 2600, 2)) >> 16;
        track.add(start + t, (tone + crack.band * falling(t, 700, 2) / unity) * rising(t, 4) >> 16);
    }
}

void shaker(Track &track, int start, int length, int64_t level, uint32_t seed) {
    Noise noise(seed);
    Filter grain;
    // The first third swells in and the rest dies away.
    const int attack = length / 3;
    for (int t = 0; t < length; t++) {
        grain.run(noise.next(), hertz(9000), unity * 7 / 10);
        // The squared rise makes the onset soft. Shaker steps of 2756 samples swell over 918 of
        // them.
        const int64_t envelope = t < attack ? powerQ16(rising(t, attack), 2) : falling(t - attack, length - attack, 2);
        track.add(start + t, grain.band * envelope / unity * level >> 16);
    }
}

// ---- tuned voices

// A saw bass note through a resonant low-pass whose cutoff falls from bright to dark.
void bassNote(Track &track, int start, int length, int note, int64_t bright) {
    Filter tone;
    uint32_t saw = 0, sub = 0;
    const uint32_t increment = phaseIncrement(noteMilliHertz(note));
    // Runs 400 samples past length for the release; whatever passes a loop's end wraps to its
    // start.
    for (int t = 0; t < length + 400; t++) {
        saw += increment;
        // Half the increment gives a sine an octave below.
        sub += increment / 2;
        // The cutoff starts at 180 Hz plus bright and falls cubically back to 180 Hz over the
        // note.
        tone.run(sawWave(saw, increment) + sine(sub) / 2, hertz(180) + bright * falling(t, length, 3) / unity,
                 unity / 2);
        // An 80-sample attack while the note is held, then a straight 400-sample fade.
        const int64_t gate = t < length ? rising(t, 80) : falling(t - length, 400, 1);
        track.add(start + t, softClip(tone.low) * gate >> 16);
    }
}

void subNote(Track &track, int start, int length, int note) {
    uint32_t phase = 0;
    const uint32_t increment = phaseIncrement(noteMilliHertz(note));
    // Runs 600 samples past length for the release.
    for (int t = 0; t < length + 600; t++) {
        phase += increment;
        const int64_t gate = t < length ? rising(t, 220) : falling(t - length, 600, 2);
        // phase * 2 wraps to twice the frequency, adding a quiet second harmonic before gentle
        // clipping.
        const int64_t tone = softClip((sine(phase) + sine(phase * 2) / 4) * 5 / 4);
        track.add(start + t, tone * gate >> 16);
    }
}

// A supersaw chord: three detuned saws per note.
void chordHit(Track &track, int start, int length, const std::vector<int> &notes, int64_t bright, uint32_t seed) {
    // The seed only decides the starting phases.
    Noise scatter(seed);
    std::vector<uint32_t> phases;
    std::vector<uint32_t> increments;
    for (int note : notes) {
        // Detuned by -0.7%, 0 and +0.6% of the note's pitch.
        for (int spread : {-7, 0, 6}) {
            const int64_t milliHertz = noteMilliHertz(note);
            increments.push_back(phaseIncrement(milliHertz + milliHertz * spread / 1000));
            // next() is -65536..65535; shifting it left by 14 spreads it across the full 32-bit
            // phase range, with the bits above 32 dropped.
            phases.push_back(uint32_t(scatter.next()) << 14);
        }
    }
    Filter tone;
    for (int t = 0; t < length; t++) {
        int64_t sum = 0;
        for (size_t i = 0; i < phases.size(); i++) {
            phases[i] += increments[i];
            sum += sawWave(phases[i], increments[i]);
        }
        // The mean of the saws, doubled. The cutoff falls from 500 Hz plus bright to 500 Hz over
        // the note.
        tone.run(sum / int64_t(phases.size()) * 2, hertz(500) + bright * falling(t, length, 2) / unity, unity * 3 / 4);
        // A quadratic decay and a 60-sample attack.
        track.add(start + t, tone.low * falling(t, length, 2) / unity * rising(t, 60) >> 16);
    }
}

void pluckString(Track &track, int start, int length, int note, uint32_t seed) {
    Noise noise(seed);
    // The averaging adds half a sample of delay, so the truncated length tunes it.
    const int delay = int(int64_t(rate) * 1000 / noteMilliHertz(note));
    std::vector<int64_t> line(size_t(delay), 0);
    Filter soften;
    // Fills the line with noise that has been low-passed, which is the initial pluck.
    for (auto &value : line) {
        soften.run(noise.next(), hertz(3500), unity);
        value = soften.low;
    }
    int64_t previous = 0;
    for (int t = 0; t < length; t++) {
        const size_t at = size_t(t % delay);
        const int64_t out = line[at];
        // Averages each value with the one before it and scales by 1018/1024, so the sound darkens
        // and decays by about 0.6% a trip round the line.
        line[at] = (out + previous) * 1018 / 2048;
        previous = out;
        // Reads before writing, so the first period plays the noise as it was stored. A 20-sample
        // rise and a linear fade over length shape the whole note.
        track.add(start + t, out * rising(t, 20) / unity * falling(t, length, 1) >> 16);
    }
}

// Two sines, the modulator at 3.5 times the carrier: a bell.
void bell(Track &track, int start, int length, int note) {
    uint32_t carrier = 0, modulator = 0;
    // The carrier pitch; the modulator runs at 3.5 times it.
    const int64_t milliHertz = noteMilliHertz(note);
    for (int t = 0; t < length; t++) {
        carrier += phaseIncrement(milliHertz);
        modulator += phaseIncrement(milliHertz * 7 / 2);
        // The modulation depth in phase units: 300,000,000 plus up to 900,000,000 that fades over
        // the first third. Its peak of 1.2 x 10^9 is about 0.28 of a period, so the bell starts
        // brighter than it ends.
        const int64_t depth = 300000000 + int64_t(900000000) * falling(t, length / 3, 2) / unity;
        // The modulator bends the carrier's phase by up to the depth, in either direction.
        const int64_t tone = sine(carrier + uint32_t((sine(modulator) * depth) >> 16));
        track.add(start + t, tone * falling(t, length, 3) / unity * rising(t, 30) >> 16);
    }
}

void organHit(Track &track, int start, int length, const std::vector<int> &notes) {
    // Five harmonics of each note, each with its own fixed level.
    constexpr int harmonics[5] = {1, 2, 3, 4, 6};
    constexpr int64_t drawbar[5] = {unity, unity * 7 / 10, unity / 2, unity * 3 / 10, unity / 5};
    // Each note's harmonics are rendered one at a time and summed in the track.
    for (int note : notes) {
        const int64_t milliHertz = noteMilliHertz(note);
        for (int h = 0; h < 5; h++) {
            uint32_t phase = 0;
            const uint32_t increment = phaseIncrement(milliHertz * harmonics[h]);
            // 300 samples past length for the release.
            for (int t = 0; t < length + 300; t++) {
                phase += increment;
                const int64_t gate = t < length ? rising(t, 90) : falling(t - length, 300, 1);
                // The tremolo's phase is taken from the position in the track, so every harmonic
                // of every note swells together. Its level runs from 7/8 to 9/8.
                const int64_t wobble = unity - sine(uint32_t(int64_t(start + t) * phaseIncrement(hertz(6)))) / 8;
                // The final shift removes wobble's Q16 and scales the sum to a quarter.
                track.add(start + t, sine(phase) * drawbar[h] / unity * gate / unity * wobble >> 18);
            }
        }
    }
}

// ---- the samples

void renderKick(Track &track) {
    // Hits at 0 and 22050, each 0.4 seconds long.
    for (int step : {0, 4}) kick(track, stepStart(step), rate * 2 / 5, hertz(170), hertz(48), 1);
}

// Hits at 0, 16537 and 33075. The third runs to 55125, so 11025 samples of its tail wrap round to
// the loop's start.
void renderBoom(Track &track) {  // a long low kick on a broken pattern
    for (int step : {0, 3, 6}) kick(track, stepStart(step), rate / 2, hertz(120), hertz(41), 2);
}

// A single hit half a second in.
void renderSnare(Track &track) { snare(track, stepStart(4), unity, 3); }

void renderClap(Track &track) {
    clap(track, stepStart(4), 4);
}

// Eight hats of 2004 samples, the on-beat ones at half level, each with its own seed (5..12) so no
// two sound identical.
void renderHats(Track &track) {
    for (int step = 0; step < 8; step++)
        hat(track, stepStart(step), rate / 22, step % 2 == 0 ? unity / 2 : unity, uint32_t(5 + step));
}

void renderOpenHat(Track &track) {
    // Each is 11025 - 200 samples long, so it ends 200 samples before the quarter second after it
    // starts.
    for (int step : {2, 6}) hat(track, stepStart(step), stepStart(2) - 200, unity, uint32_t(20 + step));
}

void renderShaker(Track &track) {
    // Sixteen hits of 2756 samples; the even ones are at 60% level.
    for (int step = 0; step < 16; step++)
        shaker(track, stepStart(step, 16), stepStart(1, 16), step % 2 == 0 ? unity * 6 / 10 : unity,
               uint32_t(30 + step));
}

void renderRide(Track &track) {
    // Hits on steps 0, 2, 4 and 6, with 2 and 6 louder. All share seed 50, and being 0.7 seconds
    // long each one rings over the following hits and wraps round the loop.
    for (int step = 0; step < 8; step += 2) ride(track, stepStart(step), step % 4 == 2 ? unity : unity * 7 / 10, 50);
}

// Three toms, falling in pitch.
void renderToms(Track &track) {
    tom(track, stepStart(2), hertz(196), 60);
    tom(track, stepStart(3), hertz(147), 61);
    tom(track, stepStart(7), hertz(110), 62);
}

void renderRimshot(Track &track) {
    for (int step : {3, 6}) rimshot(track, stepStart(step), uint32_t(70 + step));
}

// A1 = MIDI 33. The bass lines keep to the notes of A minor and mostly to the root.
void renderBass(Track &track) {
    // The notes A1, A2 and G2.
    constexpr int noteNumbers[8] = {33, 33, 45, 33, 33, 45, 43, 45};
    for (int step = 0; step < 8; step++)
        bassNote(track, stepStart(step), stepStart(1) * 3 / 4, noteNumbers[step],
                 step % 4 == 0 ? hertz(2400) : hertz(1400));
}

void renderSubBass(Track &track) {
    // Each length is cut by 600 samples so that the release ends exactly as the next note begins:
    // 16537 - 600 + 600 reaches step 3.
    subNote(track, stepStart(0), stepStart(3) - 600, 33);
    subNote(track, stepStart(3), stepStart(1) - 600, 45);
    subNote(track, stepStart(4), stepStart(2) - 600, 33);
    subNote(track, stepStart(6), stepStart(1) - 600, 36);
    subNote(track, stepStart(7), stepStart(1) - 600, 40);
}

// A squelching resonant line: one filter runs through all eight notes.
void renderAcid(Track &track) {
    // A1, A2, C2, E2 and G2.
    constexpr int noteNumbers[8] = {33, 45, 36, 33, 40, 33, 43, 45};
    constexpr bool accented[8] = {true, false, false, true, false, false, true, false};
    // One filter and one phase carry across all eight notes, so its ringing and the waveform run
    // on through each change of note.
    Filter squelch;
    uint32_t phase = 0;
    for (int t = 0; t < secondLength; t++) {
        // The current step, 0..7, and how many samples into it we are.
        const int step = int(int64_t(t) * 8 / rate);
        const int into = t - stepStart(step);
        const uint32_t increment = phaseIncrement(noteMilliHertz(noteNumbers[step]));
        phase += increment;
        // Accented steps sweep the cutoff from 2820 Hz; the others sweep from 1320 Hz, both down
        // to 220 Hz.
        const int64_t sweep = accented[step] ? hertz(2600) : hertz(1100);
        // Damping unity/6 leaves the filter strongly resonant.
        squelch.run(sawWave(phase, increment), hertz(220) + sweep * falling(into, stepStart(1), 2) / unity, unity / 6);
        // A 60-sample attack, then full level until 70% of the step, then a straight fall to
        // silence by its end.
        const int64_t gate = rising(into, 60) * falling(into - stepStart(1) * 7 / 10, stepStart(1) * 3 / 10, 1) >> 16;
        track.add(t, softClip(squelch.low * 3 / 4) * gate >> 16);
    }
}

// Held voices have whole-hertz frequencies and whole-hertz beats, so that every one of
// them comes back to its starting phase after exactly one second: they are rendered
// for two seconds and the second one kept, the filters having settled.
void renderReese(Track &track) {
    Filter tone;
    uint32_t a = 0, b = 0, sub = 0;
    // Saws at 54 and 56 Hz beat twice a second over a 55 Hz sine.
    const uint32_t ia = phaseIncrement(hertz(54)), ib = phaseIncrement(hertz(56)), is = phaseIncrement(hertz(55));
    // Renders two seconds and keeps the second, so the filter starts from a settled state.
    for (int t = 0; t < 2 * secondLength; t++) {
        a += ia, b += ib, sub += is;
        // A 2 Hz cutoff wobble, moved back a quarter turn so that it starts at -1. At t = 0 the
        // cutoff is 140 Hz; a quarter second later it is 980 Hz.
        const int64_t wobble = sine(uint32_t(int64_t(t) * phaseIncrement(hertz(2))) - quarterTurn);
        tone.run(sawWave(a, ia) + sawWave(b, ib), hertz(560) + hertz(420) * wobble / unity, unity / 3);
        // The filtered saws at half level are mixed with the sine at half level, then
        // soft-clipped.
        if (t >= secondLength) track.add(t - secondLength, softClip(tone.low / 2 + sine(sub) / 2));
    }
}

void renderPad(Track &track) {
    // A minor ninth, A2 E3 G3 B3 C4, rounded to whole hertz (a few cents at most).
    constexpr int64_t chordHertz[5] = {110, 165, 196, 247, 262};
    // Scattered starting phases, or all ten saws would jump together once a second.
    std::array<uint32_t, 10> phases{};
    // Fixed seed 100, so the pad comes out the same every run.
    Noise scatter(100);
    // Spread across the full phase range, as in chordHit.
    for (uint32_t &phase : phases) phase = uint32_t(scatter.next()) << 15;
    Filter tone;
    for (int t = 0; t < 2 * secondLength; t++) {
        int64_t sum = 0;
        for (size_t i = 0; i < phases.size(); i++) {
            // Saws come in pairs 1 Hz either side of each chord tone, for example 109 and 111 Hz,
            // so each pair beats twice a second and stays whole-hertz.
            const uint32_t increment = phaseIncrement(hertz(chordHertz[i / 2] + (i % 2 == 0 ? -1 : 1)));
            phases[i] += increment;
            sum += sawWave(phases[i], increment);
        }
        // A 1 Hz cutoff sweep, starting at its lowest.
        const int64_t sweep = sine(uint32_t(int64_t(t) * phaseIncrement(hertz(1))) - quarterTurn);
        // The cutoff moves between 500 and 2100 Hz.
        tone.run(sum / 4, hertz(1300) + hertz(800) * sweep / unity, unity);
        if (t >= secondLength) track.add(t - secondLength, tone.low);
    }
}

void renderStab(Track &track) {
    // A quarter-second A minor chord (57, 60, 64, 69) on steps 2 and 6.
    for (int step : {2, 6})
        chordHit(track, stepStart(step), rate / 4, {57, 60, 64, 69}, hertz(5000), uint32_t(80 + step));
}

// Sixteen notes a second up and down the chord, each with echoes three sixteenths on.
void renderArp(Track &track) {
    constexpr int noteNumbers[16] = {69, 72, 76, 81, 76, 72, 69, 72, 76, 81, 84, 81, 76, 72, 76, 81};
    // The dry notes go into their own looping second, so the echoes below can copy it whole.
    Track dry(secondLength, true);
    for (int step = 0; step < 16; step++) {
        const uint32_t increment = phaseIncrement(noteMilliHertz(noteNumbers[step]));
        Filter tone;
        uint32_t phase = 0;
        // Two sixteenths, so each note overlaps the next.
        const int length = stepStart(1, 16) * 2;
        for (int t = 0; t < length; t++) {
            phase += increment;
            // A quarter-width pulse; the cutoff closes from 6.2 kHz to 1.2 kHz over the note.
            tone.run(pulseWave(phase, increment, 0x40000000u),
                     hertz(1200) + hertz(5000) * falling(t, length, 2) / unity, unity);
            dry.add(stepStart(step, 16) + t, tone.low * falling(t, length, 2) / unity * rising(t, 30) >> 16);
        }
    }
    int64_t gain = unity;
    // Four copies at gains of unity, 0.45, 0.2025 and about 0.091, each multiplied by 45/100 in
    // turn.
    for (int echo = 0; echo < 4; echo++, gain = gain * 45 / 100) {
        // Delays of 0, 16537, 33075 and 49612 samples; the track wraps whatever runs past one
        // second.
        const int delay = echo * stepStart(3);
        for (int i = 0; i < secondLength; i++) track.add(i + delay, dry.values()[size_t(i)] * gain >> 16);
    }
}

// The chord as a fast arpeggio, fifty notes a second, with a swelling pulse width.
void renderChip(Track &track) {
    constexpr int noteNumbers[3] = {69, 72, 76};
    // Two half-second beats, and the phase restarts at each.
    constexpr int beatLength = secondLength / 2;
    for (int beat = 0; beat < 2; beat++) {
        uint32_t phase = 0;
        for (int t = 0; t < beatLength; t++) {
            // Changes note every 882 samples, cycling through A4, C5 and E5.
            const int note = noteNumbers[(t / (rate / 50)) % 3];
            const uint32_t increment = phaseIncrement(noteMilliHertz(note));
            phase += increment;
            // The pulse widens from an eighth of a period to three eighths over the beat.
            const uint32_t width = 0x20000000u + uint32_t(int64_t(t) * 0x40000000 / beatLength);
            // A quarter of full level, plus three quarters that decay, with a 40-sample attack.
            const int64_t level = (unity / 4 + falling(t, beatLength, 2) * 3 / 4) * rising(t, 40) / unity;
            // Unity until the last 300 samples of the beat, then a straight fall to 0, so each
            // beat ends in silence.
            const int64_t release = falling(t - (beatLength - 300), 300, 1);
            track.add(beat * beatLength + t, pulseWave(phase, increment, width) * level / unity * release >> 16);
        }
    }
}

// A gliding lead, E5 (held) G5 A5 G5 E5 D5, with delayed vibrato and a rest at the end.
void renderLead(Track &track) {
    struct Note { int step, length, note; };
    constexpr Note melody[] = {{0, 2, 76}, {2, 1, 79}, {3, 1, 81}, {4, 1, 79}, {5, 1, 76}, {6, 1, 74}};
    Filter tone;
    uint32_t phase = 0, vibrato = 0;
    // Starts at the first note's pitch, so there is no glide into it.
    int64_t pitch = noteMilliHertz(76);
    // 38587 - 800 = 37787. The 1200-sample release then ends at 38987, before the eighth step.
    const int end = stepStart(7) - 800;
    for (int t = 0; t < end + 1200; t++) {
        int64_t target = pitch;
        int into = 0;
        // Takes the last melody note that has begun, and how long ago it began.
        for (const Note &n : melody)
            if (t >= stepStart(n.step)) target = noteMilliHertz(n.note), into = t - stepStart(n.step);
        // Each sample closes 1/300 of the remaining gap, so a change of note slides over a few
        // hundred samples.
        pitch += (target - pitch) / 300;  // glide
        vibrato += phaseIncrement(hertz(6));
        // Vibrato of ±1/160 of the pitch, about 11 cents, fading in over 6000 samples from each
        // note's start.
        const int64_t bent = pitch + (pitch * sine(vibrato) / unity) * rising(into, 6000) / unity / 160;
        const uint32_t increment = phaseIncrement(bent);
        phase += increment;
        // A saw mixed with a three-eighths-width pulse.
        tone.run((sawWave(phase, increment) + pulseWave(phase, increment, 0x60000000u)) / 2, hertz(3600),
                 unity * 3 / 4);
        // A 200-sample attack; after end, a quadratic fade over 1200 samples.
        const int64_t gate = t < end ? rising(t, 200) : falling(t - end, 1200, 2);
        // Starts at full level and settles to 60% over one step.
        const int64_t accent = unity * 6 / 10 + falling(into, stepStart(1), 2) * 4 / 10;  // each note leans in
        track.add(t, (tone.low * gate >> 16) * accent >> 16);
    }
}

void renderBell(Track &track) {
    // A5 rings for the whole second and wraps into its own start. E6 follows at step 3 and C6 at
    // step 5.
    bell(track, stepStart(0), rate, 81);
    bell(track, stepStart(3), rate * 3 / 4, 88);
    bell(track, stepStart(5), rate * 3 / 4, 84);
}

void renderPluck(Track &track) {
    // A3, E4, A4, E4, C4, E4, A4 and C5, each ringing on for three quarters of a second.
    constexpr int noteNumbers[8] = {57, 64, 69, 64, 60, 64, 69, 72};
    for (int step = 0; step < 8; step++)
        pluckString(track, stepStart(step), rate * 3 / 4, noteNumbers[step], uint32_t(90 + step));
}

void renderOrgan(Track &track) {
    // Hits on steps 0, 2, 3, 5 and 7, each 3307 samples long (0.6 of a step), of A3 C4 E4 G4.
    constexpr bool hits[8] = {true, false, true, true, false, true, false, true};
    for (int step = 0; step < 8; step++)
        if (hits[step]) organHit(track, stepStart(step), stepStart(1) * 6 / 10, {57, 60, 64, 67});
}

void renderZap(Track &track) {  // two laser shots, half a second
    // Two shots of 0.2 seconds, at 0 and at 11025.
    for (int shot = 0; shot < 2; shot++) {
        uint32_t phase = 0;
        const int length = rate / 5;
        for (int t = 0; t < length; t++) {
            // The pitch dives from 3340 Hz to 140 Hz, fastest at first (quartic).
            const int64_t pitch = hertz(140) + hertz(3200) * falling(t, length, 4) / unity;
            const uint32_t increment = phaseIncrement(pitch);
            phase += increment;
            // Linear decay with a 20-sample attack.
            const int64_t level = falling(t, length, 1) * rising(t, 20) >> 16;
            track.add(shot * stepStart(2) + t, pulseWave(phase, increment, 0x50000000u) * level >> 16);
        }
    }
}

// Filtered noise rising in pitch and loudness into the loop point, then cut off.
void renderRiser(Track &track) {
    Noise noise(110);
    Filter sweep;
    // 882 samples, a fiftieth of a second.
    const int fade = rate / 50;
    for (int t = 0; t < secondLength; t++) {
        // Reaches unity at 43218; the cutoff rises with its square and the level with its cube.
        const int64_t rise = rising(t, secondLength - fade);
        sweep.run(noise.next(), hertz(300) + hertz(7000) * powerQ16(rise, 2) / unity, unity / 3);
        // Full level until the last 882 samples, then a straight fall to 0 at the loop point.
        const int64_t level = powerQ16(rise, 3) * falling(t - (secondLength - fade), fade, 1) >> 16;
        track.add(t, sweep.band * level >> 16);
    }
}

// The name, said by a robot three times: a buzz through two moving vowel formants.
void renderZorp(Track &track) {
    // Three words, at 0, 11025 and 22050; the last ends at 30870, inside the 33075-sample sample.
    for (int word = 0; word < 3; word++) {
        Filter low, high;
        uint32_t phase = 0;
        const int length = rate / 5;
        for (int t = 0; t < length; t++) {
            const uint32_t increment =
                phaseIncrement(hertz(110) - hertz(30) * rising(t, length) / unity + hertz(word * 14));
            phase += increment;
            const int64_t buzz = sawWave(phase, increment);
            const int64_t opened = rising(t, length);
            // (1 - opened) x opened x 4 is 0 at both ends and 1 halfway through, so the first
            // formant goes 280 to 760 and back to 280 Hz.
            low.run(buzz, hertz(280) + hertz(480) * falling(opened, unity, 1) * opened / unity / unity * 4, unity / 5);
            // The second formant falls from 2300 to 800 Hz.
            high.run(buzz, hertz(2300) - hertz(1500) * opened / unity, unity / 4);
            // A 200-sample attack, then a quadratic fall over the last quarter.
            const int64_t level = rising(t, 200) * falling(t - length * 3 / 4, length / 4, 2) >> 16;
            track.add(word * stepStart(2) + t, (low.band + high.band / 2) * level >> 16);
        }
    }
}

struct SampleRecipe {
    // The name the contact sheet prints beside the sample.
    const char *label;
    int length;           // values; a full second loops, a shorter sample ends in silence
    int peak;             // loudest value after levelling
    // Adds the sound into the given track, which makeSample has made with the recipe's length.
    void (*render)(Track &);
};

// The order numbers the output files sample-0 to sample-24; scopeMix and the contact sheet's
// colour groups index into it.
constexpr SampleRecipe sampleRecipes[25] = {
    {"KICK", secondLength, 32000, renderKick},       {"BOOM", secondLength, 32000, renderBoom},
    {"SNARE", secondLength, 32000, renderSnare},     {"CLAP", secondLength, 31000, renderClap},
    {"HATS", secondLength, 29000, renderHats},       {"OPEN HAT", secondLength, 29000, renderOpenHat},
    {"SHAKER", secondLength, 28000, renderShaker},   {"RIDE", secondLength, 29000, renderRide},
    {"TOMS", secondLength, 32000, renderToms},       {"RIMSHOT", secondLength, 30000, renderRimshot},
    {"BASS", secondLength, 32000, renderBass},       {"SUB BASS", secondLength, 32000, renderSubBass},
    {"ACID", secondLength, 32000, renderAcid},       {"REESE", secondLength, 32000, renderReese},
    {"STAB", secondLength, 32000, renderStab},       {"PAD", secondLength, 32000, renderPad},
    {"ARP", secondLength, 32000, renderArp},         {"CHIP", secondLength, 30000, renderChip},
    {"LEAD", secondLength, 32000, renderLead},       {"BELL", secondLength, 32000, renderBell},
    {"PLUCK", secondLength, 32000, renderPluck},     {"ORGAN", secondLength, 32000, renderOrgan},
    {"ZAP", secondLength / 2, 30000, renderZap},     {"RISER", secondLength, 32000, renderRiser},
    {"ZORP", secondLength * 3 / 4, 32000, renderZorp},
};

// Renders a recipe, removes any offset from a loop, and scales the loudest value to
// the recipe's peak.
std::vector<int16_t> makeSample(const SampleRecipe &recipe) {
    // Only one-second recipes loop; ZAP and ZORP are shorter, so their tails are cut off at the
    // end instead.
    Track track(recipe.length, recipe.length == secondLength);
    recipe.render(track);
    std::vector<int64_t> &values = track.values();
    // Subtracting the mean of a loop removes any constant offset, which would otherwise show up as
    // a step wherever the loop is started or stopped.
    if (recipe.length == secondLength) {
        int64_t sum = 0;
        for (int64_t value : values) sum += value;
        const int64_t mean = sum / int64_t(values.size());
        for (int64_t &value : values) value -= mean;
    }
    // Starting at 1 avoids dividing by zero when a track is silent.
    int64_t loudest = 1;
    for (int64_t value : values) loudest = std::max(loudest, value < 0 ? -value : value);
    std::vector<int16_t> sample;
    sample.reserve(values.size());
    // Scales so that the loudest value becomes peak. With loudest 131072 and peak 32000, 65536
    // becomes 16000.
    for (int64_t value : values) sample.push_back(int16_t(value * recipe.peak / loudest));
    return sample;
}

// The 44-byte canonical header. The RIFF size field counts everything after it: 36 header bytes
// plus the data.
std::vector<uint8_t> wavBytes(const std::vector<int16_t> &sample) {
    const uint32_t dataBytes = uint32_t(sample.size() * 2);
    std::vector<uint8_t> bytes;
    auto tag = [&](const char *text) { bytes.insert(bytes.end(), text, text + 4); };
    tag("RIFF");
    zorp::appendBytes(bytes, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    zorp::appendBytes(bytes, 16, 4);
    zorp::appendBytes(bytes, 1, 2);          // PCM
    zorp::appendBytes(bytes, 1, 2);          // mono
    zorp::appendBytes(bytes, rate, 4);
    zorp::appendBytes(bytes, rate * 2, 4);  // bytes per second
    zorp::appendBytes(bytes, 2, 2);          // bytes per value
    zorp::appendBytes(bytes, 16, 2);         // bits per value
    tag("data");
    zorp::appendBytes(bytes, dataBytes, 4);
    // The cast to uint16_t keeps the two's-complement bits of negative values.
    for (int16_t value : sample) zorp::appendBytes(bytes, uint16_t(value), 2);
    return bytes;
}

// ------------------------------------------------------------------ everything

struct DataSet {
    // Built once by makeEverything, then read both by writeEverything and by the contact sheet.
    Picture font, logo, cylinder;
    std::vector<Picture> balls;
    std::vector<std::vector<int16_t>> samples;
};

// Everything is made in memory first, so the files and the contact sheet come from the same data.
DataSet makeEverything() {
    DataSet data;
    data.font = fontSheet();
    data.logo = logoPicture();
    data.cylinder = cylinderLogoPicture();
    // In recipe order, so index i becomes file letter 'a' + i.
    for (const BallRecipe &recipe : ballRecipes) data.balls.push_back(ballPicture(recipe));
    for (const SampleRecipe &recipe : sampleRecipes) data.samples.push_back(makeSample(recipe));
    return data;
}

// "wb" so the bytes are not altered by text translation. The fclose result is checked as well,
// because a buffered write can fail only when the file is closed.
void writeFile(const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
    std::FILE *file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) fail("cannot write " + path.string());
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written) fail("cannot write " + path.string());
}

void writeEverything(const std::filesystem::path &folder, const DataSet &data) {
    // create_directories reports an error through error_code rather than throwing. is_directory
    // then catches a path that exists but is not a folder.
    const std::filesystem::path gfx = folder / "gfx", snd = folder / "snd";
    for (const auto &path : {gfx, snd}) {
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error || !std::filesystem::is_directory(path, error))
            fail("cannot make folder " + path.string());
    }
    writeFile(gfx / "font8.pbm", pbmBytes(data.font));
    writeFile(gfx / "ZORP.pbm", pbmBytes(data.logo));
    writeFile(gfx / "ZORPCYLI.ppm", ppmBytes(data.cylinder));
    for (size_t i = 0; i < data.balls.size(); i++)
        writeFile(gfx / ("3Dball-" + std::string(1, char('a' + i)) + ".ppm"), ppmBytes(data.balls[i]));
    for (size_t i = 0; i < data.samples.size(); i++)
        writeFile(snd / ("sample-" + std::to_string(i) + ".wav"), wavBytes(data.samples[i]));
}

// ------------------------------------------------------------------ contact sheet

void drawText(Picture &target, int x, int y, const std::string &text, int scale, uint32_t colour) {
    for (size_t i = 0; i < text.size(); i++) {
        // Masking to 7 bits keeps any byte within the 128-glyph table; codes without a glyph draw
        // nothing.
        const Glyph &glyph = glyphSet[uint8_t(text[i]) & 0x7F];
        for (int row = 0; row < 8; row++)
            for (int bit = 0; bit < 8; bit++)
                if (glyph[row] & (0x80 >> bit))
                    for (int sy = 0; sy < scale; sy++)
                        for (int sx = 0; sx < scale; sx++)
                            target.set(x + (int(i) * 8 + bit) * scale + sx, y + row * scale + sy, colour);
    }
}

// Copies a picture enlarged by scale; pixels of 0 show the backdrop when transparent.
void paste(Picture &target, const Picture &source, int x, int y, int scale, bool transparent) {
    // Nearest-neighbour enlargement. When not transparent, 0 pixels are copied as black.
    for (int sy = 0; sy < source.height * scale; sy++)
        for (int sx = 0; sx < source.width * scale; sx++) {
            const uint32_t colour = source.get(sx / scale, sy / scale);
            if (!transparent || colour != 0) target.set(x + sx, y + sy, colour);
        }
}

// Each target pixel takes the source pixel at the same proportional position, rounded down.
Picture scaleNearest(const Picture &source, int width, int height) {
    Picture scaled(width, height);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            scaled.at(x, y) = source.get(x * source.width / width, y * source.height / height);
    return scaled;
}

// Halves each channel by shifting the whole word and masking off the bit that slides in from the
// channel above. 0xFFFFFF and 0 give 0x7F7F7F.
uint32_t average(uint32_t a, uint32_t b) { return ((a >> 1) & 0x7F7F7F) + ((b >> 1) & 0x7F7F7F); }

// A still of the wave part: climbing bars, the top line of text, the same text in
// balls on three sine waves, the cylinder logo blended over the bottom.
Picture wavePreview(const DataSet &data) {
    Picture screen(320, 240);
    for (int y = 0; y < 240; y++) {
        // One full turn of phase down the screen; the three channels are a third of a turn apart,
        // so the hue circles once.
        const uint32_t turn = uint32_t(y) * (0xFFFFFFFFu / 240);
        const uint32_t colour = rgb(128 + sine(turn) * 110 / unity, 128 + sine(turn + 0x55555555u) * 110 / unity,
                                    128 + sine(turn + 0xAAAAAAAAu) * 110 / unity);
        for (int x = 0; x < 320; x++) screen.at(x, y) = colour;
    }
    // The text is drawn once at scale 1. It serves both as the top line and as the pattern of the
    // ball text.
    Picture strip(320, 8);
    drawText(strip, 0, 0, "ZORP DEMO #9999 ", 1, 0xFFFFFF);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 320; x++)
            if (strip.at(x, y) != 0) screen.at(x, y) = strip.at(x, y);
    // Index 14 is ball o, 32 pixels across.
    const Picture &base = data.balls[14];
    std::vector<Picture> scaled(64);
    // scaled[i] is 2i pixels square; index 0 stays empty.
    for (int i = 1; i < 64; i++) scaled[size_t(i)] = scaleNearest(base, 2 * i, 2 * i);
    // (240 - 56 - 8) / 8 = 22 pixels between the rows of balls.
    const int rowStep = (240 - data.cylinder.height - 8) / 8;
    // The phase wraps at 1024, and 1024 << 22 is one full period.
    auto wave = [](int phase) { return sine(uint32_t(phase % 1024) << 22); };  // Q16, not Q15
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 320; j++) {
            // Only lit pixels of the text become balls.
            if (strip.at(j, i) == 0) continue;
            // Each row bobs up to 8 pixels either way about its place.
            const int y = int((wave(233 + 47 * i) * 8) >> 16) + i * rowStep + 16;
            // Columns are 12 pixels apart, with a wave of up to 8 pixels added.
            const int x = int((wave(51 * j) * 8) >> 16) + j * 12;
            // Ranges 6..14, so the balls are 12 to 28 pixels across.
            const int s = int((wave(233 + 47 * (i + j)) * 8) >> 17) + 2 + 8;
            paste(screen, scaled[size_t(s)], x, y, 1, true);
        }
    // Centred across the screen and resting on its bottom edge.
    const int left = (320 - data.cylinder.width) / 2, top = 240 - data.cylinder.height;
    for (int y = 0; y < data.cylinder.height; y++)
        for (int x = 0; x < data.cylinder.width; x++) {
            const uint32_t colour = data.cylinder.get(x, y);
            // Only lit pixels blend half and half with the bars behind them.
            if (colour != 0 && left + x >= 0 && left + x < 320)
                screen.at(left + x, top + y) = average(colour, screen.at(left + x, top + y));
        }
    return screen;
}

// KICK, BASS, PAD, ARP and BELL: all one second long, which the mix and the contact sheet's
// caption rely on.
constexpr int scopeMix[] = {0, 10, 15, 16, 19};

// A still of the scope part: the logo shaken about and blended over a screen that
// darkens every frame, and the line of a mix of a few samples.
Picture scopePreview(const DataSet &data) {
    Picture screen(320, 240);
    // One second of the summed samples, kept in int64_t so the sum has room to grow.
    std::vector<int64_t> mix(size_t(secondLength), 0);
    for (int index : scopeMix)
        for (size_t i = 0; i < data.samples[size_t(index)].size(); i++) mix[i] += data.samples[size_t(index)][i];
    Noise jitter(7);
    int position = 0;
    // Each of the 48 frames blends the logo in, darkens the whole screen by 8 a channel, and then
    // draws one trace, so older logos and traces fade away.
    for (int frame = 0; frame < 48; frame++) {
        // Masking to 15 bits makes the value non-negative before %, so y falls in 16..47.
        const int y = int((jitter.next() & 0x7FFF) % 32) + 16;
        // Centred, then moved -16..15 pixels.
        const int x = (320 - data.logo.width) / 2 + int((jitter.next() & 0x7FFF) % 32) - 16;
        for (int ly = 0; ly < data.logo.height; ly++)
            for (int lx = 0; lx < data.logo.width; lx++) {
                const uint32_t colour = data.logo.get(lx, ly);
                if (colour != 0 && x + lx >= 0 && x + lx < 320 && y + ly < 240)
                    screen.at(x + lx, y + ly) = average(colour, screen.at(x + lx, y + ly));
            }
        for (uint32_t &pixel : screen.pixels)
            pixel = rgb(redOf(pixel) - 8, greenOf(pixel) - 8, blueOf(pixel) - 8);
        // Random low bits with the top bit of every channel set, so every trace is a light colour.
        const uint32_t colour = uint32_t(jitter.next() & 0x7FFF) | 0x808080;
        for (int column = 0; column < 320; column++) {
            // Divided by 128 in all: a mix value of 6400 draws 50 pixels below the middle line.
            // set clips anything off the screen.
            const int64_t value = mix[size_t((column + position) % secondLength)] / 8;
            screen.set(column, 120 + int(value >> 4), colour);
        }
        // Each frame reads 919 samples further on, wrapping at one second.
        position = (position + 919) % secondLength;
    }
    return screen;
}

Picture wavePlot(const std::vector<int16_t> &sample, uint32_t colour) {
    constexpr int pictureWidth = 320, pictureHeight = 72;
    // A dark backdrop with a faint centre line.
    Picture plot(pictureWidth, pictureHeight, 0x101018);
    for (int x = 0; x < pictureWidth; x++) plot.at(x, pictureHeight / 2) = 0x303040;
    for (int x = 0; x < pictureWidth; x++) {
        // Each column covers about 137 samples of a second, and shorter samples leave their later
        // columns flat.
        const size_t from = size_t(x) * secondLength / pictureWidth, to = size_t(x + 1) * secondLength / pictureWidth;
        // Both start at 0, so every column's bar reaches the centre line.
        int low = 0, high = 0;
        for (size_t i = from; i < to && i < sample.size(); i++)
            low = std::min<int>(low, sample[i]), high = std::max<int>(high, sample[i]);
        // 32767 maps near row 1 and -32768 to row 71, so full scale almost fills the plot.
        const int top = pictureHeight / 2 - high * (pictureHeight / 2 - 1) / 32768,
                  bottom = pictureHeight / 2 - low * (pictureHeight / 2 - 1) / 32768;
        for (int y = top; y <= bottom; y++) plot.set(x, y, colour);
    }
    // Ticks every 40 pixels, marking eighths of a second.
    for (int beat = 1; beat < 8; beat++)
        plot.at(beat * pictureWidth / 8, 0) = plot.at(beat * pictureWidth / 8, pictureHeight - 1) = 0x606070;
    return plot;
}

Picture contactSheet(const DataSet &data) {
    constexpr uint32_t backdropColour = 0x1C1E26, ink = 0xC8CCD8, dim = 0x80869A;
    // Wide enough for three 332-pixel plot columns and tall enough for their nine rows, which end
    // at 1512.
    Picture sheet(1016, 1520, backdropColour);
    drawText(sheet, 16, 16, "ZORPDEMO DATA FILES", 3, 0xFFFFFF);
    drawText(sheet, 16, 48, "MADE BY TOOLS/ZORPGEN.CPP", 1, dim);

    int y = 72;
    drawText(sheet, 16, y, "GFX/FONT8.PBM  X3", 1, ink);
    paste(sheet, data.font, 16, y + 12, 3, false);
    drawText(sheet, 432, y, "GFX/ZORP.PBM  X2", 1, ink);
    paste(sheet, data.logo, 432, y + 12, 2, false);
    drawText(sheet, 432, y + 140, "GFX/ZORPCYLI.PPM", 1, ink);
    paste(sheet, data.cylinder, 432, y + 152, 1, false);

    y = 296;
    drawText(sheet, 16, y, "GFX/3DBALL-A.PPM .. -P.PPM  X2 OVER A CHECKER (0 IS TRANSPARENT)", 1, ink);
    for (size_t i = 0; i < data.balls.size(); i++) {
        // Cells are 62 pixels apart, so sixteen of them end at 1006, inside the 1016-pixel width.
        const int x = 16 + int(i) * 62, top = y + 14;
        for (int cy = 0; cy < 70; cy++)
            for (int cx = 0; cx < 60; cx++) sheet.set(x + cx, top + cy, ((cx / 6 + cy / 6) % 2) ? 0x50545E : 0x3A3D46);
        const Picture &ball = data.balls[i];
        // Centres the doubled ball in the cell.
        paste(sheet, ball, x + 30 - ball.width, top + 35 - ball.height, 2, true);
        drawText(sheet, x + 26, top + 74, std::string(1, char('A' + i)), 1, dim);
    }

    y = 400;
    drawText(sheet, 16, y, "WAVE PART PREVIEW  X2", 1, ink);
    paste(sheet, wavePreview(data), 16, y + 12, 2, false);
    drawText(sheet, 672, y, "BALL O AT 126 PIXELS", 1, ink);
    // The largest size the wave part enlarges the ball to.
    const Picture big = scaleNearest(data.balls[14], 126, 126);
    for (int cy = 0; cy < 136; cy++)
        for (int cx = 0; cx < 136; cx++)
            sheet.set(672 + cx, y + 12 + cy, ((cx / 8 + cy / 8) % 2) ? 0x50545E : 0x3A3D46);
    // Inset 5 pixels inside the 136-pixel checker.
    paste(sheet, big, 677, y + 17, 1, true);
    std::string mixed = "SCOPE PREVIEW:";
    for (int index : scopeMix) mixed += std::string(" ") + sampleRecipes[index].label;
    drawText(sheet, 672, y + 160, mixed, 1, ink);
    paste(sheet, scopePreview(data), 672, y + 172, 1, false);

    y = 904;
    drawText(sheet, 16, y, "SND/SAMPLE-0.WAV .. -24.WAV  ONE SECOND EACH, TICKS ON SIXTEENTHS AT 120 BPM", 1, ink);
    constexpr uint32_t plotColours[5] = {0xFF8050, 0xFFD040, 0x60E080, 0x60C0FF, 0xD080FF};
    for (size_t i = 0; i < data.samples.size(); i++) {
        // Three columns and nine rows.
        const int column = int(i % 3), row = int(i / 3);
        const int x = 16 + column * 332, top = y + 16 + row * 66;
        // Colours by kind: samples 0..3, 4..9, 10..13, 14..21 and 22..24 each get their own.
        const uint32_t colour = plotColours[i < 10 ? (i < 4 ? 0 : 1) : i < 14 ? 2 : i < 22 ? 3 : 4];
        Picture plot = wavePlot(data.samples[i], colour);
        // The 72-row plot is squeezed to 54 rows so that each cell's label fits above it.
        paste(sheet, scaleNearest(plot, 320, 54), x, top + 10, 1, false);
        drawText(sheet, x, top, std::to_string(i) + " " + sampleRecipes[i].label, 1, ink);
    }
    return sheet;
}

}  // namespace

int main(int argc, char **argv) {
    // One required argument, and one optional one.
    if (argc < 2 || argc > 3) fail("usage: zorpgen <run folder> [<contact sheet .ppm>]");
    const DataSet data = makeEverything();
    // Writes gfx/ and snd/ under the named folder, creating them first.
    writeEverything(argv[1], data);
    // The contact sheet is only made when its path is given.
    if (argc == 3) writeFile(argv[2], ppmBytes(contactSheet(data)));
    return 0;
}
