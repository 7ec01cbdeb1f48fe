// The generated data files in the run folder: each loads with the demo's own readers
// and keeps within the limits the demo relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/SAM.h"
#include "audio/SMP.h"
#include "image/IMG.h"
#include "tests/support/owned.h"

namespace {

// The demo draws on a 320 by 240 screen; the logo and cylinder checks work out positions against
// these two numbers.
constexpr int screenWidth = 320, screenHeight = 240;
constexpr int sampleCount = 25;
// This is also the length of the loop the demo plays, one second, which is what LoopsWithoutAClick
// pads to and wraps at.
constexpr int samplesPerSecond = 44100;

// The test run names the run folder in the environment; the build's own is the default.
std::string runPath(const std::string &relative) {
    // When the variable is set, its value replaces the compiled-in folder.
    const char *folder = std::getenv("ZORP_RUN_DIR");
    return std::string(folder != nullptr ? folder : ZORP_RUN_DIR) + "/" + relative;
}

// If the file cannot be opened, the stream yields nothing and the vector is empty; Samples::SetUp
// then fails on the size check instead of reading past the end.
std::vector<unsigned char> readBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

using Image = zorptest::ImagePtr;

// IMGLoad ends the process on a missing file, so the file is looked for first.
Image load(const std::string &relative) {
    // The fopen probe only tells whether the file exists; the handle is closed again before
    // IMGLoad opens it by path.
    const std::string path = runPath(relative);
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return nullptr;
    std::fclose(file);
    return Image(IMGLoad(path.c_str()));
}

// The pixels are stored row by row, width entries per row; callers keep x and y inside the image.
uint32_t pixelAt(const IMG *image, int x, int y) { return image->pixels[size_t(y) * image->width + x]; }

// Adds the three 8-bit channels, so the result lies in 0..765; for example, 0xFFFFFF gives 765.
int brightness(uint32_t colour) { return int((colour >> 16 & 0xFF) + (colour >> 8 & 0xFF) + (colour & 0xFF)); }

// ---------------------------------------------------------------- font sheet

class FontSheet : public ::testing::Test {
  protected:
    // The sheet holds 16 cells of 8 pixels per row, so a width of 128 and at least 8 rows of cells
    // cover codes 0..127. A failed ASSERT here stops each test of the fixture before it indexes
    // the sheet.
    void SetUp() override {
        sheet = load("gfx/font8.pbm");
        ASSERT_NE(sheet, nullptr) << "gfx/font8.pbm is missing";
        ASSERT_EQ(sheet->width, 128);
        ASSERT_EQ(sheet->height % 8, 0);
        ASSERT_GE(sheet->height, 64) << "every code 0..127 needs its own cell";
    }
    // The cell of a code as eight row bytes, most significant bit leftmost.
    std::vector<int> cellRows(int code) const {
        // For example, code 65 sits at cell column 65 % 16 = 1 and cell row 65 / 16 = 4, which
        // means pixels from x = 8 and y = 32; a lit pixel in column 0 sets bit 0x80.
        std::vector<int> rows;
        for (int row = 0; row < 8; row++) {
            int bits = 0;
            for (int column = 0; column < 8; column++)
                if (pixelAt(sheet.get(), code % 16 * 8 + column, code / 16 * 8 + row) != 0) bits |= 0x80 >> column;
            rows.push_back(bits);
        }
        return rows;
    }
    static bool blank(const std::vector<int> &cell) {
        for (int bits : cell)
            if (bits != 0) return false;
        return true;
    }
    Image sheet;
};

TEST_F(FontSheet, LoadsAsWhiteGlyphsOnTransparentBlack) {
    // Both colours leave the top byte zero, so a pixel with any other bit set, including an alpha
    // byte, fails.
    for (int i = 0; i < sheet->width * sheet->height; i++) {
        const uint32_t pixel = sheet->pixels[i];
        ASSERT_TRUE(pixel == 0 || pixel == 0xFFFFFF) << "pixel " << i << " is " << std::hex << pixel;
    }
}

TEST_F(FontSheet, PrintableCodesHaveGlyphsAndControlCodesAreBlank) {
    for (int code = 0; code < 128; code++) {
        // Codes 33..126 count as printable; space (32), DEL (127) and the control codes below 32
        // must have empty cells.
        const bool printable = code > 32 && code < 127;
        EXPECT_EQ(blank(cellRows(code)), !printable) << "code " << code;
    }
}

TEST_F(FontSheet, GlyphsKeepAGapColumnSoLettersNeverTouch) {
    // Bit 1 is the cell's eighth, rightmost column, which has to stay unlit in every row of every
    // code.
    for (int code = 0; code < 128; code++)
        for (int bits : cellRows(code)) EXPECT_EQ(bits & 1, 0) << "code " << code;
}

// Lower-case glyphs are compared with the code 32 below them (for example 'a' 97 with 'A' 65) and
// are not added to the set, so only the other glyphs have to differ from each other.
TEST_F(FontSheet, EveryPrintableGlyphDiffersAndLowerCaseRepeatsUpperCase) {
    std::set<std::vector<int>> seen;
    for (int code = 33; code < 127; code++) {
        if (code >= 'a' && code <= 'z') {
            EXPECT_EQ(cellRows(code), cellRows(code - 32)) << "code " << code;
            continue;
        }
        EXPECT_TRUE(seen.insert(cellRows(code)).second) << "code " << code << " repeats another glyph";
    }
}

// ---------------------------------------------------------------- logos

TEST(Logo, IsABoldWhiteNameThatStaysOnScreenWhereverItJitters) {
    Image logo = load("gfx/ZORP.pbm");
    ASSERT_NE(logo, nullptr);
    EXPECT_GE(logo->width, 160);
    EXPECT_LE(logo->width, 220);
    EXPECT_GE(logo->height, 40);
    EXPECT_LE(logo->height, 64);
    // The scope part puts it at x = (320 - width) / 2 - 16 .. + 15 and y = 16 .. 47.
    EXPECT_GE((screenWidth - logo->width) / 2 - 16, 0);
    EXPECT_LE((screenWidth - logo->width) / 2 + 15 + logo->width, screenWidth);
    EXPECT_LE(47 + logo->height, screenHeight);
    int lit = 0;
    const int total = logo->width * logo->height;
    // Every pixel must be pure black or pure white, and the lit share must fall strictly between a
    // quarter and three quarters.
    for (int i = 0; i < total; i++) {
        ASSERT_TRUE(logo->pixels[i] == 0 || logo->pixels[i] == 0xFFFFFF);
        lit += logo->pixels[i] != 0;
    }
    EXPECT_GT(lit, total / 4) << "too thin to read";
    EXPECT_LT(lit, total * 3 / 4) << "no shape left";
}

class CylinderLogo : public ::testing::Test {
  protected:
    void SetUp() override {
        logo = load("gfx/ZORPCYLI.ppm");
        ASSERT_NE(logo, nullptr);
    }
    Image logo;
};

TEST_F(CylinderLogo, FitsTheScreenAndLeavesTheBallTextRoomAbove) {
    EXPECT_LE(logo->width, screenWidth);
    EXPECT_GE(logo->height, 32);
    // The wave part spaces eight rows of balls (240 - height - 8) / 8 apart from y = 16;
    // the seventh row, the lowest a glyph uses, must end above the logo.
    const int rowStep = (screenHeight - logo->height - 8) / 8;
    EXPECT_LE(16 + 6 * rowStep + 7 + 26, screenHeight - logo->height);
}

TEST_F(CylinderLogo, EveryRowIsOneUnbrokenSpanWithNoSeeThroughHoles) {
    for (int y = 0; y < logo->height; y++) {
        // first and last mark the leftmost and rightmost non-zero pixels of the row; the span
        // between them must cover nine tenths of the width and hold no zero pixel.
        int first = -1, last = -1;
        for (int x = 0; x < logo->width; x++)
            if (pixelAt(logo.get(), x, y) != 0) {
                if (first < 0) first = x;
                last = x;
            }
        ASSERT_GE(first, 0) << "row " << y << " is empty";
        EXPECT_GE(last - first + 1, logo->width * 9 / 10) << "row " << y;
        for (int x = first; x <= last; x++) EXPECT_NE(pixelAt(logo.get(), x, y), 0u) << "hole at " << x << "," << y;
    }
}

TEST_F(CylinderLogo, BrightnessRisesToAHighlightAndFallsOffOverTheRows) {
    std::vector<int> rows;
    for (int y = 0; y < logo->height; y++) {
        int sum = 0;
        for (int x = 0; x < logo->width; x++) sum += brightness(pixelAt(logo.get(), x, y));
        // Each row is reduced to its average pixel brightness, so rows of different widths compare
        // on the same scale.
        rows.push_back(sum / logo->width);
    }
    // max_element returns the first of equal maxima; that row must be neither the top nor the
    // bottom one, and both end rows must be under half its brightness.
    const size_t brightest = size_t(std::max_element(rows.begin(), rows.end()) - rows.begin());
    EXPECT_GT(brightest, 0u);
    EXPECT_LT(brightest, rows.size() - 1);
    EXPECT_LT(rows.front() * 2, rows[brightest]);
    EXPECT_LT(rows.back() * 2, rows[brightest]);
}

// ---------------------------------------------------------------- balls

class Balls : public ::testing::TestWithParam<char> {};

// Each ball is a disc of its image's size: pixels whose centre lies inside are drawn
// and never 0, every pixel outside is exactly 0 (transparent).
TEST_P(Balls, IsASmallerThanScreenDiscWithTransparentCorners) {
    const std::string name = std::string("gfx/3Dball-") + GetParam() + ".ppm";
    Image ball = load(name);
    ASSERT_NE(ball, nullptr) << name;
    ASSERT_LT(ball->width, screenWidth);
    ASSERT_LT(ball->height, screenHeight);
    ASSERT_EQ(ball->width, ball->height);
    EXPECT_GE(ball->width, 16);
    const int d = ball->width;
    for (int y = 0; y < d; y++)
        for (int x = 0; x < d; x++) {
            // dx and dy are twice the offset of the pixel's centre from the disc's centre, so
            // comparing with d * d needs no fractions. For example, with d = 16, pixel (0,0) gives
            // 225 + 225 = 450 > 256 and must be 0, while pixel (8,8) gives 1 + 1 and must be
            // drawn.
            const int dx = 2 * x + 1 - d, dy = 2 * y + 1 - d;
            const bool inside = dx * dx + dy * dy <= d * d;
            if (inside) {
                EXPECT_NE(pixelAt(ball.get(), x, y), 0u) << name << " at " << x << "," << y;
            } else {
                EXPECT_EQ(pixelAt(ball.get(), x, y), 0u) << name << " at " << x << "," << y;
            }
        }
}

// Range stops before its end, so 'p' + 1 includes 'p' and yields the 16 letters a..p; the name
// generator names each test after its letter.
INSTANTIATE_TEST_SUITE_P(AToP, Balls, ::testing::Range('a', char('p' + 1)),
                         [](const ::testing::TestParamInfo<char> &info) { return std::string(1, info.param); });

TEST(BallSet, HasSixteenColoursAndMoreThanOneSize) {
    std::set<uint32_t> centres;
    std::set<int> sizes;
    for (char letter = 'a'; letter <= 'p'; letter++) {
        Image ball = load(std::string("gfx/3Dball-") + letter + ".ppm");
        ASSERT_NE(ball, nullptr);
        // The colour half way between the centre and the shadowed lower right edge.
        const int at = ball->width * 5 / 8;
        centres.insert(pixelAt(ball.get(), at, at));
        sizes.insert(ball->width);
    }
    EXPECT_EQ(centres.size(), 16u);
    EXPECT_GT(sizes.size(), 1u);
}

// ---------------------------------------------------------------- samples

struct SampleFile {
    std::vector<unsigned char> bytes;
    // values, chans and bits stay empty or 0 when SAMRead fails or gives no sample data, which
    // makes the tests below fail rather than crash.
    std::vector<int32_t> values;  // as SAMRead gives them
    int chans = 0, bits = 0;
};

SampleFile readSample(int index) {
    SampleFile sample;
    const std::string path = runPath("snd/sample-" + std::to_string(index) + ".wav");
    sample.bytes = readBytes(path);
    zorptest::SoundFilePtr sam(SAMNew());
    // SAMRead takes the file to read from the name field.
    sam->name = strdup(path.c_str());
    if (SAMRead(sam.get()) && sam->smp != nullptr) {
        sample.values.assign(sam->smp->data, sam->smp->data + sam->smp->size);
        sample.chans = sam->chans;
        sample.bits = sam->bits;
    }
    return sample;
}

// Reads count bytes from at, the last one highest; for example, the bytes 0x44 0xAC 0x00 0x00 give
// 44100.
uint32_t little(const std::vector<unsigned char> &bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--) value = value << 8 | bytes[at + size_t(i)];
    return value;
}

