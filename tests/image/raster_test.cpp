// RASTER: painting with a position and a short list, the blur's two ends, stepping,
// the static record, and every refusal with its printed line.
#include "image/RASTER.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "base/shared.h"
#include "image/IMG.h"
#include "tests/image/raster_fixtures.h"

#if ZORP_ADDRESS_SANITIZER
// Under AddressSanitizer an allocation beyond 1 GiB fails the ordinary way.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=1024"; }
#endif

using namespace rastertest;
using zorptest::ImagePtr;
using zorptest::RasterPtr;

namespace {

const std::string errorLine = "RASTER error\n";

int wrap(long long value, int size) { return int(((value % size) + size) % size); }

uint32_t blendChannels(uint32_t c, uint32_t colour, int alpha) {
    uint32_t result = 0;
    for (int shift : {16, 8, 0}) {
        uint32_t mixed =
            (((c >> shift) & 0xFF) * uint32_t(256 - alpha) + ((colour >> shift) & 0xFF) * uint32_t(alpha)) / 256;
        result |= mixed << shift;
    }
    return result;
}

// The blur as written down: every sum read neighbour by neighbour from the old list.
std::vector<uint32_t> blurByDefinition(const std::vector<uint32_t> &old, int radius) {
    const int size = int(old.size());
    std::vector<uint32_t> result(old.size());
    for (int i = size - 1; i >= 0; i--) {
        uint32_t packed = 0;
        for (int shift : {16, 8, 0}) {
            long long sum = 2 * ((old[i] >> shift) & 0xFF);
            for (int n = radius; n >= 1; n--) {
                sum += (old[(i + n) % size] >> shift) & 0xFF;
                sum += (old[std::abs(i - n) % size] >> shift) & 0xFF;
            }
            packed |= uint32_t(sum / (2 * radius + 2)) << shift;
        }
        result[i] = packed;
    }
    return result;
}

TEST(RasterTest, NewRecordAndTextForms) {
    std::string out = captureStdout([] {
        RASTER *r = RASTERNew();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->size, 256);
        EXPECT_EQ(r->position, 0);
        EXPECT_EQ(colours(r), std::vector<uint32_t>(256, 0));
        EXPECT_EQ(RASTERToASCII(r), nullptr);
        EXPECT_EQ(RASTERFromASCII("RASTER{}"), nullptr);
        RASTERFree(&r);
        EXPECT_EQ(r, nullptr);
    });
    EXPECT_EQ(out, "");
}

