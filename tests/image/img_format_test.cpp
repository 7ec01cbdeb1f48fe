// IMG: the PNM readers (IMGLoad from a file, IMGFromPNM from memory), the
// PPM writer and the "IMG{" text form; damaged and hostile input ends through the
// error hook and never hangs, reads past the end or commits a huge buffer.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/shared.h"
#include "image/IMG.h"
#include "tests/image/img_fixtures.h"
#include "tests/support/owned.h"

using namespace imgtest;
using zorptest::ImagePtr;

namespace {

using Pixels = std::vector<uint32_t>;
const uint32_t W = 0xFFFFFF;

std::string tempPath(const std::string &name) {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    return ::testing::TempDir() + "img_" + info->test_suite_name() + "_" + info->name() + "_" + name;
}

std::string writeFile(const std::string &name, const std::string &bytes) {
    std::string path = tempPath(name);
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path;
}

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ImagePtr load(const std::string &bytes) { return ImagePtr(IMGLoad(writeFile("in.pnm", bytes).c_str())); }

// The bounded reader over exactly these bytes, in a buffer of its own so that
// AddressSanitizer sees any read past its end.
ImagePtr fromMemory(const std::string &bytes) {
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    return ImagePtr(IMGFromPNM(copy.data(), copy.size()));
}

// The one-argument reader over a NUL-terminated copy of the text.
ImagePtr fromText(const std::string &bytes) {
    std::vector<unsigned char> copy(bytes.begin(), bytes.end());
    copy.push_back(0);
    return ImagePtr(IMGFromPNM(copy.data()));
}

void expectImage(IMG *img, int w, int h, const Pixels &pixels) {
    ASSERT_NE(img, nullptr);
    ASSERT_EQ(img->width, w);
    ASSERT_EQ(img->height, h);
    ASSERT_EQ(pixels.size(), size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); i++)
        EXPECT_EQ(img->pixels[i], pixels[i])
            << "pixel " << i << std::hex << " got 0x" << img->pixels[i] << " want 0x" << pixels[i];
}

ImagePtr image(int w, int h, const Pixels &pixels) {
    ImagePtr img(IMGNew());
    IMGResize(img.get(), w, h);
    for (size_t i = 0; i < pixels.size(); i++) img->pixels[i] = pixels[i];
    return img;
}

// Runs a reader with the throwing hook, so that an unexpected IMGError fails the one
// case instead of ending the whole test program.
template <class Reader>
ImagePtr readOrFail(Reader read) {
    ThrowingHook hook;
    try {
        return read();
    } catch (const ImgError &) {
        ADD_FAILURE() << "IMGError";
        return nullptr;
    }
}

struct Case {
    const char *name;
    std::string bytes;
    int w, h;
    Pixels pixels;
};

// Every case through one reader (load, fromMemory or fromText): the image the case names.
void expectCases(const std::vector<Case> &cases, ImagePtr (*read)(const std::string &)) {
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImagePtr img = readOrFail([&] { return read(c.bytes); });
        if (!img.get()) continue;
        expectImage(img.get(), c.w, c.h, c.pixels);
    }
}

std::string bin(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(char(b));
    return s;
}

// ---------------------------------------------------------------- IMGLoad

