// Allocation failure: calloc, malloc and realloc are replaced in this program so that
// the n-th call while armed fails. Each case is swept over n = 1, 2, ... until the
// operation runs without meeting the failure, and every result must be one the module
// promises for a failed allocation (null, false, no change, or the image module's exit
// with status 255), never a crash, a wrong result or a leak. Sanitizer builds bring
// their own allocator: there the cases are skipped.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/SAM.h"
#include "audio/SMP.h"
#include "base/ARR.h"
#include "base/shared.h"
#include "image/IMG.h"
#include "image/RASTER.h"
#include "text/CURSOR.h"
#include "text/FONT.h"
#include "text/SCROLL.h"

#include "tests/support/alloc_hooks.h"

using alloctest::liveBlocks;

namespace {

#if ZORP_SANITIZED
// GTEST_SKIP returns from the test body, so the macro must come first in each test, before any
// allocation is armed.
#define SKIP_IN_SANITIZER_BUILD() GTEST_SKIP() << "a sanitizer build has its own allocator"
#else
#define SKIP_IN_SANITIZER_BUILD() (void)0
#endif

// sweepLimit caps the sweep, and ten times that number gives countAllocations a failure point that
// a single operation never reaches.
constexpr long sweepLimit = 100000;

// Runs one try with the n-th allocation failing: the case arms, runs, disarms (its
// result says whether the failure was met) and checks what it got. The sweep ends at
// the first n that the operation does not reach; nothing may stay allocated.
void sweep(const std::function<bool(long)> &attempt) {
    // Each try snapshots the live block count before it runs and compares afterwards. The first n
    // at which the armed failure is not met means the operation made fewer than n allocations, so
    // every later n would also run unhindered and the sweep stops. Ending at n = 1 would mean that
    // the operation allocated nothing.
    long n = 1;
    for (; n < sweepLimit; n++) {
        const long blocksBefore = liveBlocks.load();
        const bool met = attempt(n);
        // (A failed expectation keeps its message allocated: count leaks only before one.)
        if (::testing::Test::HasFailure()) FAIL() << "with allocation " << n << " failing";
        ASSERT_EQ(liveBlocks.load(), blocksBefore) << "blocks left allocated with allocation " << n << " failing";
        if (!met) break;
    }
    EXPECT_GT(n, 1) << "the operation allocates nothing";
    EXPECT_LT(n, sweepLimit);
}

// Allocations made by a run of body with nothing failing.
long countAllocations(const std::function<void()> &body) {
    // The body runs with a failure armed too far away to be met. The allocation count is then
    // worked out from what remains of the countdown: with the formula below, a body that makes 3
    // allocations leaves 999996, giving 999999 - 999996 = 3.
    alloctest::failCall(sweepLimit * 10);
    body();
    const long left = alloctest::callsBeforeFailure.load();
    alloctest::stopFailing();
    return sweepLimit * 10 - 1 - left;
}

std::string scratchFile(const char *name, const std::string &bytes) {
    // The process id in the name keeps separate test processes from sharing one scratch file.
    const std::string path = ::testing::TempDir() + "zorp_alloc_" + std::to_string(getpid()) + "_" + name;
    FILE *file = std::fopen(path.c_str(), "wb");
    // A function that returns a string cannot use ASSERT, so a failed open is recorded and the
    // path is still returned, which keeps the later remove calls harmless.
    EXPECT_TRUE(file);
    if (!file) return path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    return path;
}

// A canonical 16-bit mono WAVE file of the given values.
std::string wavBytes(const std::vector<int16_t> &values) {
    // Each field is written least significant byte first, taking the given number of bytes.
    auto word = [](uint32_t v, int bytes) {
        std::string s;
        for (int k = 0; k < bytes; k++) s += char(v >> (8 * k) & 0xFF);
        return s;
    };
    const uint32_t dataSize = uint32_t(values.size() * 2);
    // The header is a 44-byte canonical PCM layout with 1 channel at 44100 Hz, 2 bytes per frame
    // and 16 bits. The byte rate is 44100 * 2 = 88200. For 100 values, dataSize is 200 and the
    // RIFF size is 236.
    std::string s = "RIFF" + word(36 + dataSize, 4) + "WAVEfmt " + word(16, 4) + word(1, 2) + word(1, 2) +
                    word(44100, 4) + word(88200, 4) + word(2, 2) + word(16, 2) + "data" + word(dataSize, 4);
    // The cast to uint16_t writes a negative value as its two's-complement bytes.
    for (int16_t v : values) s += word(uint16_t(v), 2);
    return s;
}

bool sameValues(SMP *s, const std::vector<int32_t> &values) {
    // A null sample, or one whose size differs, never matches.
    if (!s || s->size != int32_t(values.size())) return false;
    for (size_t i = 0; i < values.size(); i++)
        if (s->data[i] != values[i]) return false;
    return true;
}

// ---------------------------------------------------------------- ARR

TEST(AllocationFailure, ARRNewGivesNullOrAnEmptyArray) {
    SKIP_IN_SANITIZER_BUILD();
    // The array is checked only if ARRNew returned one, and then it must be complete. Null is
    // allowed only when the armed failure was met; ARRSFree accepts a null variable.
    sweep([](long n) {
        alloctest::failCall(n);
        ARR *a = ARRNew();
        const bool met = alloctest::stopFailing();
        if (a) {
            EXPECT_EQ(a->size, 0);
            EXPECT_EQ(a->capacity, 2);
            EXPECT_TRUE(a->data);
        }
        EXPECT_TRUE(a || met);
        ARRSFree(&a);
        return met;
    });
}

TEST(AllocationFailure, ARRPushKeepsEveryElementItHolds) {
    SKIP_IN_SANITIZER_BUILD();
    sweep([](long n) {
        // The array is made before arming, so only the pushes meet the failure. Forty pushes cross
        // several doublings. Elements that remain must stay ascending and within 1..40, so a
        // refused push can drop only its own element.
        ARR *a = ARRNew();
        alloctest::failCall(n);
        for (long i = 1; i <= 40; i++) ARRPush(a, reinterpret_cast<void *>(i));
        const bool met = alloctest::stopFailing();
        EXPECT_LE(a->size, a->capacity);
        EXPECT_TRUE(met || a->size == 40);
        // What was appended is there in order: a refused push drops only its own element.
        for (long i = 0; i < a->size; i++) {
            const long value = reinterpret_cast<long>(ARRGet(a, i));
            EXPECT_TRUE(value > 0 && value <= 40);
            if (i > 0) {
                EXPECT_GT(value, reinterpret_cast<long>(ARRGet(a, i - 1)));
            }
        }
        ARRSFree(&a);
        return met;
    });
}

TEST(AllocationFailure, ARRDoubleCapacityGivesFalseAndKeepsTheArray) {
    SKIP_IN_SANITIZER_BUILD();
    sweep([](long n) {
        ARR *a = ARRNew();
        ARRPush(a, reinterpret_cast<void *>(7));
        ARRPush(a, reinterpret_cast<void *>(8));
        alloctest::failCall(n);
        const bool doubled = ARRDoubleCapacity(a);
        const bool met = alloctest::stopFailing();
        // The doubling succeeds exactly when the armed failure was not met, and the two elements
        // survive either way.
        EXPECT_EQ(doubled, !met);
        EXPECT_EQ(a->capacity, doubled ? 4 : 2);
        EXPECT_EQ(a->size, 2);
        EXPECT_EQ(ARRGet(a, 0), reinterpret_cast<void *>(7));
        EXPECT_EQ(ARRGet(a, 1), reinterpret_cast<void *>(8));
        ARRSFree(&a);
        return met;
    });
}

// ---------------------------------------------------------------- SMP

TEST(AllocationFailure, SMPNewGivesNullOrARecordWithoutStorage) {
    SKIP_IN_SANITIZER_BUILD();
    sweep([](long n) {
        alloctest::failCall(n);
        SMP *s = SMPNew();
        const bool met = alloctest::stopFailing();
        // On failure SMPNew may give null or a record without storage, with capacity 0. Any record
        // with storage starts at capacity 32.
        if (s) {
            EXPECT_EQ(s->size, 0);
            if (s->data) {
                EXPECT_EQ(s->capacity, 32);
            } else {
                EXPECT_TRUE(met);
                EXPECT_EQ(s->capacity, 0);
            }
            SMPFree(&s);
        } else {
            EXPECT_TRUE(met);
        }
        return met;
    });
}

TEST(AllocationFailure, SMPSetCapacityRefusesAndKeepsTheOldBlock) {
    SKIP_IN_SANITIZER_BUILD();
    sweep([](long n) {
        SMP *s = SMPNew();
        // The values are inserted before arming, so only SetCapacity meets the failure. A refusal
        // returns null and keeps both the old block and the old capacity.
        for (int32_t v : {5, -6, 7}) SMPIns(s, v, s->size);
        int32_t *oldBlock = s->data;
        alloctest::failCall(n);
        SMP *result = SMPSetCapacity(s, 1000);
        const bool met = alloctest::stopFailing();
        if (met) {
            EXPECT_EQ(result, nullptr);
            EXPECT_EQ(s->data, oldBlock);
            EXPECT_EQ(s->capacity, 32);
        } else {
            EXPECT_EQ(result, s);
            EXPECT_EQ(s->capacity, 1000);
        }
        EXPECT_TRUE(sameValues(s, {5, -6, 7}));
        SMPFree(&s);
        return met;
    });
}

TEST(AllocationFailure, SMPInsRefusedWhenTheCapacityCannotDouble) {
    SKIP_IN_SANITIZER_BUILD();
    sweep([](long n) {
        SMP *s = SMPNew();
        std::vector<int32_t> values;
        // Thirty-two values fill the initial capacity of 32, so inserting -1 at the front must
        // double to 64. When that doubling fails, the insert is refused and the values stay as
        // they were.
        for (int32_t i = 0; i < 32; i++) {
            SMPIns(s, i, s->size);
            values.push_back(i);
        }
        alloctest::failCall(n);
        SMPIns(s, -1, 0);
        const bool met = alloctest::stopFailing();
        if (!met) values.insert(values.begin(), -1);
        EXPECT_TRUE(sameValues(s, values));
        EXPECT_EQ(s->capacity, met ? 32 : 64);
        SMPFree(&s);
        return met;
    });
}

TEST(AllocationFailure, SMPFromASCIIGivesNullOrTheRightValues) {
    SKIP_IN_SANITIZER_BUILD();
    for (const char *text : {"SMP{3\n5\n-3\n70000\n}\n", "SMP{}\n", "SMP{40 1 2 3}"}) {
        SCOPED_TRACE(text);
        // The expected sample is parsed once with nothing failing. A failing parse may give a
        // record without storage only when the expected sample is empty.
        SMP *expected = SMPFromASCII(text);
        ASSERT_TRUE(expected);
        sweep([&](long n) {
            alloctest::failCall(n);
            SMP *s = SMPFromASCII(text);
            const bool met = alloctest::stopFailing();
            if (s) {
                EXPECT_TRUE(SMPEqual(s, expected) || (met && !s->data && expected->size == 0));
            }
            EXPECT_TRUE(s || met);
            if (s) SMPFree(&s);
            return met;
        });
        SMPFree(&expected);
    }
}

// ---------------------------------------------------------------- SAM

TEST(AllocationFailure, SAMReadGivesFalseOrTheRightValues) {
    SKIP_IN_SANITIZER_BUILD();
    // Enough values that the sample grows twice while it is read.
    std::vector<int16_t> values;
    std::vector<int32_t> expected;
    for (int i = 0; i < 100; i++) {
        values.push_back(int16_t(i * 331 - 16000));
        expected.push_back(i * 331 - 16000);
    }
    const std::string path = scratchFile("sound.wav", wavBytes(values));
    sweep([&](long n) {
        SAM *record = SAMNew();
        // The name is allocated before arming, so it cannot meet the failure, and SAMFree releases
        // it with the record. Whether the read succeeds or fails, the file must be closed and its
        // pointer cleared.
        record->name = static_cast<char *>(std::calloc(path.size() + 1, 1));
        std::memcpy(record->name, path.c_str(), path.size());
        alloctest::failCall(n);
        const bool read = SAMRead(record);
        const bool met = alloctest::stopFailing();
        if (read) {
            EXPECT_TRUE(sameValues(record->smp, expected)) << "a read that succeeds has every value";
        } else {
            EXPECT_TRUE(met);
            EXPECT_EQ(record->smp, nullptr);
        }
        EXPECT_EQ(record->file, nullptr);
        SAMFree(&record);
        return met;
    });
    std::remove(path.c_str());
}

TEST(AllocationFailureDeathTest, SAMNewEndsWithStatus255WithoutItsRecord) {
    SKIP_IN_SANITIZER_BUILD();
    // The first allocation fails inside SAMNew. If SAMNew returned instead of ending the process,
    // the child would exit with 0 or 3 rather than the required 255.
    EXPECT_EXIT(
        {
            alloctest::failCall(1);
            SAM *record = SAMNew();
            std::exit(record ? 0 : 3);
        },
        ::testing::ExitedWithCode(255), "");
}

// ---------------------------------------------------------------- IMG (fatal)

// The image module never returns a failure: with each allocation failing in turn, the
// operation either ends the process with status 255 or gives the right image.
void sweepImageOperation(const std::function<bool()> &operationGivesTheRightImage) {
    // One unarmed run in the parent counts the operation's allocations. Each n then runs in a
    // death-test child, so that exit status 255 ends only the child and not the test runner.
    const long allocations = countAllocations([&] { EXPECT_TRUE(operationGivesTheRightImage()); });
    ASSERT_GT(allocations, 0);
    // Only a normal exit with 0 (the right image) or 255 passes. The 3 for a wrong image, or a
    // crash by signal, fails the case.
    auto exitedWith0Or255 = [](int status) {
        return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 255);
    };
    for (long n = 1; n <= allocations; n++) {
        SCOPED_TRACE("allocation " + std::to_string(n) + " of " + std::to_string(allocations) + " failing");
        EXPECT_EXIT(
            {
                alloctest::failCall(n);
                const bool right = operationGivesTheRightImage();
                alloctest::stopFailing();
                std::exit(right ? 0 : 3);
            },
            exitedWith0Or255, "");
    }
}

