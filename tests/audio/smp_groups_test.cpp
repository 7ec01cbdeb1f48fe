// SMP: the sum and the right shift go four values at a time. These cases pin them to
// the value-by-value result for every length around a group: wrapping sums (also of
// a sample with itself) over the shorter length, and arithmetic shifts.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "audio/SMP.h"
#include "tests/audio/smp_fixtures.h"

using namespace smptest;

namespace {

uint32_t nextRandom(uint32_t &state) {
    state = state * 1664525u + 1013904223u;
    return state;
}

// Values from the whole 32-bit range, the extremes among them.
SMP *sample(int size, uint32_t &seed) {
    SMP *s = SMPNew();
    SMPSetSize(s, size);
    for (int i = 0; i < size; i++) {
        const uint32_t r = nextRandom(seed);
        s->data[i] = r % 7 == 0 ? INT32_MAX : r % 7 == 1 ? INT32_MIN : int32_t(r);
    }
    return s;
}

int32_t wrappedSum(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

TEST(SmpGroups, SumsWrapOverTheShorterLengthValueByValue) {
    uint32_t seed = 3;
    for (int dstSize = 0; dstSize <= 13; dstSize++) {
        for (int srcSize = 0; srcSize <= 13; srcSize += 3) {
            SMP *dst = sample(dstSize, seed);
            SMP *src = sample(srcSize, seed);
            Values expected = valuesOf(dst);
            for (int i = 0; i < dstSize && i < srcSize; i++) expected[i] = wrappedSum(expected[i], src->data[i]);
            SMPAdd(dst, src);
            EXPECT_EQ(valuesOf(dst), expected) << dstSize << " + " << srcSize << " values";
            SMPFree(&dst);
            SMPFree(&src);
        }
        SMP *twice = sample(dstSize, seed);
        Values expected = valuesOf(twice);
        for (int32_t &value : expected) value = wrappedSum(value, value);
        SMPAdd(twice, twice);
        EXPECT_EQ(valuesOf(twice), expected) << dstSize << " values added to themselves";
        SMPFree(&twice);
    }
}

TEST(SmpGroups, RightShiftsAreArithmeticValueByValue) {
    uint32_t seed = 5;
    for (int size = 1; size <= 13; size++) {
        for (int n = 0; n < 32; n += 3) {
            SMP *s = sample(size, seed);
            Values expected = valuesOf(s);
            for (int32_t &value : expected) value = value < 0 ? ~(~value >> n) : value >> n;
            SMPShiftRight(s, n);
            EXPECT_EQ(valuesOf(s), expected) << size << " values shifted by " << n;
            SMPFree(&s);
        }
    }
}

}  // namespace
