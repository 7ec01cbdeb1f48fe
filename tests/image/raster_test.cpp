// The two raster families, RASTER and RASTERV, over one record: the operations they
// share (text forms, load and save, the image copy, the step, the row blend and every
// refusal of these with the family's own line) as one table over both families; then
// RASTER's own: the record, equality, resizing, painting rows and columns, the blur,
// the static record, and the allocations that fail.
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
#include "image/RASTER.h"
#include "image/RASTERV.h"
#include "tests/support/owned.h"

#if ZORP_ADDRESS_SANITIZER
// Under AddressSanitizer an allocation beyond 1 GiB fails the ordinary way.
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1:max_allocation_size_mb=1024"; }
#endif

using zorptest::ImagePtr;
using zorptest::RasterPtr;

namespace {

// Captures everything the action writes to standard output through googletest's capture, so a test
// can require a refusal to print exactly one error line, or a call to print nothing.
std::string captureStdout(const std::function<void()> &action) {
    testing::internal::CaptureStdout();
    action();
    return testing::internal::GetCapturedStdout();
}

// Rasters whose colours differ in every channel from one index to the next, and images
// whose pixels all differ.
uint32_t colourOf(int i) { return (uint32_t(i) * 0x010305u + 0x102030u) & 0xFFFFFFu; }

// The position is set after the resize, since RASTERResize resets it to 0 (see ResizeAndClear).
RasterPtr makeRaster(int size, int position) {
    RasterPtr r(RASTERNew());
    RASTERResize(r.get(), size);
    for (int i = 0; i < size; i++) r->colours[i] = colourOf(i);
    r->position = position;
    return r;
}

// Pixel i gets i * 0x0B0705 masked to 24 bits, e.g. pixel 1 is 0x0B0705 and pixel 2 is 0x160E0A,
// so painted or blended pixels can be told from the originals.
ImagePtr makeImage(int width, int height) {
    ImagePtr img(IMGNew());
    IMGResize(img.get(), width, height);
    for (int i = 0; i < width * height; i++) img->pixels[i] = (uint32_t(i) * 0x0B0705u) & 0xFFFFFFu;
    return img;
}

// Copies only the live entries into a vector, so states before and after a call can be compared
// with EXPECT_EQ.
std::vector<uint32_t> colours(const RASTER *r) { return {r->colours, r->colours + r->size}; }
std::vector<uint32_t> pixels(const IMG *img) { return {img->pixels, img->pixels + img->width * img->height}; }

// One case of a refusal table: the call, given a raster of 5 colours at position 3, an
// empty raster and a 7 x 6 image, prints errorLine once and leaves all three as they were.
using RefusedCall = std::function<void(RASTER *r, RASTER *empty, IMG *img)>;
// Every case gets fresh rasters and a fresh image, so an earlier case cannot leak into a later
// one.
void expectRefusal(const RefusedCall &call, const std::string &errorLine) {
    RasterPtr r = makeRaster(5, 3);
    RasterPtr empty = makeRaster(0, 0);
    ImagePtr img = makeImage(7, 6);
    const auto rasterBefore = colours(r.get());
    const auto imageBefore = pixels(img.get());
    // The whole captured output must equal the line, so printing it twice, or printing nothing,
    // fails.
    EXPECT_EQ(captureStdout([&] { call(r.get(), empty.get(), img.get()); }), errorLine);
    EXPECT_EQ(colours(r.get()), rasterBefore);
    EXPECT_EQ(r->size, 5);
    EXPECT_EQ(r->position, 3);
    EXPECT_EQ(empty->size, 0);
    EXPECT_EQ(empty->position, 0);
    EXPECT_EQ(pixels(img.get()), imageBefore);
}

// The operations both families have, each family's own, with its error line.
struct Family {
    // Used in traces and in the names of the files the save tests write.
    const char *name;
    std::string errorLine;
    char *(*toASCII)(RASTER *r);
    RASTER *(*fromASCII)(const char *text);
    RASTER *(*load)(const char *path);
    bool (*save)(RASTER *r, const char *path);
    void (*toIMG)(RASTER *r, IMG *img);
    void (*blendRows)(RASTER *r, IMG *img, int alpha);  // every row blended toward its colour
    void (*step)(RASTER *r);
};
// Entries follow the field order; RASTERV's row blend is RASTERVDraw, so the shared row-blend
// checks run against it.
const Family families[] = {
    {"RASTER", "RASTER error\n", RASTERToASCII, RASTERFromASCII, RASTERLoad, RASTERSave, RASTERToIMG, RASTERBlendRows,
     RASTERStep},
    {"RASTERV", "RASTERV error\n", RASTERVToASCII, RASTERVFromASCII, RASTERVLoad, RASTERVSave, RASTERVToIMG,
     RASTERVDraw, RASTERVStep},
};
// families[0] is RASTER; the file-wide errorLine below is taken from it.
const Family &raster = families[0];

// RASTER's own operations print this line.
const std::string errorLine = raster.errorLine;

// Maps any value, negative or large, into 0..size-1. The C++ remainder keeps the sign of value, so
// adding size and reducing again is needed: with size 4, -1 gives (-1 + 4) % 4 = 3. The size must
// be positive.
int wrap(long long value, int size) { return int(((value % size) + size) % size); }

// For each channel the result is (c * (256 - alpha) + colour * alpha) / 256, rounded down, so
// alpha 0 keeps c and 256 gives colour. For example, 0x80 toward 0xFF at 128 gives 49024 / 256 =
// 191 (0xBF); the top byte always ends up 0.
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
    // Only old is read and only result is written, so the loop order has no effect.
    for (int i = size - 1; i >= 0; i--) {
        uint32_t packed = 0;
        for (int shift : {16, 8, 0}) {
            // The centre counts twice. Each n adds the right neighbour, wrapped as (i + n) % size,
            // and the left one, mirrored as |i - n| % size, so the weights total 2 * radius + 2.
            // With radius 2 and one white at 5, index 5 gets 510 / 6 = 85 (0x55).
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

struct PaintCase {
    int width, height, size, position;
};

// Lists longer, shorter and as long as the image, positions inside and outside the list.
const PaintCase paintCases[] = {
    {320, 240, 240, 10}, {320, 240, 240, 0}, {7, 20, 3, 2}, {20, 7, 6, 5}, {5, 5, 1, 0},       {9, 4, 13, 12},
    {6, 6, 4, -1},       {6, 6, 4, 9},       {0, 5, 3, 1},  {5, 0, 3, 1},  {1, 1, 2, INT_MAX}, {6, 10, 3, 2},
    {10, 4, 7, 6},       {1, 5, 5, 0},       {4, 4, 2, -1}, {0, 3, 2, 0},  {3, 0, 2, 0},
};
// 0 and 256 are the ends where the blend keeps the pixel or gives the colour; 128 is halfway and
// 255 is one short of the colour.
const int alphas[] = {0, 1, 100, 128, 255, 256};

testing::Message describe(const PaintCase &c) {
    return testing::Message() << c.width << "x" << c.height << " size " << c.size << " at " << c.position;
}

// ---------------------------------------------------------------- both families

TEST(RasterFamilies, TextFormsAreAlwaysNull) {
    for (const Family &family : families) {
        SCOPED_TRACE(family.name);
        RasterPtr r = makeRaster(4, 1);
        // Both conversions return null for every input, a null raster included, and print nothing,
        // not even the error line.
        EXPECT_EQ(captureStdout([&] {
                      EXPECT_EQ(family.toASCII(r.get()), nullptr);
                      EXPECT_EQ(family.toASCII(nullptr), nullptr);
                      EXPECT_EQ(family.fromASCII("RASTER{}"), nullptr);
                  }),
                  "");
    }
}

// Every misuse prints the family's line once and leaves the raster and the image as
// they were.
TEST(RasterFamilies, RefusalsPrintTheFamilysLineAndChangeNothing) {
    IMG noPixels{4, 4, nullptr};
    // Brace order size, position, colours: eight colours claimed, none allocated.
    RASTER noColours{8, 0, nullptr};
    for (const Family &family : families) {
        // A path inside a directory that does not exist, so a load cannot open it and a save
        // cannot create it.
        const std::string missing = std::string(ZORP_RUN_DIR) + "/no-such-dir/" + family.name;
        const std::string emptySave = std::string(ZORP_RUN_DIR) + "/rt-" + family.name + "-empty";
        // The lambdas capture by reference; each one runs inside expectRefusal within the same
        // iteration, while f, missing and emptySave still exist.
        const Family &f = family;
        const struct {
            const char *name;
            RefusedCall call;
        } cases[] = {
            {"Load null", [&](RASTER *, RASTER *, IMG *) { EXPECT_EQ(f.load(nullptr), nullptr); }},
            {"Load missing", [&](RASTER *, RASTER *, IMG *) { EXPECT_EQ(f.load(missing.c_str()), nullptr); }},
            {"Save null", [&](RASTER *, RASTER *, IMG *) { EXPECT_FALSE(f.save(nullptr, "x")); }},
            {"Save no colours", [&](RASTER *, RASTER *, IMG *) { EXPECT_FALSE(f.save(&noColours, "x")); }},
            {"Save null path", [&](RASTER *r, RASTER *, IMG *) { EXPECT_FALSE(f.save(r, nullptr)); }},
            {"Save empty", [&](RASTER *, RASTER *e, IMG *) { EXPECT_FALSE(f.save(e, emptySave.c_str())); }},
            {"Save unwritable", [&](RASTER *r, RASTER *, IMG *) { EXPECT_FALSE(f.save(r, missing.c_str())); }},
            {"ToIMG null raster", [&](RASTER *, RASTER *, IMG *img) { f.toIMG(nullptr, img); }},
            {"ToIMG null image", [&](RASTER *r, RASTER *, IMG *) { f.toIMG(r, nullptr); }},
            {"ToIMG no pixels", [&](RASTER *r, RASTER *, IMG *) { f.toIMG(r, &noPixels); }},
            {"ToIMG empty", [&](RASTER *, RASTER *e, IMG *img) { f.toIMG(e, img); }},
            {"row blend null raster", [&](RASTER *, RASTER *, IMG *img) { f.blendRows(nullptr, img, 128); }},
            {"row blend null image", [&](RASTER *r, RASTER *, IMG *) { f.blendRows(r, nullptr, 128); }},
            {"row blend no pixels", [&](RASTER *r, RASTER *, IMG *) { f.blendRows(r, &noPixels, 128); }},
            {"row blend no colours", [&](RASTER *, RASTER *, IMG *img) { f.blendRows(&noColours, img, 128); }},
            {"row blend empty", [&](RASTER *, RASTER *e, IMG *img) { f.blendRows(e, img, 128); }},
            {"Step null", [&](RASTER *, RASTER *, IMG *) { f.step(nullptr); }},
            {"Step no colours", [&](RASTER *, RASTER *, IMG *) { f.step(&noColours); }},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << family.name << " " << c.name);
            expectRefusal(c.call, family.errorLine);
        }
    }
}

// Any file that opens loads as an empty raster, which cannot be saved; a save leaves
// an empty file, even over an existing one.
TEST(RasterFamilies, LoadGivesAnEmptyRasterAndSaveAnEmptyFile) {
    for (const Family &family : families) {
        SCOPED_TRACE(family.name);
        RasterPtr loaded;
        // Any file that opens will do, here the project's CMake file; it loads as a raster of size
        // 0 at position 0, with nothing printed.
        EXPECT_EQ(captureStdout([&] { loaded.reset(family.load(ZORP_SOURCE_DIR "/CMakeLists.txt")); }), "");
        ASSERT_NE(loaded.get(), nullptr);
        EXPECT_EQ(loaded->size, 0);
        EXPECT_EQ(loaded->position, 0);

        const std::string path = std::string(ZORP_RUN_DIR) + "/rt-" + family.name + "-save";
        // The file is filled first so that an empty file after the save shows the save truncates
        // it: the first fgetc gives EOF.
        FILE *file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("old content", file);
        std::fclose(file);
        RasterPtr r = makeRaster(4, 0);
        bool saved = false;
        EXPECT_EQ(captureStdout([&] { saved = family.save(r.get(), path.c_str()); }), "");
        EXPECT_TRUE(saved);
        file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(std::fgetc(file), EOF);
        std::fclose(file);

        // A raster of size 0 cannot be saved, and the refusal prints the family's line.
        EXPECT_EQ(captureStdout([&] { saved = family.save(loaded.get(), path.c_str()); }), family.errorLine);
        EXPECT_FALSE(saved);
        std::remove(path.c_str());
    }
}

TEST(RasterFamilies, ToIMGCopiesTheListIntoTheStartOfEveryRow) {
    const struct {
        int width, height, size, position;  // the position plays no part
    } cases[] = {{8, 3, 4, 2}, {8, 3, 4, 1}, {4, 3, 8, 2}, {5, 2, 5, 2}, {0, 2, 3, 2}, {3, 0, 3, 2}};
    for (const Family &family : families) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << family.name << " " << c.width << "x" << c.height << " size " << c.size
                                            << " at " << c.position);
            RasterPtr r = makeRaster(c.size, c.position);
            ImagePtr img = makeImage(c.width, c.height);
            const auto before = pixels(img.get());
            EXPECT_EQ(captureStdout([&] { family.toIMG(r.get(), img.get()); }), "");
            for (int y = 0; y < c.height; y++) {
                for (int x = 0; x < c.width; x++) {
                    // Column x < size gets colourOf(x) in every row, and any column past the list
                    // keeps its pixel. In the 8x3 case with 4 colours, columns 4 to 7 are
                    // unchanged; when the list is longer than a row, only its first width colours
                    // are used.
                    const uint32_t expected = x < c.size ? colourOf(x) : before[y * c.width + x];
                    ASSERT_EQ(IMGGetPixel(img.get(), x, y), expected) << x << "," << y;
                }
            }
        }
    }
}