TEST(AllocationFailureDeathTest, IMGNewEndsWithStatus255) {
    SKIP_IN_SANITIZER_BUILD();
    sweepImageOperation([] {
        IMG *img = IMGNew();
        const bool right = img->width == 16 && img->height == 16 && IMGGetPixel(img, 15, 15) == 0;
        IMGFree(&img);
        return right;
    });
}

TEST(AllocationFailureDeathTest, IMGLoadEndsWithStatus255) {
    SKIP_IN_SANITIZER_BUILD();
    // The colour file packs each pixel's bytes as 0xRRGGBB, so bytes 01 02 03 read as 0x010203. In
    // the bitmap, a 1 is expected to read as 0xFFFFFF and a 0 as 0.
    const std::string p6 = scratchFile("image.ppm", std::string("P6\n2 1\n255\n") + "\x01\x02\x03\xff\xfe\xfd");
    const std::string p1 = scratchFile("image.pbm", "P1\n3 1\n1 0 1\n");
    sweepImageOperation([&] {
        IMG *colour = IMGLoad(p6.c_str());
        IMG *bitmap = IMGLoad(p1.c_str());
        const bool right = colour->width == 2 && IMGGetPixel(colour, 0, 0) == 0x010203u &&
                           IMGGetPixel(colour, 1, 0) == 0xFFFEFDu && bitmap->width == 3 &&
                           IMGGetPixel(bitmap, 0, 0) == 0xFFFFFFu && IMGGetPixel(bitmap, 1, 0) == 0;
        IMGFree(&colour);
        IMGFree(&bitmap);
        return right;
    });
    std::remove(p6.c_str());
    std::remove(p1.c_str());
}