class Samples : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        sample = readSample(GetParam());
        ASSERT_GT(sample.bytes.size(), 44u) << "sample " << GetParam() << " is missing";
    }
    SampleFile sample;
};

TEST_P(Samples, HasTheCanonicalHeaderOfSixteenBitMonoAt44100) {
    const auto &b = sample.bytes;
    // The canonical header is 44 bytes, and everything after it is counted as sample data.
    const uint32_t dataBytes = uint32_t(b.size() - 44);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(little(b, 4, 4), 36 + dataBytes);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    // In order: fmt chunk size, PCM format 1, one channel, 44100 samples a second, 88200 bytes a
    // second (44100 times 2), a block of 2 bytes, and 16 bits per sample.
    const struct {
        size_t offset;
        int count;
        uint32_t value;
    } fields[] = {
        {16, 4, 16}, {20, 2, 1}, {22, 2, 1}, {24, 4, 44100}, {28, 4, 88200}, {32, 2, 2}, {34, 2, 16},
    };
    for (const auto &field : fields)
        EXPECT_EQ(little(b, field.offset, field.count), field.value) << "offset " << field.offset;
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(little(b, 40, 4), dataBytes);
    // Each 16-bit mono value takes two bytes, so an odd data length would leave half a value.
    EXPECT_EQ(dataBytes % 2, 0u);
}