const std::vector<Case> &loadCases() {
    static const std::vector<Case> cases = {
        {"P6WithCommentLine",
         "P6\n# made by hand\n3 2\n255\n" + bin({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
         3,
         2,
         {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}},
        {"P6DataStartsRightAfterTheLineOf255", "P6 1 1 255\n" + bin({10, 32, 35}), 1, 1, {0x0A2023}},
        {"P6ByteTenAndZeroAreData", "P6\n2 1\n255\n" + bin({10, 0, 255, 0, 10, 13}), 2, 1, {0x0A00FF, 0x000A0D}},
        {"CommentsBetweenEveryNumber", "P2 # a\n# b\n2 # c\n1\n# d\n255\n7 8\n", 2, 1, {0x070707, 0x080808}},
        {"BlankLinesAndControlBytesBeforeTheMagic",
         "\n\n \t\r\x01\x7f\xff"
         "P1\n1 1\n1\n",
         1,
         1,
         {W}},
        {"CommentBeforeTheMagic", "# header comment\nP5 1 1 255\n" + bin({200}), 1, 1, {0xC8C8C8}},
        {"P1TokensOneAndZero", "P1 2 1 1 0", 2, 1, {W, 0}},
        {"P1FourDigitsWithoutBlanksAreOneNumber", "P1 2 1 0101 0", 2, 1, {W, 0}},
        {"P1AnyNonZeroValueIsWhite", "P1 3 1 7 00 12\n", 3, 1, {W, 0, W}},
        {"P1HasNoMaxval", "P1 2 1\n1 1\n", 2, 1, {W, W}},
        {"P2GreyIsCopiedToEveryChannel", "P2 3 1 255 0 1 255\n", 3, 1, {0, 0x010101, 0xFFFFFF}},
        {"P2RawValuesWithSmallMaxval", "P2 2 1 15 15 3\n", 2, 1, {0x0F0F0F, 0x030303}},
        {"P3ColoursRedFirst", "P3 2 1 255 255 0 0 0 10 11\n", 2, 1, {0xFF0000, 0x000A0B}},
        {"P3ComponentAbove255SpillsIntoTheChannelAbove", "P3 1 1 255 1 300 0\n", 1, 1, {0x012C00}},
        {"P3PixelNumbersSkipAnyNonDigits", "P3 1 1 255 #1x2y3\n", 1, 1, {0x010203}},
        {"P4RowsArePaddedToWholeBytes", "P4 10 2\n" + bin({0xA5, 0xC0, 0xFF, 0x40}), 10, 2, {W, 0, W, 0, 0, W, 0,
                                                                                             W, W, W, W, W, W, W,
                                                                                             W, W, W, W, 0, W}},
        {"P4MostSignificantBitIsLeftmost", "P4 3 1\n" + bin({0x80}), 3, 1, {W, 0, 0}},
        {"P5RawMaxvalKept", "P5 2 1 15\n" + bin({15, 0}), 2, 1, {0x0F0F0F, 0}},
        {"P5ByteAbove127IsUnsigned", "P5 1 1 255\n" + bin({0x80}), 1, 1, {0x808080}},
        // A token that does not start with a digit counts as the number 0, here the
        // maxval (ignored); only its one byte is consumed.
        {"NonDigitTokenIsANumberAndConsumesOneByte", "P5 1 1 x" + bin({77}), 1, 1, {0x4D4D4D}},
        {"SecondPIsAToken", "P5 1 1 P" + bin({66}), 1, 1, {0x424242}},
        {"NumbersBeforeTheMagic", "2 1 P1 1 0", 2, 1, {W, 0}},
        {"LastNumberAtTheEndOfTheFile", "P2 1 1 255 9", 1, 1, {0x090909}},
    };
    return cases;
}

TEST(ImgLoad, TableOfTokenAndFormatCases) { expectCases(loadCases(), load); }

TEST(ImgLoad, HashRightAfterDigitsReadsTheCommentAsTokens) {
    // Width 2 ends with '#'; "5" is the height, "255" the maxval, then 2 x 5 grey values.
    ImagePtr img = load("P2 2#5\n255 1 2 3 4 5 6 7 8 9 10\n");
    expectImage(img.get(), 2, 5,
                {0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606, 0x070707, 0x080808, 0x090909, 0x0A0A0A});
}

TEST(ImgLoad, TheFilesOfTheDemoLoad) {
    // A glyph-sheet-like PBM and a ball-like PPM as the data generator writes them.
    ImagePtr bitmap = load("P4\n# font\n16 2\n" + bin({0xFF, 0x00, 0x0F, 0xF0}));
    EXPECT_EQ(bitmap->width, 16);
    EXPECT_EQ(IMGGetPixel(bitmap.get(), 0, 0), W);
    EXPECT_EQ(IMGGetPixel(bitmap.get(), 8, 0), 0u);
    EXPECT_EQ(IMGGetPixel(bitmap.get(), 4, 1), W);
    EXPECT_EQ(IMGGetPixel(bitmap.get(), 12, 1), 0u);
}

TEST(ImgLoadDeath, Misuse) {
    EXPECT_IMG_ERROR(IMGLoad(nullptr));
    EXPECT_IMG_ERROR(IMGLoad((::testing::TempDir() + "img_no_such_file.pnm").c_str()));
    EXPECT_IMG_ERROR(IMGLoad(::testing::TempDir().c_str()));  // a directory
}

TEST(ImgLoadDeath, BadHeaders) {
    EXPECT_IMG_ERROR(load("P7 1 1 255\n\x01"));
    EXPECT_IMG_ERROR(load("P0 1 1 255\n\x01"));
    EXPECT_IMG_ERROR(load("Px 1 1 255\n\x01"));
    EXPECT_IMG_ERROR(load("P 1 1 255\n\x01"));  // the type digit is the blank
    EXPECT_IMG_ERROR(load("P2 0 1 255\n1\n"));
    EXPECT_IMG_ERROR(load("P2 1 0 255\n1\n"));
    EXPECT_IMG_ERROR(load("P2 x 1 255\n1\n"));  // a non-digit token is width 0
}

// Every reader stops at the end of its input and ends through the hook; none hangs
// or reads on.
TEST(ImgLoadDeath, TruncatedFilesEnd) {
    const char *truncated[] = {
        "",
        "   \n",
        "P",
        "P6",
        "P6 3",
        "P6 3 2",
        "P6 3 2 255",
        "P6 3 2 255\n",
        "P6 3 2 255\n\x01\x02",
        "# comment without end",
        "P2 2 1 255 7",
        "P2 2 1 255 7 ",
        "P3 1 1 255 1 2",
        "P1 3 1 1 1",
        "P1 3 1 111",
        "P4 9 2\n\xff\xff\xff",
        "P5 2 2 255\n\x01\x02\x03",
        "1 2 3 4 5 6 7 8 9",
    };
    for (const char *bytes : truncated) {
        SCOPED_TRACE(bytes);
        EXPECT_IMG_ERROR(load(bytes));
    }
}

TEST(ImgLoad, TruncatedFileFreesWhatItBuiltWhenTheHookReturnsByThrowing) {
    ThrowingHook hook;
    EXPECT_THROW(load("P6 3 2 255\n\x01\x02"), ImgError);
    EXPECT_THROW(load("P6 3"), ImgError);
}

// A size whose product overflows 32 bits ends through the hook before anything is
// allocated, whatever the header says.
TEST(ImgLoadDeath, OverflowingSizesEndBeforeAllocating) {
    EXPECT_IMG_ERROR(load("P5 65536 65536 255\n\x01"));   // 2^32: 0 in 32 bits
    EXPECT_IMG_ERROR(load("P5 65537 65537 255\n\x01"));   // wraps to 131073
    EXPECT_IMG_ERROR(load("P5 4294967297 1 255\n\x01"));  // width wraps to 1
    EXPECT_IMG_ERROR(load("P5 99999999999999999999 1 255\n\x01"));
    EXPECT_IMG_ERROR(load("P5 2147483648 1 255\n\x01"));  // beyond int
    EXPECT_IMG_ERROR(load("P6 3000000000 3 255\n\x01"));
}

// Under AddressSanitizer the allocator maps and poisons a shadow of 1/8 of every
// allocation (about 1 GiB for the 8.5 GB reservations below), so the bound that still
// tells a committed buffer apart is higher there.
#if ZORP_ADDRESS_SANITIZER
const long residentBoundKiB = 3L * 1024 * 1024;
#else
const long residentBoundKiB = 512L * 1024;
#endif

long peakResidentKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// A huge but representable size backed by a short file finds the end without
// committing the buffer (the zero-filled allocation is lazy and pixels are written
// only as they arrive).
TEST(ImgLoad, HugeSizeInAShortFileEndsWithoutCommittingTheBuffer) {
    ThrowingHook hook;
    // 46000 x 46000 = 2,116,000,000 pixels: fits in 32 bits, 8.5 GB of words.
    EXPECT_THROW(load("P5 46000 46000 255\n" + std::string(1000, 'x')), ImgError);
    EXPECT_THROW(load("P2 46000 46000 255\n1 2 3\n"), ImgError);
    EXPECT_LT(peakResidentKiB(), residentBoundKiB) << "peak resident size in KiB";
}

// ---------------------------------------------------------------- IMGFromPNM

const std::vector<Case> &memoryCases() {
    static const std::vector<Case> cases = {
        {"P6WithCommentLine",
         "P6\n# made by hand\n3 2\n255\n" + bin({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}),
         3,
         2,
         {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}},
        {"P1OneDigitPerPixel", "P1 4 1 0101", 4, 1, {0, W, 0, W}},
        {"P1DigitsWithBlanks", "P1 2 2\n1 0\n0 9\n", 2, 2, {W, 0, 0, W}},
        {"P1WidthIsNotPadded", "P1 3 1 101", 3, 1, {W, 0, W}},
        {"P2Numbers", "P2 2 1 255 0 200\n", 2, 1, {0, 0xC8C8C8}},
        {"P3Numbers", "P3 1 1 255 1 300 0", 1, 1, {0x012C00}},
        // P4: width 10 becomes 16, the padding bits are pixels.
        {"P4WidthPaddedToAMultipleOfEight",
         "P4 10 1\n" + bin({0xA5, 0xC1}),
         16,
         1,
         {W, 0, W, 0, 0, W, 0, W, W, W, 0, 0, 0, 0, 0, W}},
        {"P5", "P5 2 1 255\n" + bin({0, 255}), 2, 1, {0, 0xFFFFFF}},
        {"P5RawMaxvalKept", "P5 1 1 15\n" + bin({15}), 1, 1, {0x0F0F0F}},
        // The terminator is not consumed, so a '#' right after digits starts a comment.
        {"HashAfterDigitsStartsAComment", "P2 2#5\n1 255 8 9", 2, 1, {0x080808, 0x090909}},
        {"BlankLinesBeforeTheMagic", "\n\n  P5 1 1 255\n" + bin({3}), 1, 1, {0x030303}},
        // Exactly one byte after the header is skipped: here the blank, then data.
        {"OneByteSkippedAfterTheHeader", "P5 1 1 255 " + bin({32}), 1, 1, {0x202020}},
        // A non-digit token is not consumed: it supplies 0 for the maxval (ignored),
        // and is then the one byte skipped.
        {"NonDigitTokenSuppliesTheMissingMaxval", "P5 1 1 x" + bin({7}), 1, 1, {0x070707}},
    };
    return cases;
}

TEST(ImgFromPNM, TableOfTokenAndFormatCasesBounded) { expectCases(memoryCases(), fromMemory); }

TEST(ImgFromPNM, TableOfTokenAndFormatCasesNulTerminated) { expectCases(memoryCases(), fromText); }

TEST(ImgFromPNM, BinaryDataMayHoldNulBytesInTheOneArgumentForm) {
    const std::string bytes = "P6 2 1 255\n" + bin({0, 0, 0, 0, 1, 0});
    ImagePtr img(IMGFromPNM(reinterpret_cast<const unsigned char *>(bytes.data())));
    expectImage(img.get(), 2, 1, {0, 0x000100});
    const std::string bitmap = "P4 8 2\n" + bin({0, 0xFF});
    img.reset(IMGFromPNM(reinterpret_cast<const unsigned char *>(bitmap.data())));
    expectImage(img.get(), 8, 2, {0, 0, 0, 0, 0, 0, 0, 0, W, W, W, W, W, W, W, W});
}

TEST(ImgFromPNM, PaddedBitmapWidthDiffersFromIMGLoad) {
    const std::string bytes = "P4 10 2\n" + bin({0xFF, 0xC0, 0xFF, 0xC0});
    ImagePtr fromFile = load(bytes);
    ImagePtr fromBuffer = fromMemory(bytes);
    EXPECT_EQ(fromFile->width, 10);
    EXPECT_EQ(fromBuffer->width, 16);
    EXPECT_EQ(fromBuffer->height, 2);
}

TEST(ImgFromPNMDeath, Misuse) {
    EXPECT_IMG_ERROR(IMGFromPNM(nullptr));
    EXPECT_IMG_ERROR(IMGFromPNM(nullptr, 0));
    EXPECT_IMG_ERROR(fromMemory("P7 1 1 255\n\x01"));
    EXPECT_IMG_ERROR(fromMemory("Pq 1 1 255\n\x01"));
    EXPECT_IMG_ERROR(fromMemory("P5 0 1 255\n\x01"));
    EXPECT_IMG_ERROR(fromMemory("P5 1 0 255\n\x01"));
    // A non-digit token before the width gives 0 for every missing number.
    EXPECT_IMG_ERROR(fromMemory("P5 x 1 255\n\x01"));
}

// A token that is never consumed and can supply nothing (all numbers set, still no
// magic) ends through the hook instead of looping for ever.
TEST(ImgFromPNMDeath, TokenThatIsNeverConsumedEndsInsteadOfLooping) {
    EXPECT_IMG_ERROR(fromMemory("1 2 3 x P5 ..."));
    EXPECT_IMG_ERROR(fromText("x"));
    EXPECT_IMG_ERROR(fromMemory("2 1 P P5"));
}

TEST(ImgFromPNMDeath, TruncatedBoundedInputEnds) {
    const char *truncated[] = {
        "",
        "P",
        "P5",
        "P5 1",
        "P5 1 1",
        "P5 1 1 255",
        "P5 1 1 255\n",
        "P6 2 1 255\n\x01\x02\x03",
        "P4 9 1\n\xff",
        "P1 4 1 010",
        "P2 2 1 255 3",
        "P3 1 1 255 1 2",
        "# comment",
    };
    for (const char *bytes : truncated) {
        SCOPED_TRACE(bytes);
        EXPECT_IMG_ERROR(fromMemory(bytes));
    }
}

// The one-argument form: the first NUL ends the text (header and P1-P3 numbers).
TEST(ImgFromPNMDeath, TruncatedTextEndsAtTheFirstNul) {
    const char *truncated[] = {
        "", "P", "P2", "P2 1", "P2 1 1", "P2 1 1 255", "P2 2 1 255 3", "P3 1 1 255 1 2", "P1 4 1 010", "# comment"};
    for (const char *bytes : truncated) {
        SCOPED_TRACE(bytes);
        EXPECT_IMG_ERROR(fromText(bytes));
    }
    // A NUL inside the header ends it, even with more text after it.
    EXPECT_IMG_ERROR(fromText(std::string("P2 1\0 1 255 7\n", 14)));
    EXPECT_IMG_ERROR(fromText(std::string("P1 2 1 1\0 1", 11)));
}

TEST(ImgFromPNMDeath, OverflowingSizesEndBeforeAllocating) {
    EXPECT_IMG_ERROR(fromMemory("P5 65536 65536 255\n\x01"));
    EXPECT_IMG_ERROR(fromMemory("P5 4294967297 1 255\n\x01"));
    EXPECT_IMG_ERROR(fromMemory("P4 2147483647 1\n\x01"));  // padded width beyond int
    EXPECT_IMG_ERROR(fromMemory("P6 99999999999999999999999 9 255\n\x01"));
}

TEST(ImgFromPNM, HugeSizeInAShortBufferEndsWithoutCommittingTheBuffer) {
    ThrowingHook hook;
    EXPECT_THROW(fromMemory("P6 46000 46000 255\n" + std::string(100, 'x')), ImgError);
    EXPECT_THROW(fromText("P3 46000 46000 255\n1 2 3 4 5 6"), ImgError);
    EXPECT_LT(peakResidentKiB(), residentBoundKiB) << "peak resident size in KiB";
}

// ---------------------------------------------------------------- IMGSavePPM

const std::string headerEnd = "255\n";

// The fixed part of the writer's output before the pixels, for a w x h image.
std::string ppmHeader(int w, int h) { return "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n"; }

TEST(ImgSavePPM, WritesTheExactHeaderCommentsAndPixelBytes) {
    ImagePtr img = image(1, 1, {0x0A0B0C});
    const std::string path = tempPath("one.ppm");
    EXPECT_TRUE(IMGSavePPM(img.get(), path.c_str()));
    const std::string file = readFile(path);
    // "P6\n1 1\n", three comment lines, "255\n", three bytes.
    ASSERT_EQ(file.compare(0, 7, "P6\n1 1\n"), 0);
    size_t pos = 7;
    std::vector<std::string> comments;
    for (int i = 0; i < 3; i++) {
        size_t end = file.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        comments.push_back(file.substr(pos, end - pos + 1));
        pos = end + 1;
    }
    EXPECT_EQ(comments[0].compare(0, 2, "# "), 0);
    EXPECT_EQ(comments[0].substr(comments[0].size() - 2), ",\n");
    EXPECT_EQ(comments[1], "# 20081111,\n");
    EXPECT_EQ(comments[2].compare(0, 2, "# "), 0);
    EXPECT_EQ(file.substr(pos), "255\n" + bin({10, 11, 12}));
    EXPECT_EQ(file.size(), pos + 4 + 3);
}

TEST(ImgSavePPM, DropsTheTopByteAndWritesEveryByteUnaltered) {
    ImagePtr img = image(2, 2, {0xFF0A0D1A, 0x00000000, 0x00FFFFFF, 0x12000A00});
    const std::string path = tempPath("bytes.ppm");
    IMGSavePPM(img.get(), path.c_str());
    const std::string file = readFile(path);
    ASSERT_GE(file.size(), 12u);
    EXPECT_EQ(file.substr(file.size() - 12), bin({10, 13, 26, 0, 0, 0, 255, 255, 255, 0, 10, 0}));
    EXPECT_EQ(file.compare(0, ppmHeader(2, 2).size(), ppmHeader(2, 2)), 0);
}

TEST(ImgSavePPM, RoundTripThroughIMGLoad) {
    ImagePtr img(IMGNew());
    IMGResize(img.get(), 37, 11);
    for (int i = 0; i < 37 * 11; i++) img->pixels[i] = (uint32_t(i) * 2654435761u) & 0xFFFFFF;
    img->pixels[5] = 0x0A0A0A;  // newline bytes in the data
    img->pixels[6] = 0x202020;  // blanks
    img->pixels[7] = 0x232323;  // '#'
    const std::string path = tempPath("round.ppm");
    IMGSavePPM(img.get(), path.c_str());
    ImagePtr back(IMGLoad(path.c_str()));
    EXPECT_TRUE(IMGEqual(img.get(), back.get()));
    ImagePtr fromBuffer = fromMemory(readFile(path));
    EXPECT_TRUE(IMGEqual(img.get(), fromBuffer.get()));
}

TEST(ImgSavePPM, OverwritesAnExistingFile) {
    const std::string path = writeFile("old.ppm", std::string(1000, 'z'));
    ImagePtr img = image(1, 1, {0x010203});
    IMGSavePPM(img.get(), path.c_str());
    ImagePtr back(IMGLoad(path.c_str()));
    EXPECT_TRUE(IMGEqual(img.get(), back.get()));
    EXPECT_LT(readFile(path).size(), 1000u);
}

TEST(ImgSavePPMDeath, Misuse) {
    ImagePtr img = image(1, 1, {1});
    const std::string path = tempPath("x.ppm");
    EXPECT_IMG_ERROR(IMGSavePPM(nullptr, path.c_str()));
    EXPECT_IMG_ERROR(IMGSavePPM(img.get(), nullptr));
    IMG broken{1, 1, nullptr};
    EXPECT_IMG_ERROR(IMGSavePPM(&broken, path.c_str()));
    ImagePtr empty = image(0, 3, {});
    EXPECT_IMG_ERROR(IMGSavePPM(empty.get(), path.c_str()));
    ImagePtr flat = image(3, 0, {});
    EXPECT_IMG_ERROR(IMGSavePPM(flat.get(), path.c_str()));
    EXPECT_IMG_ERROR(IMGSavePPM(img.get(), (::testing::TempDir() + "no/such/dir/x.ppm").c_str()));
    EXPECT_IMG_ERROR(IMGSavePPM(img.get(), "/dev/full"));  // a failed write ends too
}

// ---------------------------------------------------------------- Text form

std::string toASCII(IMG *img) {
    char *text = IMGToASCII(img);
    std::string s(text);
    std::free(text);
    return s;
}

TEST(ImgToASCII, WorkedExample) {
    ImagePtr img = image(2, 1, {0xFF0000, 0x000A0B});
    EXPECT_EQ(toASCII(img.get()), "IMG{\nP3\n2 1\n255\n255   0   0   0  10  11\n}\n");
}

TEST(ImgToASCII, EmptyImageIsFiveCharacters) {
    ImagePtr img = image(0, 0, {});
    char *text = IMGToASCII(img.get());
    EXPECT_STREQ(text, "IMG{}");
    std::free(text);
    IMGResize(img.get(), 4, 0);
    EXPECT_EQ(toASCII(img.get()), "IMG{}");
}

TEST(ImgToASCII, SixPixelsToALine) {
    ImagePtr img = image(7, 1, {1, 2, 3, 4, 5, 6, 0xFFFFFF});
    std::string expected = "IMG{\nP3\n7 1\n255\n";
    for (int i = 1; i <= 6; i++) expected += "  0   0   " + std::to_string(i) + (i == 6 ? "\n" : " ");
    expected += "255 255 255\n}\n";
    EXPECT_EQ(toASCII(img.get()), expected);
}

TEST(ImgToASCII, ExactlySixPixelsEndWithOneNewline) {
    ImagePtr img = image(3, 2, {0, 0, 0, 0, 0, 0x646464});
    EXPECT_EQ(toASCII(img.get()),
              "IMG{\nP3\n3 2\n255\n  0   0   0   0   0   0   0   0   0   0   0   0   0   0   0 100 100 100\n}\n");
}

TEST(ImgToASCII, TopByteIsNotWritten) {
    ImagePtr img = image(1, 1, {0xFF010203});
    EXPECT_EQ(toASCII(img.get()), "IMG{\nP3\n1 1\n255\n  1   2   3\n}\n");
}

TEST(ImgFromASCII, RoundTripOfManySizes) {
    const int sizes[][2] = {{1, 1}, {2, 1}, {6, 1}, {7, 1}, {1, 7}, {6, 6}, {13, 5}, {40, 3}};
    for (const auto &size : sizes) {
        ImagePtr img(IMGNew());
        IMGResize(img.get(), size[0], size[1]);
        for (int i = 0; i < size[0] * size[1]; i++) img->pixels[i] = (uint32_t(i + 1) * 2246822519u) & 0xFFFFFF;
        char *text = IMGToASCII(img.get());
        ImagePtr back(IMGFromASCII(text));
        EXPECT_TRUE(IMGEqual(img.get(), back.get())) << size[0] << " x " << size[1];
        std::free(text);
    }
}

TEST(ImgFromASCII, ParsingRules) {
    // Text before the markers, no closing brace, a component that spills over.
    ImagePtr img(IMGFromASCII("junk IMG junk { junk P3\n2 1\n255\n1 300 0 x 255 y 0 z 7"));
    expectImage(img.get(), 2, 1, {0x012C00, 0xFF0007});
    // Width and height each end with exactly one character, whatever it is.
    img.reset(IMGFromASCII("IMG{P3\n2x1y255z9 8 7 6 5 4"));
    expectImage(img.get(), 2, 1, {0x090807, 0x060504});
    // A zero size parses to an empty image: nothing else is read.
    img.reset(IMGFromASCII("IMG{\nP3\n0 0\n255\n}\n"));
    expectImage(img.get(), 0, 0, {});
}

TEST(ImgFromASCIIDeath, MissingMarkersEnd) {
    EXPECT_IMG_ERROR(IMGFromASCII(nullptr));
    EXPECT_IMG_ERROR(IMGFromASCII("IMG{}"));
    EXPECT_IMG_ERROR(IMGFromASCII("IM{\nP3\n1 1\n255\n1 2 3\n}\n"));
    EXPECT_IMG_ERROR(IMGFromASCII("IMG\nP3\n1 1\n255\n1 2 3\n}\n"));
    EXPECT_IMG_ERROR(IMGFromASCII("IMG{\nP3 1 1\n255\n1 2 3\n}\n"));
    EXPECT_IMG_ERROR(IMGFromASCII("P3\nIMG{\n1 1\n255\n1 2 3\n}\n"));  // markers out of order
}

TEST(ImgFromASCIIDeath, TruncatedTextEnds) {
    const char *truncated[] = {"IMG{\nP3\n",
                               "IMG{\nP3\n2",
                               "IMG{\nP3\n2 1",
                               "IMG{\nP3\n2 1\n255",
                               "IMG{\nP3\n2 1\n255\n",
                               "IMG{\nP3\n2 1\n255\n1 2 3 4 5",
                               "IMG{\nP3\n1 1\n255\n1 2 }\n"};
    for (const char *text : truncated) {
        SCOPED_TRACE(text);
        EXPECT_IMG_ERROR(IMGFromASCII(text));
    }
}

TEST(ImgFromASCIIDeath, OverflowingSizesEnd) {
    EXPECT_IMG_ERROR(IMGFromASCII("IMG{P3\n65536 65536\n255\n1 2 3"));
    EXPECT_IMG_ERROR(IMGFromASCII("IMG{P3\n4294967297 1\n255\n1 2 3"));
}

TEST(ImgToASCIIDeath, Misuse) {
    EXPECT_IMG_ERROR(IMGToASCII(nullptr));
    IMG broken{1, 1, nullptr};
    EXPECT_IMG_ERROR(IMGToASCII(&broken));
}

}  // namespace