// ---------------------------------------------------------------- RASTER

// The raster module's failures print "RASTER error\n" on standard output.
TEST(AllocationFailure, RASTERNewGivesNullWithItsErrorLine) {
    SKIP_IN_SANITIZER_BUILD();
    sweep([](long n) {
        ::testing::internal::CaptureStdout();
        alloctest::failCall(n);
        RASTER *r = RASTERNew();
        const bool met = alloctest::stopFailing();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        if (r) {
            EXPECT_EQ(r->size, 256);
            EXPECT_EQ(r->colours[255], 0u);
            RASTERFree(&r);
        } else {
            EXPECT_TRUE(met);
            EXPECT_EQ(printed, "RASTER error\n");
        }
        return met;
    });
}

TEST(AllocationFailure, RASTERCopyGivesNullOrAnEqualCopy) {
    SKIP_IN_SANITIZER_BUILD();
    // The source is built and filled before the sweep, colour i holding 0x010203 * (i + 1). A copy
    // with the wrong size or no colours counts as a failed copy, which must be null and must have
    // printed the error line.
    RASTER *src = RASTERNew();
    ASSERT_TRUE(src);
    RASTERResize(src, 5);
    for (int i = 0; i < 5; i++) src->colours[i] = 0x010203u * uint32_t(i + 1);
    sweep([&](long n) {
        ::testing::internal::CaptureStdout();
        alloctest::failCall(n);
        RASTER *copy = RASTERCopy(src);
        const bool met = alloctest::stopFailing();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        if (copy && copy->colours && copy->size == 5) {
            EXPECT_EQ(std::memcmp(copy->colours, src->colours, 5 * sizeof(uint32_t)), 0);
            EXPECT_EQ(copy->position, 0);
        } else {
            EXPECT_TRUE(met);
            EXPECT_EQ(copy, nullptr) << "a copy that is not a copy";
            EXPECT_NE(printed.find("RASTER error\n"), std::string::npos);
        }
        if (copy) RASTERFree(&copy);
        return met;
    });
    RASTERFree(&src);
}