// Every misuse prints the line once and leaves the raster and the image as they were.
TEST(RasterTest, RefusalsPrintOneLineAndChangeNothing) {
    struct Case {
        const char *name;
        RefusedCall call;
    };
    IMG noPixels{4, 4, nullptr};
    RASTER noColours{8, 0, nullptr};
    const std::string missing = std::string(ZORP_RUN_DIR) + "/no-such-dir/raster";
    const Case cases[] = {
        {"Free null", [](RASTER *, RASTER *, IMG *) { RASTERFree(nullptr); }},
        {"Free of null",
         [](RASTER *, RASTER *, IMG *) {
             RASTER *none = nullptr;
             RASTERFree(&none);
         }},
        {"Equal null", [](RASTER *r, RASTER *, IMG *) { EXPECT_FALSE(RASTEREqual(r, nullptr)); }},
        {"Copy null", [](RASTER *, RASTER *, IMG *) { EXPECT_EQ(RASTERCopy(nullptr), nullptr); }},
        {"Resize null", [](RASTER *, RASTER *, IMG *) { RASTERResize(nullptr, 4); }},
        {"Resize negative", [](RASTER *r, RASTER *, IMG *) { RASTERResize(r, -1); }},
        {"Clear null", [](RASTER *, RASTER *, IMG *) { RASTERClear(nullptr); }},
        {"Clear no colours", [&](RASTER *, RASTER *, IMG *) { RASTERClear(&noColours); }},
        {"Load null", [](RASTER *, RASTER *, IMG *) { EXPECT_EQ(RASTERLoad(nullptr), nullptr); }},
        {"Load missing", [&](RASTER *, RASTER *, IMG *) { EXPECT_EQ(RASTERLoad(missing.c_str()), nullptr); }},
        {"Save null", [](RASTER *, RASTER *, IMG *) { EXPECT_FALSE(RASTERSave(nullptr, "x")); }},
        {"Save null path", [](RASTER *r, RASTER *, IMG *) { EXPECT_FALSE(RASTERSave(r, nullptr)); }},
        {"Save empty", [](RASTER *, RASTER *e, IMG *) { EXPECT_FALSE(RASTERSave(e, ZORP_RUN_DIR "/rt-empty")); }},
        {"Save unwritable", [&](RASTER *r, RASTER *, IMG *) { EXPECT_FALSE(RASTERSave(r, missing.c_str())); }},
        {"DrawRows null image", [](RASTER *r, RASTER *, IMG *) { RASTERDrawRows(r, nullptr); }},
        {"DrawRows no pixels", [&](RASTER *r, RASTER *, IMG *) { RASTERDrawRows(r, &noPixels); }},
        {"DrawRows null raster", [](RASTER *, RASTER *, IMG *img) { RASTERDrawRows(nullptr, img); }},
        {"DrawRows no colours", [&](RASTER *, RASTER *, IMG *img) { RASTERDrawRows(&noColours, img); }},
        {"DrawRows empty", [](RASTER *, RASTER *e, IMG *img) { RASTERDrawRows(e, img); }},
        {"BlendRows empty", [](RASTER *, RASTER *e, IMG *img) { RASTERBlendRows(e, img, 128); }},
        {"BlendRows null image", [](RASTER *r, RASTER *, IMG *) { RASTERBlendRows(r, nullptr, 128); }},
        {"DrawColumns empty", [](RASTER *, RASTER *e, IMG *img) { RASTERDrawColumns(e, img); }},
        {"DrawColumns no pixels", [&](RASTER *r, RASTER *, IMG *) { RASTERDrawColumns(r, &noPixels); }},
        {"BlendColumns empty", [](RASTER *, RASTER *e, IMG *img) { RASTERBlendColumns(e, img, 128); }},
        {"BlendColumns null raster", [](RASTER *, RASTER *, IMG *img) { RASTERBlendColumns(nullptr, img, 9); }},
        {"ToIMG empty", [](RASTER *, RASTER *e, IMG *img) { RASTERToIMG(e, img); }},
        {"ToIMG null image", [](RASTER *r, RASTER *, IMG *) { RASTERToIMG(r, nullptr); }},
        {"Step null", [](RASTER *, RASTER *, IMG *) { RASTERStep(nullptr); }},
        {"Step no colours", [&](RASTER *, RASTER *, IMG *) { RASTERStep(&noColours); }},
        {"Blur null", [](RASTER *, RASTER *, IMG *) { RASTERBlur(nullptr, 2); }},
        {"Blur radius 0", [](RASTER *r, RASTER *, IMG *) { RASTERBlur(r, 0); }},
        {"Blur radius -1", [](RASTER *r, RASTER *, IMG *) { RASTERBlur(r, -1); }},
        {"Blur empty", [](RASTER *, RASTER *e, IMG *) { RASTERBlur(e, 2); }},
        {"Blur no colours", [&](RASTER *, RASTER *, IMG *) { RASTERBlur(&noColours, 2); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        expectRefusal(c.call, errorLine);
    }
}

TEST(RasterTest, EqualComparesColoursOnlyAndPrintsWhenTrue) {
    RasterPtr a = makeRaster(240, 7);
    RasterPtr copy;
    EXPECT_EQ(captureStdout([&] { copy.reset(RASTERCopy(a.get())); }), "");
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->size, 240);
    EXPECT_EQ(copy->position, 0);
    EXPECT_EQ(colours(copy.get()), colours(a.get()));

    bool equal = false;
    EXPECT_EQ(captureStdout([&] { equal = RASTEREqual(a.get(), copy.get()); }), errorLine);
    EXPECT_TRUE(equal);

    copy->colours[239] ^= 1;
    EXPECT_EQ(captureStdout([&] { equal = RASTEREqual(a.get(), copy.get()); }), "");
    EXPECT_FALSE(equal);

    RasterPtr shorter = makeRaster(239, 7);
    EXPECT_EQ(captureStdout([&] { equal = RASTEREqual(a.get(), shorter.get()); }), "");
    EXPECT_FALSE(equal);

    RasterPtr emptyA = makeRaster(0, 0);
    RasterPtr emptyB = makeRaster(0, 0);
    EXPECT_EQ(captureStdout([&] { equal = RASTEREqual(emptyA.get(), emptyB.get()); }), errorLine);
    EXPECT_TRUE(equal);
}

TEST(RasterTest, ResizeClearLoadAndSave) {
    RasterPtr r = makeRaster(10, 4);
    RASTERResize(r.get(), 3);
    EXPECT_EQ(r->size, 3);
    EXPECT_EQ(r->position, 0);
    EXPECT_EQ(colours(r.get()), std::vector<uint32_t>(3, 0));

    r = makeRaster(10, 4);
    RASTERClear(r.get());
    EXPECT_EQ(colours(r.get()), std::vector<uint32_t>(10, 0));
    EXPECT_EQ(r->position, 4);

    // A save leaves an empty file, even over an existing one.
    const std::string path = std::string(ZORP_RUN_DIR) + "/rt-raster-save";
    FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("old content", file);
    std::fclose(file);
    bool saved = false;
    EXPECT_EQ(captureStdout([&] { saved = RASTERSave(r.get(), path.c_str()); }), "");
    EXPECT_TRUE(saved);
    file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fgetc(file), EOF);
    std::fclose(file);

    // Any file that opens loads as an empty raster, which cannot be saved.
    RasterPtr loaded;
    EXPECT_EQ(captureStdout([&] { loaded.reset(RASTERLoad(ZORP_SOURCE_DIR "/CMakeLists.txt")); }), "");
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(loaded->size, 0);
    EXPECT_EQ(loaded->position, 0);
    EXPECT_EQ(captureStdout([&] { saved = RASTERSave(loaded.get(), path.c_str()); }), errorLine);
    EXPECT_FALSE(saved);
    std::remove(path.c_str());
}

