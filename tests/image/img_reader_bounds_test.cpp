// The PNM readers against headers that promise more pixels than the input holds: such
// input is refused through IMGError before the image is allocated, so a 20-byte file
// cannot ask for gigabytes. calloc is replaced in this program to see the largest
// request (not seen in sanitizer builds, which bring their own allocator); the error
// hook throws so that the test sees the refusal without ending.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "image/IMG.h"

#include "tests/support/alloc_hooks.h"

using alloctest::largestRequest;

namespace {

struct Refused {};
[[noreturn]] void throwRefused() { throw Refused{}; }

struct Case {
    const char *what;
    std::string bytes;
    bool loads;  // true: a valid image; false: refused
};

const Case cases[] = {
    {"P5 header of 40000 x 40000, ten bytes", "P5\n40000 40000\n255\n0123456789", false},
    {"P6 header of 30000 x 30000, one pixel", "P6 30000 30000 255\nabc", false},
    {"P4 header of 60000 x 60000", "P4\n60000 60000\n\xff\xff\xff\xff", false},
    {"P3 header of 20000 x 20000, two numbers", "P3 20000 20000 255\n1 2\n", false},
    {"P2 header of 30000 x 30000", "P2 30000 30000 255 7 7 7\n", false},
    {"P1 header of 30000 x 30000", "P1 30000 30000 1 0 1 0\n", false},
    {"P5 header of 2^32 - 1 x 2^32 - 1", "P5 4294967295 4294967295 255\nab", false},
    {"P6 header with endless digits", "P6 99999999999999999999 99999999999999999999 255\nab", false},
    {"P4 header of 2^32 - 1 x 1", "P4 4294967295 1\nab", false},
    {"P6 of 2 x 2 with one byte short", "P6 2 2 255\n12345678901", false},
    {"P5 of 2 x 2, exactly four bytes", "P5 2 2 255\nabcd", true},
    {"P6 of 2 x 1, exactly six bytes", "P6\n2 1\n255\n\x01\x02\x03\x04\x05\x06", true},
    {"P4 of 10 x 2, exactly four bytes", "P4\n10 2\n\xff\xc0\x81\x40", true},
    {"P3 of 1 x 1, numbers without a final line end", "P3 1 1 255\n1 2 3", true},
    {"P2 of 3 x 1, one digit each", "P2 3 1 9\n1 2 3", true},
    {"P1 of 4 x 1, digits without blanks", "P1 4 1 0101 0 1 0\n", true},
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

// The error hook throws while a test runs, so that a refusal comes back to it.
class Bounds : public ::testing::Test {
  protected:
    void SetUp() override { IMGSetErrorHandler(throwRefused); }
    void TearDown() override { IMGSetErrorHandler(nullptr); }
    // Runs a reader: true when it returned an image (released at once).
    template <class Reader>
    bool reads(Reader reader) {
        largestRequest = 0;
        try {
            IMG *img = reader();
            IMGFree(&img);
            return true;
        } catch (const Refused &) {
            return false;
        }
    }
};

class ReaderBounds : public Bounds, public ::testing::WithParamInterface<Case> {
  protected:
    void SetUp() override {
        Bounds::SetUp();
        path_ = ::testing::TempDir() + "zorp_bounds_" + std::to_string(getpid()) + ".pnm";
        FILE *file = std::fopen(path_.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(GetParam().bytes.data(), 1, GetParam().bytes.size(), file);
        std::fclose(file);
    }
    void TearDown() override {
        Bounds::TearDown();
        if (!path_.empty()) std::remove(path_.c_str());
    }
    std::string path_;
};

// The text form, likewise: three numbers per pixel.
struct TextCase {
    const char *text;
    bool parses;
};

TEST_F(Bounds, ShortTextIsRefusedBeforeTheImageIsAllocated) {
    const TextCase textCases[] = {
        {"IMG{\nP3\n2662 666666\n255\n1 2 3", false}, {"IMG{\nP3\n40000 40000\n255\n}\n", false},
        {"IMG{\nP3\n2 1\n255\n1 2 3 4 5", false},     {"IMG{\nP3\n2 1\n255\n1 2 3 4 5 6", true},
        {"IMG{\nP3\n2 1\n255\n1,2,3,4,5,6}", true},   {"IMG{\nP3\n0 7\n255\n}\n", true},
    };
    for (const TextCase &c : textCases) {
        EXPECT_EQ(reads([&] { return IMGFromASCII(c.text); }), c.parses) << c.text;
        EXPECT_LT(largestRequest.load(), size_t(1) << 20) << c.text;
    }
}

TEST_P(ReaderBounds, ShortInputIsRefusedBeforeTheImageIsAllocated) {
    const Case &c = GetParam();
    const auto *data = reinterpret_cast<const unsigned char *>(c.bytes.data());
    EXPECT_EQ(reads([&] { return IMGLoad(path_.c_str()); }), c.loads) << "IMGLoad";
    EXPECT_LT(largestRequest.load(), size_t(1) << 20) << "IMGLoad";
    EXPECT_EQ(reads([&] { return IMGFromPNM(data, c.bytes.size()); }), c.loads) << "IMGFromPNM";
    EXPECT_LT(largestRequest.load(), size_t(1) << 20) << "IMGFromPNM";
}

INSTANTIATE_TEST_SUITE_P(Headers, ReaderBounds, ::testing::ValuesIn(cases));

}  // namespace