TEST(AllocationFailure, RASTERBlurBlursOrChangesNothing) {
    SKIP_IN_SANITIZER_BUILD();
    RASTER *reference = RASTERNew();
    ASSERT_TRUE(reference);
    constexpr int colours = 5000;  // past the blur's own scratch space, so that it allocates
    RASTERResize(reference, colours);
    reference->colours[3] = 0xFF8040u;
    reference->colours[4000] = 0x10E0F0u;
    // The reference blur is computed once with nothing failing. Each try copies the reference
    // before arming, and the result must be either that full blur or the untouched colours with
    // exactly one error line.
    RASTER *blurred = RASTERCopy(reference);
    RASTERBlur(blurred, 2);
    sweep([&](long n) {
        RASTER *r = RASTERCopy(reference);
        ::testing::internal::CaptureStdout();
        alloctest::failCall(n);
        RASTERBlur(r, 2);
        const bool met = alloctest::stopFailing();
        const std::string printed = ::testing::internal::GetCapturedStdout();
        const bool same = std::memcmp(r->colours, reference->colours, colours * sizeof(uint32_t)) == 0;
        const bool done = std::memcmp(r->colours, blurred->colours, colours * sizeof(uint32_t)) == 0;
        EXPECT_TRUE(done || (met && same && printed == "RASTER error\n"));
        RASTERFree(&r);
        return met;
    });
    RASTERFree(&blurred);
    RASTERFree(&reference);
}

