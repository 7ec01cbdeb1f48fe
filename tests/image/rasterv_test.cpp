// RASTERV: its own error line, the empty load and save, the image copy, the step,
// and the draw that blends every row over its full width toward its colour.
#include "image/RASTERV.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "image/IMG.h"
#include "tests/image/raster_fixtures.h"

using namespace rastertest;
using zorptest::ImagePtr;
using zorptest::RasterPtr;

namespace {

// The one line every refused call in the next test must print; it is handed to expectRefusal
// together with each call.
const std::string errorLine = "RASTERV error\n";

// Builds the pixel the draw test expects: each of the red, green and blue bytes becomes (old ×
// (256 − alpha) + colour × alpha) / 256, truncated. The top byte of the result is always zero,
// because only shifts 16, 8 and 0 are mixed. For example, an old byte of 16 and a colour byte of
// 240 at alpha 128 give (16·128 + 240·128) / 256 = 128. Alpha 0 returns the old bytes exactly and
// alpha 256 returns the colour's bytes exactly.
uint32_t blendChannels(uint32_t c, uint32_t colour, int alpha) {
    uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        uint32_t mixed =
            (((c >> shift) & 0xFF) * uint32_t(256 - alpha) + ((colour >> shift) & 0xFF) * uint32_t(alpha)) / 256;
        result |= mixed << shift;
    }
    return result;
}

// Each case is a call that must be refused. noPixels and noColours carry a null pointer where
// their data would be. The three lambda arguments come from expectRefusal, and each call uses only
// the ones it needs.
TEST(RasterVTest, RefusalsPrintOneLineAndChangeNothing) {
    struct Case {
        const char *name;
        RefusedCall call;
    };
    IMG noPixels{4, 4, nullptr};
    RASTER noColours{8, 0, nullptr};
    // A path under a directory that does not exist, so loading finds no file and saving cannot
    // create one.
    const std::string missing = std::string(ZORP_RUN_DIR) + "/no-such-dir/rasterv";
    const Case cases[] = {
        {"Load null", [](RASTER *, RASTER *, IMG *) { EXPECT_EQ(RASTERVLoad(nullptr), nullptr); }},
        {"Load missing", [&](RASTER *, RASTER *, IMG *) { EXPECT_EQ(RASTERVLoad(missing.c_str()), nullptr); }},
        {"Save null", [](RASTER *, RASTER *, IMG *) { EXPECT_FALSE(RASTERVSave(nullptr, "x")); }},
        {"Save no colours", [&](RASTER *, RASTER *, IMG *) { EXPECT_FALSE(RASTERVSave(&noColours, "x")); }},
        {"Save null path", [](RASTER *r, RASTER *, IMG *) { EXPECT_FALSE(RASTERVSave(r, nullptr)); }},
        {"Save empty", [](RASTER *, RASTER *e, IMG *) { EXPECT_FALSE(RASTERVSave(e, ZORP_RUN_DIR "/rt-v-empty")); }},
        {"Save unwritable", [&](RASTER *r, RASTER *, IMG *) { EXPECT_FALSE(RASTERVSave(r, missing.c_str())); }},
        {"ToIMG null raster", [](RASTER *, RASTER *, IMG *img) { RASTERVToIMG(nullptr, img); }},
        {"ToIMG null image", [](RASTER *r, RASTER *, IMG *) { RASTERVToIMG(r, nullptr); }},
        {"ToIMG no pixels", [&](RASTER *r, RASTER *, IMG *) { RASTERVToIMG(r, &noPixels); }},
        {"ToIMG empty", [](RASTER *, RASTER *e, IMG *img) { RASTERVToIMG(e, img); }},
        {"Draw null raster", [](RASTER *, RASTER *, IMG *img) { RASTERVDraw(nullptr, img, 128); }},
        {"Draw null image", [](RASTER *r, RASTER *, IMG *) { RASTERVDraw(r, nullptr, 128); }},
        {"Draw no pixels", [&](RASTER *r, RASTER *, IMG *) { RASTERVDraw(r, &noPixels, 128); }},
        {"Draw no colours", [&](RASTER *, RASTER *, IMG *img) { RASTERVDraw(&noColours, img, 128); }},
        {"Draw empty", [](RASTER *, RASTER *e, IMG *img) { RASTERVDraw(e, img, 128); }},
        {"Step null", [](RASTER *, RASTER *, IMG *) { RASTERVStep(nullptr); }},
        {"Step no colours", [&](RASTER *, RASTER *, IMG *) { RASTERVStep(&noColours); }},
    };
    // The case name is traced so that a failure points at the call that misbehaved.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(c.call, errorLine);
    }
}

