// The sound file readers when the sample cannot grow: calloc is replaced in this
// program so that the n-th call fails. A read either gives every value or gives false
// and leaves the record's sample as it was; it never reports a cut-short sample as
// read. Skipped in sanitizer builds, which bring their own allocator.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/SAM.h"
#include "audio/SMP.h"
#include "base/shared.h"

#include "tests/support/alloc_hooks.h"

using alloctest::callocsBeforeFailure;

namespace {

constexpr int valueCount = 100;  // the sample grows from 32 to 64 to 128 slots

std::string bigEndian16(int value) {
    std::string bytes;
    zorp::appendBytes(bytes, uint32_t(value), 2, true);
    return bytes;
}

std::string littleEndian(uint32_t value, int count) {
    std::string bytes;
    zorp::appendBytes(bytes, value, count);
    return bytes;
}

struct Format {
    const char *name;
    bool (*reader)(SAM *);
    std::string bytes;
};

std::vector<Format> formats() {
    std::string wav = "RIFF" + littleEndian(36 + 2 * valueCount, 4) + "WAVEfmt " + littleEndian(16, 4) +
                      littleEndian(1, 2) + littleEndian(1, 2) + littleEndian(44100, 4) + littleEndian(88200, 4) +
                      littleEndian(2, 2) + littleEndian(16, 2) + "data" + littleEndian(2 * valueCount, 4);
    std::string samText = "SAM a s 16 " + std::to_string(valueCount) + " 1\n";
    std::string samBinary = "SAM b s 16 " + std::to_string(valueCount) + " 1\n";
    std::string raw;
    for (int i = 0; i < valueCount; i++) {
        wav += littleEndian(uint32_t(i * 7), 2);
        samText += std::to_string(i * 7) + "\n";
        samBinary += bigEndian16(i * 7);
        raw += bigEndian16(i * 7);
    }
    return {{"WAVE", SAMReadWAV, wav},
            {"SAM text", SAMReadSAM, samText},
            {"SAM binary", SAMReadSAM, samBinary},
            {"headerless", SAMReadRaw, raw}};
}

TEST(SAMReadAllocation, AReadThatCannotKeepEveryValueFailsAndKeepsTheOldSample) {
#if ZORP_SANITIZED
    GTEST_SKIP() << "a sanitizer build has its own allocator";
#endif
    const std::string path = ::testing::TempDir() + "zorp_sam_alloc_" + std::to_string(getpid());
    for (const Format &format : formats()) {
        SCOPED_TRACE(format.name);
        FILE *file = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(file);
        std::fwrite(format.bytes.data(), 1, format.bytes.size(), file);
        std::fclose(file);
        bool failed = false;
        for (long n = 0; n < 20; n++) {
            SAM *record = SAMNew();
            record->file = std::fopen(path.c_str(), "rb");
            record->bits = 16;    // for the headerless reader: 16 bits,
            record->order = 'm';  // most significant byte first,
            record->sign = 's';   // signed
            SMP *held = SMPNew();
            record->smp = held;
            alloctest::callocFailed = false;
            callocsBeforeFailure = n;
            const bool read = format.reader(record);
            callocsBeforeFailure = -1;
            if (read) {
                ASSERT_NE(record->smp, held);
                ASSERT_EQ(record->smp->size, valueCount) << "with calloc " << n + 1 << " failing";
                for (int i = 0; i < valueCount; i++) ASSERT_EQ(SMPGet(record->smp, i), i * 7);
                SMPFree(&held);
            } else {
                EXPECT_TRUE(alloctest::callocFailed);
                EXPECT_EQ(record->smp, held) << "with calloc " << n + 1 << " failing";
                failed = true;
            }
            SAMFree(&record);  // releases the held sample when the read failed
            if (!alloctest::callocFailed) break;
        }
        EXPECT_TRUE(failed) << "no failure reached the reader";
    }
    std::remove(path.c_str());
}

}  // namespace
