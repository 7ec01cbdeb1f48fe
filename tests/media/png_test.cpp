// Still pictures: what PNGWrite puts in a file must read back through FFmpeg's own PNG
// decoder as the words it was given, every pixel a block at a whole scale; a clear
// background makes black transparent; a kept target is never replaced; a failure
// leaves nothing behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "media/PNG.h"
#include "tests/media/video_reader.h"

namespace {

using mediatest::DecodedPicture;
using mediatest::DecodePicture;

// A scratch folder of its own for each test, removed afterwards.
class PngTest : public testing::Test {
  protected:
    // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder, so the
    // filled-in pattern becomes the folder path. A failed ASSERT here stops the test before it
    // runs.
    void SetUp() override {
        char pattern[] = "/tmp/zorp-png-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    // Unlinks each entry that names() lists, then removes the folder itself, which succeeds only
    // once it is empty.
    void TearDown() override {
        for (const std::string &name : names()) unlink((folder + "/" + name).c_str());
        rmdir(folder.c_str());
    }
    // Lists the folder's entries in readdir order, skipping any name that starts with '.', which
    // drops "." and "..". It returns an empty list when the folder cannot be opened.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        if (DIR *dir = opendir(folder.c_str())) {
            while (dirent *entry = readdir(dir))
                if (entry->d_name[0] != '.') found.push_back(entry->d_name);
            closedir(dir);
        }
        return found;
    }
    std::string folder;
};