// A null raster has no text form, and "RASTER{}" does not parse to a raster. A file that exists
// but holds no raster is expected to load silently as an empty raster at position 0.
TEST(RasterVTest, TextFormsLoadAndSave) {
    EXPECT_EQ(RASTERVToASCII(nullptr), nullptr);
    EXPECT_EQ(RASTERVFromASCII("RASTER{}"), nullptr);

    RasterPtr loaded;
    EXPECT_EQ(captureStdout([&] { loaded.reset(RASTERVLoad(ZORP_SOURCE_DIR "/CMakeLists.txt")); }), "");
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(loaded->size, 0);
    EXPECT_EQ(loaded->position, 0);

    // The file is filled first so the test can tell that saving a raster with no colours truncates
    // an existing file rather than leaving its content.
    const std::string path = std::string(ZORP_RUN_DIR) + "/rt-rasterv-save";
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("old content", file);
    std::fclose(file);
    RasterPtr r = makeRaster(4, 0);
    bool saved = false;
    EXPECT_EQ(captureStdout([&] { saved = RASTERVSave(r.get(), path.c_str()); }), "");
    EXPECT_TRUE(saved);
    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // EOF on the very first read means the saved file is empty.
    EXPECT_EQ(std::fgetc(file), EOF);
    std::fclose(file);
    std::remove(path.c_str());
}

// With four colours over an image eight pixels wide, columns 0 to 3 of each of the three rows must
// take colourOf(x). Columns 4 to 7 must keep the pixel saved in before, which is row-major and
// indexed y*8+x.
TEST(RasterVTest, ToIMGSetsTheFirstColoursOfEveryRow) {
    RasterPtr r = makeRaster(4, 1);
    ImagePtr img = makeImage(8, 3);
    const auto before = pixels(img.get());
    EXPECT_EQ(captureStdout([&] { RASTERVToIMG(r.get(), img.get()); }), "");
    for (int y = 0; y < 3; y++) {
        for (int x = 0; x < 8; x++) {
            EXPECT_EQ(IMGGetPixel(img.get(), x, y), x < 4 ? colourOf(x) : before[y * 8 + x]) << x << "," << y;
        }
    }
}

// Each row gives {size, position, expected}. Position 239 of 240 wraps to 0, and size 1 stays at
// 0. INT_MAX is 3 mod 4, so its step must land on 0 without INT_MAX + 1 being formed.
TEST(RasterVTest, StepWrapsLikeTheRasterStep) {
    const struct {
        int size, position, expected;
    } cases[] = {{240, 0, 1}, {240, 239, 0}, {3, 1, 2}, {1, 0, 0}, {0, 0, 0}, {4, INT_MAX, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " at " << c.position);
        RasterPtr r = makeRaster(c.size, c.position);
        EXPECT_EQ(captureStdout([&] { RASTERVStep(r.get()); }), "");
        EXPECT_EQ(r->position, c.expected);
    }
}

TEST(RasterVTest, DrawBlendsEachRowTowardItsColour) {
    const struct {
        int width, height, size, position;
    } cases[] = {{6, 10, 3, 2}, {10, 4, 7, 6}, {1, 5, 5, 0}, {4, 4, 2, -1}, {0, 3, 2, 0}, {3, 0, 2, 0}};
    // Alpha 0 must leave every pixel as it was, and alpha 256 must set it exactly to the row's
    // colour. The cases with zero width or height check only that the draw stays silent and keeps
    // the position.
    for (int alpha : {0, 1, 100, 128, 256}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << " " << c.width << "x" << c.height << " size "
                                            << c.size << " at " << c.position);
            RasterPtr r = makeRaster(c.size, c.position);
            ImagePtr img = makeImage(c.width, c.height);
            const auto before = pixels(img.get());
            EXPECT_EQ(captureStdout([&] { RASTERVDraw(r.get(), img.get(), alpha); }), "");
            for (int y = 0; y < c.height; y++) {
                // The double modulo keeps negative positions inside 0..size−1. Position −1 with
                // size 2 on row 0 gives (−1 % 2 + 2) % 2 = 1. For {6, 10, 3, 2}, row 2 gives (4 %
                // 3 + 3) % 3 = 1.
                const int index = ((c.position + y) % c.size + c.size) % c.size;
                for (int x = 0; x < c.width; x++) {
                    ASSERT_EQ(IMGGetPixel(img.get(), x, y),
                              blendChannels(before[y * c.width + x], colourOf(index), alpha))
                        << x << "," << y;
                }
            }
            // Drawing must not move the position.
            EXPECT_EQ(r->position, c.position);
        }
    }
}

}  // namespace