TEST(RasterFamilies, StepAdvancesAndWrapsToZero) {
    const struct {
        // The step adds 1 and gives 0 once the result reaches the size, so 239 of 240 goes to 0. A
        // position already at or past the size (500, INT_MAX) also gives 0, a size of 0 keeps 0,
        // and -3 only moves to -2.
        int size, position, expected;
    } cases[] = {{240, 0, 1}, {240, 238, 239}, {240, 239, 0}, {240, 500, 0},   {3, 1, 2},
                 {1, 0, 0},   {0, 0, 0},       {5, -3, -2},   {5, INT_MAX, 0}, {4, INT_MAX, 0}};
    for (const Family &family : families) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << family.name << " size " << c.size << " at " << c.position);
            RasterPtr r = makeRaster(c.size, c.position);
            EXPECT_EQ(captureStdout([&] { family.step(r.get()); }), "");
            EXPECT_EQ(r->position, c.expected);
        }
    }
}

// Row y blends toward colourOf(wrap(position + y, size)), which is the same colour for every pixel
// in the row, and the position is left as it was.
TEST(RasterFamilies, RowBlendMovesEveryPixelTowardItsRowsColour) {
    for (const Family &family : families) {
        for (int alpha : alphas) {
            for (const PaintCase &c : paintCases) {
                SCOPED_TRACE(describe(c) << " " << family.name << " alpha " << alpha);
                RasterPtr r = makeRaster(c.size, c.position);
                ImagePtr img = makeImage(c.width, c.height);
                const auto before = pixels(img.get());
                EXPECT_EQ(captureStdout([&] { family.blendRows(r.get(), img.get(), alpha); }), "");
                for (int y = 0; y < c.height; y++) {
                    // The long long cast keeps position INT_MAX plus y from overflowing an int
                    // before it is wrapped.
                    const uint32_t colour = colourOf(wrap((long long)c.position + y, c.size));
                    for (int x = 0; x < c.width; x++) {
                        ASSERT_EQ(IMGGetPixel(img.get(), x, y), blendChannels(before[y * c.width + x], colour, alpha))
                            << x << "," << y;
                    }
                }
                EXPECT_EQ(r->position, c.position);
            }
        }
    }
}