// ---------------------------------------------------------------- text

TEST(AllocationFailure, FONTNewGivesNullOrADefaultFont) {
    SKIP_IN_SANITIZER_BUILD();
    sweep([](long n) {
        alloctest::failCall(n);
        FONT *f = FONTNew();
        const bool met = alloctest::stopFailing();
        EXPECT_TRUE(f || met);
        if (f) {
            // A default font is six wide and has no image.
            EXPECT_EQ(f->width, 6);
            EXPECT_EQ(f->image, nullptr);
            FONTFree(&f);
        }
        return met;
    });
}

TEST(AllocationFailure, CURSORNewGivesNullOrADefaultCursor) {
    SKIP_IN_SANITIZER_BUILD();
    sweep([](long n) {
        alloctest::failCall(n);
        CURSOR *c = CURSORNew();
        const bool met = alloctest::stopFailing();
        EXPECT_TRUE(c || met);
        if (c) {
            EXPECT_EQ(c->length, 16);
            CURSORFree(&c);
        }
        return met;
    });
}

TEST(AllocationFailure, SCROLLNewGivesNullOrACompleteScroller) {
    SKIP_IN_SANITIZER_BUILD();
    sweep([](long n) {
        alloctest::failCall(n);
        SCROLL *s = SCROLLNew();
        const bool met = alloctest::stopFailing();
        EXPECT_TRUE(s || met);
        if (s) {
            // A scroller returned at all must already hold its cursor and the speed 1, so a partly
            // built one never comes back.
            EXPECT_TRUE(s->cursor);
            EXPECT_EQ(s->speed, 1);
            SCROLLFree(&s);
        }
        return met;
    });
}

}  // namespace