struct PaintCase {
    int width, height, size, position;
};

// Lists longer, shorter and as long as the image, positions inside and outside the list.
const PaintCase paintCases[] = {
    {320, 240, 240, 10}, {320, 240, 240, 0}, {7, 20, 3, 2}, {20, 7, 6, 5}, {5, 5, 1, 0},       {9, 4, 13, 12},
    {6, 6, 4, -1},       {6, 6, 4, 9},       {0, 5, 3, 1},  {5, 0, 3, 1},  {1, 1, 2, INT_MAX},
};

TEST(RasterTest, DrawRowsPaintsEachRowFromThePosition) {
    for (const PaintCase &c : paintCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << c.size << " at " << c.position);
        RasterPtr r = makeRaster(c.size, c.position);
        ImagePtr img = makeImage(c.width, c.height);
        EXPECT_EQ(captureStdout([&] { RASTERDrawRows(r.get(), img.get()); }), "");
        for (int y = 0; y < c.height; y++) {
            for (int x = 0; x < c.width; x++) {
                ASSERT_EQ(IMGGetPixel(img.get(), x, y), colourOf(wrap((long long)c.position + y, c.size)))
                    << x << "," << y;
            }
        }
        EXPECT_EQ(r->position, c.position);
    }
    // The worked example: position 10 of 240 colours over 240 rows.
    RasterPtr r = makeRaster(240, 10);
    ImagePtr img = makeImage(320, 240);
    RASTERDrawRows(r.get(), img.get());
    EXPECT_EQ(IMGGetPixel(img.get(), 319, 0), r->colours[10]);
    EXPECT_EQ(IMGGetPixel(img.get(), 0, 229), r->colours[239]);
    EXPECT_EQ(IMGGetPixel(img.get(), 0, 230), r->colours[0]);
}

TEST(RasterTest, DrawColumnsPaintsEachColumnFromThePosition) {
    for (const PaintCase &c : paintCases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << c.size << " at " << c.position);
        RasterPtr r = makeRaster(c.size, c.position);
        ImagePtr img = makeImage(c.width, c.height);
        EXPECT_EQ(captureStdout([&] { RASTERDrawColumns(r.get(), img.get()); }), "");
        for (int y = 0; y < c.height; y++) {
            for (int x = 0; x < c.width; x++) {
                ASSERT_EQ(IMGGetPixel(img.get(), x, y), colourOf(wrap((long long)c.position + x, c.size)))
                    << x << "," << y;
            }
        }
    }
    RasterPtr r = makeRaster(240, 0);
    ImagePtr img = makeImage(320, 240);
    RASTERDrawColumns(r.get(), img.get());
    EXPECT_EQ(IMGGetPixel(img.get(), 240, 17), IMGGetPixel(img.get(), 0, 17));
}