TEST_P(Samples, LoadsAsAtMostOneSecondOfUnclippedLoudValues) {
    EXPECT_EQ(sample.chans, 1);
    EXPECT_EQ(sample.bits, 16);
    ASSERT_GT(sample.values.size(), 0u);
    EXPECT_LE(sample.values.size(), size_t(samplesPerSecond));
    // The count SAMRead gives must match the data bytes, two per value.
    EXPECT_EQ(sample.values.size(), (sample.bytes.size() - 44) / 2);
    int32_t loudest = 0;
    for (int32_t value : sample.values) {
        // -32768 is refused as well, so the allowed range is symmetric.
        ASSERT_GE(value, -32767) << "clips";
        ASSERT_LE(value, 32767) << "clips";
        loudest = std::max(loudest, std::abs(value));
    }
    // The mix divides by eight: anything much quieter than full scale gets lost.
    EXPECT_GE(loudest, 24000);
}

// Only the first second is heard, looped: a shorter sample is followed by silence.
// Where the loop closes, the signal must move no further than it does nearby.
TEST_P(Samples, LoopsWithoutAClick) {
    std::vector<int32_t> loop = sample.values;
    // Values after the end of a short sample are padded with zeros, the silence that follows it in
    // the loop.
    loop.resize(size_t(samplesPerSecond), 0);
    auto step = [&](int i) {
        // step(i) is the absolute change from value i to the next; step(44099) wraps and compares
        // the last value of the second with the first.
        return std::abs(loop[size_t((i + 1) % samplesPerSecond)] - loop[size_t(i % samplesPerSecond)]);
    };
    const int size = int(sample.values.size());
    std::vector<int> joins = {samplesPerSecond - 1};
    // The end of the second is always a join; a shorter sample adds a second join where its last
    // value meets the silence. For example, 30000 values give joins 44099 and 29999.
    if (size < samplesPerSecond) joins.push_back(size - 1);
    for (int join : joins) {
        // The floor of 256 lets a join move by up to 256 even where its neighbourhood is flat. The
        // 64 steps on each side are taken around the loop, so a window near the end wraps to the
        // start.
        int nearby = 256;
        for (int i = join - 64; i <= join + 64; i++)
            if (i != join) nearby = std::max(nearby, step((i + samplesPerSecond) % samplesPerSecond));
        EXPECT_LE(step(join), nearby) << "sample " << GetParam() << " jumps at " << join;
    }
    if (size < samplesPerSecond) {
        // A short sample's last value must be within 256 of zero, so that the drop into silence
        // stays small.
        EXPECT_LE(std::abs(sample.values.back()), 256) << "does not fade out";
    }
}

INSTANTIATE_TEST_SUITE_P(ZeroTo24, Samples, ::testing::Range(0, sampleCount));

}  // namespace