// Five by four words, black among them, each channel distinct.
const std::vector<uint32_t> sourceWords = {
    0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x123456,  //
    0xFFFFFF, 0x010203, 0x000000, 0x808080, 0xFEDCBA,  //
    0x7F00FF, 0x00017F, 0x4080C0, 0x000000, 0xC08040,  //
    0x000001, 0x100000, 0x001000, 0x000010, 0xABCDEF,
};
// Five columns by four rows, matching the twenty words above in row-major order.
constexpr int sourceWidth = 5, sourceHeight = 4;

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string.
std::string fileText(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Every output pixel (x, y) must equal source word (x/scale, y/scale). At scale 3, pixel (7, 4)
// maps to source (2, 1), which is sourceWords[7] = 0x000000. An opaque background must decode as
// rgb24 and a clear one as rgba.
TEST_F(PngTest, WholeScalesReadBackAsExactBlocks) {
    struct Case {
        int scale;
        PNGBackground background;
        const char *pixelFormat;
    };
    constexpr Case cases[] = {
        {1, PNGBackground::opaque, "rgb24"},
        {3, PNGBackground::opaque, "rgb24"},
        {2, PNGBackground::clear, "rgba"},
        {4, PNGBackground::clear, "rgba"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " " << c.pixelFormat);
        // Each case writes to the same path with PNGTarget::replace, so names() afterwards must
        // show that one file and nothing else left beside it.
        const std::string path = folder + "/still.png";
        char error[256];
        ASSERT_EQ(PNGWrite(path.c_str(), sourceWords.data(), sourceWidth, sourceHeight, sourceWidth * c.scale,
                           sourceHeight * c.scale, c.background, PNGTarget::replace, error, sizeof error),
                  PNGResult::written)
            << error;
        const DecodedPicture still = DecodePicture(path);
        ASSERT_EQ(still.error, "");
        EXPECT_EQ(still.pixelFormat, c.pixelFormat);
        ASSERT_EQ(still.picture.width, sourceWidth * c.scale);
        ASSERT_EQ(still.picture.height, sourceHeight * c.scale);
        for (int y = 0; y < still.picture.height; y++)
            for (int x = 0; x < still.picture.width; x++) {
                const uint32_t word = sourceWords[size_t(y / c.scale) * sourceWidth + x / c.scale];
                ASSERT_EQ(still.picture.at(x, y), word) << x << "," << y;
                if (c.background == PNGBackground::clear) {
                    // Only an exact zero word is transparent: 0x000001 and 0x010203 must keep
                    // alpha 255.
                    ASSERT_EQ(still.alpha[size_t(y) * still.picture.width + x], word ? 255 : 0) << x << "," << y;
                }
            }
        EXPECT_EQ(names(), std::vector<std::string>{"still.png"});
    }
}

// The source is 12×12, with columns 6 to 11 black and the rest 0x336699, shrunk to 8×8 (1.5 source
// columns per output column). Output column 1 spans source columns 1.5 to 3 and column 6 spans 9
// to 10.5, so each lies wholly inside one half. Whatever the area weighting, they must come out as
// the plain colour and as fully transparent.
TEST_F(PngTest, OtherSizesAverageAreas) {
    // A plain colour stays that colour, and a clear ground stays clear, at any size.
    std::vector<uint32_t> words(12 * 12, 0x336699);
    for (int y = 0; y < 12; y++)
        for (int x = 6; x < 12; x++) words[size_t(y) * 12 + x] = 0;
    const std::string path = folder + "/small.png";
    char error[256];
    ASSERT_EQ(PNGWrite(path.c_str(), words.data(), 12, 12, 8, 8, PNGBackground::clear, PNGTarget::replace, error,
                       sizeof error),
              PNGResult::written)
        << error;
    const DecodedPicture still = DecodePicture(path);
    ASSERT_EQ(still.error, "");
    ASSERT_EQ(still.picture.width, 8);
    ASSERT_EQ(still.picture.height, 8);
    for (int y = 0; y < 8; y++) {
        EXPECT_EQ(still.picture.at(1, y), 0x336699u);
        EXPECT_EQ(still.alpha[size_t(y) * 8 + 1], 255);
        EXPECT_EQ(still.alpha[size_t(y) * 8 + 6], 0);
    }
}

// The existing file holds "mine", and error starts as "untouched" so the test can see PNGWrite
// clear it. PNGTarget::keep must report exists, leave the bytes alone and add no other file. A
// second write with replace over the same path must then succeed.
TEST_F(PngTest, AKeptTargetIsNeverReplaced) {
    const std::string path = folder + "/shot.png";
    std::ofstream(path) << "mine";
    char error[256] = "untouched";
    EXPECT_EQ(PNGWrite(path.c_str(), sourceWords.data(), sourceWidth, sourceHeight, sourceWidth, sourceHeight,
                       PNGBackground::opaque, PNGTarget::keep, error, sizeof error),
              PNGResult::exists);
    EXPECT_STREQ(error, "") << "a kept file is no failure";
    EXPECT_EQ(fileText(path), "mine");
    EXPECT_EQ(names(), std::vector<std::string>{"shot.png"});

    EXPECT_EQ(PNGWrite(path.c_str(), sourceWords.data(), sourceWidth, sourceHeight, sourceWidth, sourceHeight,
                       PNGBackground::opaque, PNGTarget::replace, error, sizeof error),
              PNGResult::written);
    // At scale 1 on an opaque background, the decoded picture must equal the source words word for
    // word.
    EXPECT_EQ(DecodePicture(path).picture.pixels, sourceWords);
}

// Each case must fail with a reason naming its cause. A missing parent folder gives the system's
// "No such file" text. A zero output width, a negative source width and a 100000-wide output are
// all out of range. After each case the folder must still be empty, with no partial or temporary
// file left.
TEST_F(PngTest, FailuresSayWhyAndLeaveNothing) {
    struct Case {
        std::string path;
        int width, height, outWidth, outHeight;
        const char *reason;
    };
    const Case cases[] = {
        {folder + "/missing/still.png", sourceWidth, sourceHeight, sourceWidth, sourceHeight, "No such file"},
        {folder + "/zero.png", sourceWidth, sourceHeight, 0, sourceHeight, "out of range"},
        {folder + "/negative.png", -1, sourceHeight, sourceWidth, sourceHeight, "out of range"},
        {folder + "/huge.png", sourceWidth, sourceHeight, 100000, sourceHeight, "out of range"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        char error[256] = "";
        EXPECT_EQ(PNGWrite(c.path.c_str(), sourceWords.data(), c.width, c.height, c.outWidth, c.outHeight,
                           PNGBackground::opaque, PNGTarget::replace, error, sizeof error),
                  PNGResult::failed);
        EXPECT_NE(std::string(error).find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(names().empty());
    }
    // Mode 0500 takes away write permission, so the file cannot be created even with keep, which
    // has no existing file to report. Write permission is restored before names() and TearDown
    // need to list and unlink.
    if (geteuid() != 0) {  // root writes into a read-only folder all the same
        chmod(folder.c_str(), 0500);
        char error[256] = "";
        EXPECT_EQ(PNGWrite((folder + "/still.png").c_str(), sourceWords.data(), sourceWidth, sourceHeight, sourceWidth,
                           sourceHeight, PNGBackground::opaque, PNGTarget::keep, error, sizeof error),
                  PNGResult::failed);
        chmod(folder.c_str(), 0700);
        EXPECT_TRUE(names().empty());
    }
}

}  // namespace