TEST(RasterTest, BlendRowsAndColumnsMoveEveryPixelTowardItsBar) {
    for (int alpha : {0, 1, 128, 255, 256}) {
        for (const PaintCase &c : paintCases) {
            SCOPED_TRACE(testing::Message() << "alpha " << alpha << " " << c.width << "x" << c.height << " size "
                                            << c.size << " at " << c.position);
            RasterPtr r = makeRaster(c.size, c.position);
            ImagePtr rows = makeImage(c.width, c.height);
            ImagePtr columns = makeImage(c.width, c.height);
            const auto before = pixels(rows.get());
            EXPECT_EQ(captureStdout([&] {
                          RASTERBlendRows(r.get(), rows.get(), alpha);
                          RASTERBlendColumns(r.get(), columns.get(), alpha);
                      }),
                      "");
            for (int y = 0; y < c.height; y++) {
                for (int x = 0; x < c.width; x++) {
                    const uint32_t old = before[y * c.width + x];
                    ASSERT_EQ(IMGGetPixel(rows.get(), x, y),
                              blendChannels(old, colourOf(wrap((long long)c.position + y, c.size)), alpha));
                    ASSERT_EQ(IMGGetPixel(columns.get(), x, y),
                              blendChannels(old, colourOf(wrap((long long)c.position + x, c.size)), alpha));
                }
            }
        }
    }
}

TEST(RasterTest, ToIMGCopiesTheListIntoTheStartOfEveryRow) {
    const struct { int width, height, size; } cases[] = {{8, 3, 4}, {4, 3, 8}, {5, 2, 5}, {0, 2, 3}, {3, 0, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " size " << c.size);
        RasterPtr r = makeRaster(c.size, 2);  // the position plays no part
        ImagePtr img = makeImage(c.width, c.height);
        const auto before = pixels(img.get());
        EXPECT_EQ(captureStdout([&] { RASTERToIMG(r.get(), img.get()); }), "");
        for (int y = 0; y < c.height; y++) {
            for (int x = 0; x < c.width; x++) {
                const uint32_t expected = x < c.size ? colourOf(x) : before[y * c.width + x];
                ASSERT_EQ(IMGGetPixel(img.get(), x, y), expected) << x << "," << y;
            }
        }
    }
}

TEST(RasterTest, StepAdvancesAndWrapsToZero) {
    const struct {
        int size, position, expected;
    } cases[] = {{240, 0, 1}, {240, 238, 239}, {240, 239, 0}, {240, 500, 0},
                 {1, 0, 0},   {0, 0, 0},       {5, -3, -2},   {5, INT_MAX, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " at " << c.position);
        RasterPtr r = makeRaster(c.size, c.position);
        EXPECT_EQ(captureStdout([&] { RASTERStep(r.get()); }), "");
        EXPECT_EQ(r->position, c.expected);
    }
}