// ---------------------------------------------------------------- RASTER's own

TEST(RasterTest, NewRecordAndFree) {
    // A new raster holds 256 zeroed colours at position 0; the free nulls the caller's pointer,
    // and neither call prints anything.
    std::string out = captureStdout([] {
        RASTER *r = RASTERNew();
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->size, 256);
        EXPECT_EQ(r->position, 0);
        EXPECT_EQ(colours(r), std::vector<uint32_t>(256, 0));
        RASTERFree(&r);
        EXPECT_EQ(r, nullptr);
    });
    EXPECT_EQ(out, "");
}

TEST(RasterTest, RefusalsOfItsOwnOperationsPrintOneLineAndChangeNothing) {
    struct Case {
        const char *name;
        RefusedCall call;
    };
    IMG noPixels{4, 4, nullptr};
    RASTER noColours{8, 0, nullptr};
    // Both a null address and the address of a null pointer are refused by Free. Blur needs a
    // radius of at least 1, and an empty raster is refused by the draws, the column blend and the
    // blur.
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
        {"DrawRows null image", [](RASTER *r, RASTER *, IMG *) { RASTERDrawRows(r, nullptr); }},
        {"DrawRows no pixels", [&](RASTER *r, RASTER *, IMG *) { RASTERDrawRows(r, &noPixels); }},
        {"DrawRows null raster", [](RASTER *, RASTER *, IMG *img) { RASTERDrawRows(nullptr, img); }},
        {"DrawRows no colours", [&](RASTER *, RASTER *, IMG *img) { RASTERDrawRows(&noColours, img); }},
        {"DrawRows empty", [](RASTER *, RASTER *e, IMG *img) { RASTERDrawRows(e, img); }},
        {"DrawColumns empty", [](RASTER *, RASTER *e, IMG *img) { RASTERDrawColumns(e, img); }},
        {"DrawColumns no pixels", [&](RASTER *r, RASTER *, IMG *) { RASTERDrawColumns(r, &noPixels); }},
        {"BlendColumns empty", [](RASTER *, RASTER *e, IMG *img) { RASTERBlendColumns(e, img, 128); }},
        {"BlendColumns null raster", [](RASTER *, RASTER *, IMG *img) { RASTERBlendColumns(nullptr, img, 9); }},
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

// The copy starts at position 0 whatever the source's position (7 here). Equal prints the error
// line when it returns true and prints nothing when it returns false, and two empty rasters count
// as equal.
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

    // Flipping only the lowest bit of the last colour is enough to make the rasters unequal.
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

// Resize zeroes every colour and resets the position to 0, while Clear zeroes the colours but
// keeps position 4.
TEST(RasterTest, ResizeAndClear) {
    RasterPtr r = makeRaster(10, 4);
    RASTERResize(r.get(), 3);
    EXPECT_EQ(r->size, 3);
    EXPECT_EQ(r->position, 0);
    EXPECT_EQ(colours(r.get()), std::vector<uint32_t>(3, 0));

    r = makeRaster(10, 4);
    RASTERClear(r.get());
    EXPECT_EQ(colours(r.get()), std::vector<uint32_t>(10, 0));
    EXPECT_EQ(r->position, 4);
}

TEST(RasterTest, DrawRowsPaintsEachRowFromThePosition) {
    for (const PaintCase &c : paintCases) {
        SCOPED_TRACE(describe(c));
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
        SCOPED_TRACE(describe(c));
        RasterPtr r = makeRaster(c.size, c.position);
        ImagePtr img = makeImage(c.width, c.height);
        EXPECT_EQ(captureStdout([&] { RASTERDrawColumns(r.get(), img.get()); }), "");
        for (int y = 0; y < c.height; y++) {
            for (int x = 0; x < c.width; x++) {
                // Column x reads wrap(position + x, size). With 240 colours across 320 columns,
                // column 240 repeats column 0, as checked below.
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

TEST(RasterTest, BlendColumnsMovesEveryPixelTowardItsColumnsColour) {
    for (int alpha : alphas) {
        for (const PaintCase &c : paintCases) {
            SCOPED_TRACE(describe(c) << " alpha " << alpha);
            RasterPtr r = makeRaster(c.size, c.position);
            ImagePtr img = makeImage(c.width, c.height);
            const auto before = pixels(img.get());
            EXPECT_EQ(captureStdout([&] { RASTERBlendColumns(r.get(), img.get(), alpha); }), "");
            for (int y = 0; y < c.height; y++) {
                for (int x = 0; x < c.width; x++) {
                    ASSERT_EQ(IMGGetPixel(img.get(), x, y),
                              blendChannels(before[y * c.width + x], colourOf(wrap((long long)c.position + x, c.size)),
                                            alpha));
                }
            }
        }
    }
}

// Radius 2 on 240 zeros with one white: the white entry becomes 510 / 6 = 85 (0x55), and each
// entry within two places of it gets 255 / 6 = 42 (0x2A).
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
    // For a white at 239, only indexes 237 and 238 reach it, through their right neighbours.
    // Mirrored left indexes |i - n| stay near 0, so no index reaches 239 from that side.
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
    // A uniform list gives a sum of (2r + 2) * v per channel, so the division returns v exactly
    // whatever the radius.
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
            // Cases whose size times radius exceeds two million are skipped.
            if ((long long)size * radius > 2000000) continue;  // keeps the definition quick
            SCOPED_TRACE(testing::Message() << "size " << size << " radius " << radius);
            RasterPtr r = makeRaster(size, 0);
            for (int i = 0; i < size; i++) {
                state = state * 1103515245u + 12345u;
                // The generator's state shifted right by 8 leaves 24 bits, so the colours have
                // random channels and a zero top byte.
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
    // 2 * INT_MAX + 2 is 2^32, beyond any int, and each channel's weighted sum reaches 255 times
    // that; the result must still be white.
    RASTERBlur(r.get(), INT_MAX);
    EXPECT_EQ(colours(r.get()), std::vector<uint32_t>(3, 0xFFFFFF));
}

// The demo keeps its list in static storage, as here; everything but Free and Resize
// works on such a record.
uint32_t staticColours[240];
// Brace order size, position, colours. The colours live in static storage rather than being
// allocated, so Free and Resize are never called on this record.
RASTER staticBars = {240, 0, staticColours};

TEST(RasterTest, StaticRecordWorksWithEveryOperationButFreeAndResize) {
    for (int i = 0; i < 240; i++) staticColours[i] = colourOf(i);
    ImagePtr img = makeImage(320, 240);
    std::string out = captureStdout([&] {
        RASTERDrawColumns(&staticBars, img.get());
        // Column 241 wraps to index 1 of 240.
        EXPECT_EQ(IMGGetPixel(img.get(), 241, 5), colourOf(1));
        RASTERStep(&staticBars);
        RASTERDrawRows(&staticBars, img.get());
        // After the step the position is 1, so row 239 reads (1 + 239) % 240 = 0.
        EXPECT_EQ(IMGGetPixel(img.get(), 3, 239), colourOf(0));
        RASTERBlendRows(&staticBars, img.get(), 256);
        RASTERBlendColumns(&staticBars, img.get(), 0);
        RASTERToIMG(&staticBars, img.get());
        // The copy into the image puts colourOf(x) at the start of every row, so (100,100) holds
        // colourOf(100).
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
    // Position 1 comes from the single step. The colours pointer must still be the static array,
    // and the final Clear zeroed every entry.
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
    // The raster is released from its owner because the child ends through std::exit, where no
    // destructor would run. Its position is size - 1, so a reset to 0 would show.
    RASTER *r = makeRaster(size, size - 1).release();  // the process ends below
    const auto before = colours(r);
    failLargeAllocations();
    const std::string out = captureStdout([&] { operation(r); });
    const bool unchanged =
        r->size == size && r->position == size - 1 && std::equal(before.begin(), before.end(), r->colours);
    // The child exits with 0 only if the output is exactly the line and the size, the position and
    // every colour are unchanged.
    std::exit(out == errorLine && unchanged ? 0 : 1);
}

TEST(RasterDeathTest, ResizeThatCannotAllocateKeepsTheRaster) {
    // 400 million colours at 4 bytes each is about 1.6 GB, past the 1 GiB cap, so the resize must
    // fail and keep the 16 colours.
    EXPECT_EXIT(exitWithAllocationResult(16, [](RASTER *r) { RASTERResize(r, 400000000); }), testing::ExitedWithCode(0),
                "");
}

TEST(RasterDeathTest, BlurThatCannotAllocateKeepsTheColours) {
    // 50 million colours fit in the capped space; the blur's running sums do not.
    EXPECT_EXIT(exitWithAllocationResult(50000000, [](RASTER *r) { RASTERBlur(r, 2); }), testing::ExitedWithCode(0),
                "");
}

}  // namespace