TEST(RasterTest, BlurWorkedExamples) {
    const struct {
        int white;                                       // index of the one white colour
        std::vector<std::pair<int, uint32_t>> expected;  // every other colour stays 0
    } cases[] = {
        {5, {{3, 0x2A2A2A}, {4, 0x2A2A2A}, {5, 0x555555}, {6, 0x2A2A2A}, {7, 0x2A2A2A}}},
        // Index 1's left neighbours mirror at 0; index 239's right ones wrap to the start.
        {1, {{0, 0x555555}, {1, 0x7F7F7F}, {2, 0x2A2A2A}, {3, 0x2A2A2A}, {239, 0x2A2A2A}}},
        {0, {{0, 0x555555}, {1, 0x2A2A2A}, {2, 0x2A2A2A}, {238, 0x2A2A2A}, {239, 0x2A2A2A}}},
        {239, {{237, 0x2A2A2A}, {238, 0x2A2A2A}, {239, 0x555555}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "white at " << c.white);
        RasterPtr r = makeRaster(240, 0);
        RASTERClear(r.get());
        r->colours[c.white] = 0xFFFFFF;
        EXPECT_EQ(captureStdout([&] { RASTERBlur(r.get(), 2); }), "");
        std::vector<uint32_t> expected(240, 0);
        for (const auto &entry : c.expected) expected[entry.first] = entry.second;
        EXPECT_EQ(colours(r.get()), expected);
    }
    // A uniform list stays as it was, white too, whose sums are the largest there are.
    const struct {
        uint32_t colour;
        int radius;
    } uniform[] = {{0x336699, 7}, {0xFFFFFF, 2}, {0xFFFFFF, 2051}, {0xFFFFFF, 2052}};
    for (const auto &u : uniform) {
        RasterPtr r = makeRaster(240, 0);
        for (int i = 0; i < 240; i++) r->colours[i] = u.colour;
        RASTERBlur(r.get(), u.radius);
        EXPECT_EQ(colours(r.get()), std::vector<uint32_t>(240, u.colour)) << "radius " << u.radius;
    }
}

// Sizes of 1 to 2000 (past the module's fixed scratch) with radii shorter and longer
// than the list, each against the neighbour-by-neighbour blur.
TEST(RasterTest, BlurEqualsTheNeighbourByNeighbourSums) {
    const int sizes[] = {1, 2, 3, 5, 16, 240, 1024, 1025, 2000};
    const int radii[] = {1, 2, 3, 4, 7, 239, 240, 241, 513, 2051, 2052, 5000};
    uint32_t state = 12345;
    for (int size : sizes) {
        for (int radius : radii) {
            if ((long long)size * radius > 2000000) continue;  // keeps the definition quick
            SCOPED_TRACE(testing::Message() << "size " << size << " radius " << radius);
            RasterPtr r = makeRaster(size, 0);
            for (int i = 0; i < size; i++) {
                state = state * 1103515245u + 12345u;
                r->colours[i] = state >> 8;
            }
            const auto expected = blurByDefinition(colours(r.get()), radius);
            EXPECT_EQ(captureStdout([&] { RASTERBlur(r.get(), radius); }), "");
            EXPECT_EQ(colours(r.get()), expected);
        }
    }
}

TEST(RasterTest, BlurWithAHugeRadiusAveragesWithoutOverflow) {
    RasterPtr r = makeRaster(3, 0);
    r->colours[0] = 0xFFFFFF;
    r->colours[1] = 0xFFFFFF;
    r->colours[2] = 0xFFFFFF;
    RASTERBlur(r.get(), INT_MAX);
    EXPECT_EQ(colours(r.get()), std::vector<uint32_t>(3, 0xFFFFFF));
}

// The demo keeps its list in static storage, as here; everything but Free and Resize
// works on such a record.
uint32_t staticColours[240];
RASTER staticBars = {240, 0, staticColours};

TEST(RasterTest, StaticRecordWorksWithEveryOperationButFreeAndResize) {
    for (int i = 0; i < 240; i++) staticColours[i] = colourOf(i);
    ImagePtr img = makeImage(320, 240);
    std::string out = captureStdout([&] {
        RASTERDrawColumns(&staticBars, img.get());
        EXPECT_EQ(IMGGetPixel(img.get(), 241, 5), colourOf(1));
        RASTERStep(&staticBars);
        RASTERDrawRows(&staticBars, img.get());
        EXPECT_EQ(IMGGetPixel(img.get(), 3, 239), colourOf(0));
        RASTERBlendRows(&staticBars, img.get(), 256);
        RASTERBlendColumns(&staticBars, img.get(), 0);
        RASTERToIMG(&staticBars, img.get());
        EXPECT_EQ(IMGGetPixel(img.get(), 100, 100), colourOf(100));
        EXPECT_TRUE(RASTERSave(&staticBars, ZORP_RUN_DIR "/rt-static-save"));
        std::remove(ZORP_RUN_DIR "/rt-static-save");
        RasterPtr copy(RASTERCopy(&staticBars));
        ASSERT_NE(copy.get(), nullptr);
        EXPECT_EQ(colours(copy.get()), colours(&staticBars));
        const auto expected = blurByDefinition(colours(&staticBars), 2);
        RASTERBlur(&staticBars, 2);
        EXPECT_EQ(colours(&staticBars), expected);
        RASTERClear(&staticBars);
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(staticBars.position, 1);
    EXPECT_EQ(staticBars.colours, staticColours);
    EXPECT_EQ(colours(&staticBars), std::vector<uint32_t>(240, 0));
}

// Runs in a child process whose large allocations fail: the address space is capped
// (AddressSanitizer caps single allocations instead, above).
void failLargeAllocations() {
#if !ZORP_ADDRESS_SANITIZER
    const rlim_t limit = rlim_t(1) << 30;
    rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
#endif
}

// Exits 0 when the operation printed the line and left the raster as it was.
void exitWithAllocationResult(int size, const std::function<void(RASTER *)> &operation) {
    RASTER *r = makeRaster(size, size - 1).release();  // the process ends below
    const auto before = colours(r);
    failLargeAllocations();
    const std::string out = captureStdout([&] { operation(r); });
    const bool unchanged =
        r->size == size && r->position == size - 1 && std::equal(before.begin(), before.end(), r->colours);
    std::exit(out == errorLine && unchanged ? 0 : 1);
}

TEST(RasterDeathTest, ResizeThatCannotAllocateKeepsTheRaster) {
    EXPECT_EXIT(exitWithAllocationResult(16, [](RASTER *r) { RASTERResize(r, 400000000); }), testing::ExitedWithCode(0),
                "");
}

TEST(RasterDeathTest, BlurThatCannotAllocateKeepsTheColours) {
    // 50 million colours fit in the capped space; the blur's running sums do not.
    EXPECT_EXIT(exitWithAllocationResult(50000000, [](RASTER *r) { RASTERBlur(r, 2); }), testing::ExitedWithCode(0),
                "");
}

}  // namespace
