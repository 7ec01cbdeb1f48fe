// The sound sample: storage and growth, the text form and its tolerant parser, ranges,
// rotations, resampling, 32-bit wrapping arithmetic, matching and headerless PCM.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/SMP.h"
#include "tests/audio/smp_fixtures.h"

using namespace smptest;

namespace {

// Copies the text into a std::string before freeing the buffer with std::free, so the buffer is
// released even when a comparison fails. A null result becomes "(null)", because building a
// std::string from a null pointer is undefined.
std::string textOf(SMP *s) {
    char *text = SMPToASCII(s);
    std::string result = text ? text : "(null)";
    std::free(text);
    return result;
}

// Deleter for FilePtr, so each temporary file is closed when its owner leaves scope. A file from
// std::tmpfile is removed when it is closed. unique_ptr never calls the deleter on a null pointer.
struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Writes the bytes and then rewinds, so SMPFromRaw reads from the first byte rather than from the
// end of what was written. The write is skipped for an empty vector, which makes the same helper
// give an empty file for the empty-input case.
FilePtr fileWith(const Bytes &bytes) {
    FILE *f = std::tmpfile();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    return FilePtr(f);
}

// Rewinds first, because SMPToRaw leaves the position after its last byte. std::fgetc returns int,
// so the EOF check cannot be confused with a real 0xFF byte.
Bytes bytesOf(FILE *f) {
    std::rewind(f);
    Bytes bytes;
    for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(c));
    return bytes;
}

}  // namespace

// --- storage -----------------------------------------------------------------------

TEST(SmpStorage, NewSampleIsEmptyWithThirtyTwoZeroedSlots) {
    // A new sample has size 0 and capacity 32, and all 32 reserved slots read as zero, not as
    // leftover memory.
    SmpPtr s(SMPNew());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->size, 0);
    EXPECT_EQ(s->capacity, 32);
    for (int i = 0; i < 32; i++) EXPECT_EQ(s->data[i], 0);
}

// The first 32 appends exactly fill the initial capacity. The 33rd doubles it to 64. The 31 front
// inserts then bring the size to 33 + 31 = 64, which is full again, so the next insert doubles the
// capacity to 128.
TEST(SmpStorage, AppendingDoublesTheCapacityWhenFull) {
    SmpPtr s(SMPNew());
    for (int32_t i = 0; i < 32; i++) SMPIns(s.get(), i, i);
    EXPECT_EQ(s->capacity, 32);
    SMPIns(s.get(), 32, 32);
    EXPECT_EQ(s->capacity, 64);
    EXPECT_EQ(s->size, 33);
    for (int32_t i = 0; i < 33; i++) EXPECT_EQ(s->data[i], i);
    for (int32_t i = 0; i < 31; i++) SMPIns(s.get(), 0, 0);
    EXPECT_EQ(s->capacity, 64);
    SMPIns(s.get(), 0, 0);
    EXPECT_EQ(s->capacity, 128);
}

// Shrinking the capacity to 2 also cuts the size, so 3 and 4 are gone. Growing it to 5 zero-fills
// the new slots, checked at slot 4. A capacity below 1 or a null sample returns null, and the
// capacity stays at 5.
TEST(SmpStorage, SetCapacityKeepsWhatFitsAndRefusesLessThanOne) {
    SmpPtr s = makeSample({1, 2, 3, 4});
    EXPECT_EQ(SMPSetCapacity(s.get(), 2), s.get());
    EXPECT_EQ(s->capacity, 2);
    EXPECT_EQ(valuesOf(s.get()), (Values{1, 2}));
    EXPECT_EQ(SMPSetCapacity(s.get(), 5), s.get());
    EXPECT_EQ(valuesOf(s.get()), (Values{1, 2}));
    EXPECT_EQ(s->data[4], 0);
    EXPECT_EQ(SMPSetCapacity(s.get(), 0), nullptr);
    EXPECT_EQ(SMPSetCapacity(s.get(), -3), nullptr);
    EXPECT_EQ(SMPSetCapacity(nullptr, 3), nullptr);
    EXPECT_EQ(s->capacity, 5);
}

// A negative size is clamped to 0, but the storage is kept. That is why resizing back to 3 shows
// 1, 2, 3 again. Growing past the capacity sets the capacity to exactly 100, not to a doubling,
// and slots 3..99 read as zero.
TEST(SmpStorage, SetSizeClampsNegativesAndPadsWithSilence) {
    SmpPtr s = makeSample({1, 2, 3});
    SMPSetSize(s.get(), -5);
    EXPECT_EQ(s->size, 0);
    SMPSetSize(s.get(), 3);  // within the capacity the old slots show again
    EXPECT_EQ(valuesOf(s.get()), (Values{1, 2, 3}));
    SMPSetSize(s.get(), 100);
    EXPECT_EQ(s->capacity, 100);
    EXPECT_EQ(s->size, 100);
    for (int i = 3; i < 100; i++) EXPECT_EQ(s->data[i], 0);
    EXPECT_EQ(s->data[2], 3);
}

// SMPFree takes the address of the variable and sets the variable to null. Freeing that null
// variable again, or passing a null address, must simply return.
TEST(SmpStorage, FreeClearsTheVariableAndRefusesNulls) {
    SMP *s = SMPNew();
    SMPFree(&s);
    EXPECT_EQ(s, nullptr);
    SMPFree(&s);
    SMPFree(nullptr);
}

// The copy gets a separate block whose capacity equals its size (3), not the default 32. A copy of
// an empty sample still gets capacity 32, so it has room for appends.
TEST(SmpStorage, CopyHasItsOwnBlockSizedToTheValues) {
    SmpPtr s = makeSample({4, -5, 6});
    SmpPtr copy(SMPCopy(s.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->data, s->data);
    EXPECT_EQ(copy->capacity, 3);
    EXPECT_EQ(valuesOf(copy.get()), (Values{4, -5, 6}));
    EXPECT_TRUE(SMPEqual(s.get(), copy.get()));

    SmpPtr empty(SMPNew());
    SmpPtr emptyCopy(SMPCopy(empty.get()));
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_EQ(emptyCopy->capacity, 32);
    EXPECT_EQ(emptyCopy->size, 0);
    EXPECT_EQ(SMPCopy(nullptr), nullptr);
}

// Size is compared as well as values, so a trailing 0 makes a sample unequal. Two null samples
// compare unequal, as does a null and a non-null sample.
TEST(SmpStorage, EqualityNeedsTheSameSizeAndValues) {
    SmpPtr a = makeSample({1, 2, 3});
    SmpPtr same = makeSample({1, 2, 3});
    SmpPtr different = makeSample({1, 2, 4});
    SmpPtr longer = makeSample({1, 2, 3, 0});
    SmpPtr empty1(SMPNew()), empty2(SMPNew());
    EXPECT_TRUE(SMPEqual(a.get(), same.get()));
    EXPECT_FALSE(SMPEqual(a.get(), different.get()));
    EXPECT_FALSE(SMPEqual(a.get(), longer.get()));
    EXPECT_TRUE(SMPEqual(empty1.get(), empty2.get()));
    EXPECT_FALSE(SMPEqual(a.get(), nullptr));
    EXPECT_FALSE(SMPEqual(nullptr, nullptr));
}

// --- element access ------------------------------------------------------------------

TEST(SmpElements, GetAndSetOnlyInsideTheValues) {
    // An index outside 0..size-1 reads as 0. SMPSet returns the stored value when the index is
    // inside the values. Otherwise it returns 0 and leaves the sample unchanged, which the final
    // check confirms.
    SmpPtr s = makeSample({10, 20, 30});
    EXPECT_EQ(SMPGet(s.get(), 0), 10);
    EXPECT_EQ(SMPGet(s.get(), 2), 30);
    EXPECT_EQ(SMPGet(s.get(), 3), 0);
    EXPECT_EQ(SMPGet(s.get(), -1), 0);
    EXPECT_EQ(SMPGet(nullptr, 0), 0);
    EXPECT_EQ(SMPSet(s.get(), 99, 1), 99);
    EXPECT_EQ(SMPSet(s.get(), 99, 3), 0);
    EXPECT_EQ(SMPSet(s.get(), 99, -1), 0);
    EXPECT_EQ(valuesOf(s.get()), (Values{10, 99, 30}));
}

// Inserting is allowed at any index from 0 through size, where size appends. SMPDel returns the
// new size on success and -1 for an index outside the values. The result field matters only for
// the delete cases.
TEST(SmpElements, InsertAndDeleteAtValidAndInvalidIndexes) {
    struct Case {
        const char *what;
        bool insert;
        int32_t index;
        Values expected;
        int32_t result;  // SMPDel's new size
    };
    const Case cases[] = {
        {"insert front", true, 0, {9, 1, 2, 3}, 0},
        {"insert middle", true, 2, {1, 2, 9, 3}, 0},
        {"insert at size appends", true, 3, {1, 2, 3, 9}, 0},
        {"insert at size + 1", true, 4, {1, 2, 3}, 0},
        {"insert at -1", true, -1, {1, 2, 3}, 0},
        {"delete front", false, 0, {2, 3}, 2},
        {"delete last", false, 2, {1, 2}, 2},
        {"delete at size", false, 3, {1, 2, 3}, -1},
        {"delete at -1", false, -1, {1, 2, 3}, -1},
    };
    // Each case starts from a fresh {1, 2, 3}, so one case's insert or delete cannot affect the
    // next.
    for (const Case &c : cases) {
        SmpPtr s = makeSample({1, 2, 3});
        if (c.insert) {
            SMPIns(s.get(), 9, c.index);
        } else {
            EXPECT_EQ(SMPDel(s.get(), c.index), c.result) << c.what;
        }
        EXPECT_EQ(valuesOf(s.get()), c.expected) << c.what;
    }
}

// A negative start is clamped to 0, so 9 is found at 3 when searching from -4. A start at or past
// the size finds nothing and returns -1. Searching for 5 from 1 skips index 0 and finds index 2.
TEST(SmpElements, FindSearchesFromAClampedStart) {
    SmpPtr s = makeSample({5, 7, 5, 9});
    struct Case {
        int32_t value, from, expected;
    };
    const Case cases[] = {{5, 0, 0}, {5, 1, 2}, {5, 3, -1}, {9, -4, 3}, {5, 4, -1}, {8, 0, -1}, {5, 100, -1}};
    for (const Case &c : cases) {
        EXPECT_EQ(SMPFind(s.get(), c.value, c.from), c.expected) << c.value << " from " << c.from;
    }
    EXPECT_EQ(SMPFind(nullptr, 5, 0), -1);
}

// SMPZero returns its argument, so a call can be chained. It returns null for a null sample.
TEST(SmpElements, ZeroSilencesTheValuesInUse) {
    SmpPtr s = makeSample({1, -2, 3});
    EXPECT_EQ(SMPZero(s.get()), s.get());
    EXPECT_EQ(valuesOf(s.get()), (Values{0, 0, 0}));
    EXPECT_EQ(SMPZero(nullptr), nullptr);
}

// --- ranges -------------------------------------------------------------------------

TEST(SmpRanges, CopyRangeWithinOneSampleIsSafeInBothDirections) {
    struct Case {
        int32_t count, from, to;
        Values expected;
    };
    // Argument order is count, from (in src), to (in dst). Moving 3 values up by one gives {1, 1,
    // 2, 3}; a plain forward element-by-element copy would give {1, 1, 1, 1}. Any range that ends
    // past either sample's end is refused and leaves the values as they were. With INT32_MAX, from
    // + count would not fit in 32 bits, and it must still be refused.
    const Case cases[] = {
        {3, 0, 1, {1, 1, 2, 3}},  // overlapping move up
        {3, 1, 0, {2, 3, 4, 4}},  // overlapping move down
        {2, 0, 2, {1, 2, 1, 2}},         {4, 0, 0, {1, 2, 3, 4}}, {0, 0, 1, {1, 2, 3, 4}},
        {-2, 0, 1, {1, 2, 3, 4}},        {2, 3, 0, {1, 2, 3, 4}},  // past src's end: refused
        {2, 0, 3, {1, 2, 3, 4}},                                   // past dst's end: refused
        {1, -1, 0, {1, 2, 3, 4}},                                  // negative from: refused
        {1, 0, -1, {1, 2, 3, 4}},                                  // negative to: refused
        {INT32_MAX, 1, 0, {1, 2, 3, 4}},
    };
    for (const Case &c : cases) {
        SmpPtr s = makeSample({1, 2, 3, 4});
        SMPCopyRange(s.get(), s.get(), c.count, c.from, c.to);
        EXPECT_EQ(valuesOf(s.get()), c.expected) << c.count << " from " << c.from << " to " << c.to;
    }
}

TEST(SmpRanges, CopyRangeBetweenSamples) {
    SmpPtr src = makeSample({7, 8, 9});
    SmpPtr dst = makeSample({0, 0, 0, 0, 0});
    // Copies 2 values from src index 1, which are 8 and 9, into dst slots 3 and 4.
    SMPCopyRange(src.get(), dst.get(), 2, 1, 3);
    EXPECT_EQ(valuesOf(dst.get()), (Values{0, 0, 0, 8, 9}));
    // A null source or a null destination is a no-op, and the source is left unchanged in every
    // call.
    SMPCopyRange(nullptr, dst.get(), 1, 0, 0);
    SMPCopyRange(src.get(), nullptr, 1, 0, 0);
    EXPECT_EQ(valuesOf(src.get()), (Values{7, 8, 9}));
}

// After the insert, the capacity is exactly 3 + 2 = 5. The destination started at the fixture's
// 32, so inserting a sample reallocates to the exact total, even when that means shrinking.
TEST(SmpRanges, InsSubInsertsAWholeSampleWithExactCapacity) {
    struct Case {
        int32_t index;
        Values expected;
    };
    const Case cases[] = {{0, {7, 8, 1, 2, 3}}, {1, {1, 7, 8, 2, 3}}, {3, {1, 2, 3, 7, 8}}};
    for (const Case &c : cases) {
        SmpPtr dst = makeSample({1, 2, 3});
        SmpPtr src = makeSample({7, 8});
        SMPInsSub(dst.get(), src.get(), c.index);
        EXPECT_EQ(valuesOf(dst.get()), c.expected) << "at " << c.index;
        EXPECT_EQ(dst->capacity, 5);
    }
}

// An index past the size, such as 4 for three values, is refused, while index 3 appends in the
// previous test. A refused call keeps capacity 32, so nothing was reallocated. INT32_MAX is
// included so that an index near the top of the 32-bit range is also refused.
TEST(SmpRanges, InsSubRefusesAnIndexOutsideTheValues) {
    for (int32_t index : {-1, 4, INT32_MAX}) {
        SmpPtr dst = makeSample({1, 2, 3});
        SmpPtr src = makeSample({7, 8});
        SMPInsSub(dst.get(), src.get(), index);
        EXPECT_EQ(valuesOf(dst.get()), (Values{1, 2, 3})) << "at " << index;
        EXPECT_EQ(dst->capacity, 32);
    }
    SmpPtr dst = makeSample({1});
    SMPInsSub(dst.get(), nullptr, 0);
    SMPInsSub(nullptr, dst.get(), 0);
    EXPECT_EQ(valuesOf(dst.get()), (Values{1}));
}

// Inserting the sample into itself copies its values as they were before the call. For example, at
// index 1, {1, 2, 3} goes between 1 and 2, giving {1, 1, 2, 3, 2, 3}, not values already shifted
// by the insert.
TEST(SmpRanges, InsSubOfASampleIntoItselfUsesItsOriginalValues) {
    struct Case {
        int32_t index;
        Values expected;
    };
    const Case cases[] = {
        {0, {1, 2, 3, 1, 2, 3}}, {1, {1, 1, 2, 3, 2, 3}}, {2, {1, 2, 1, 2, 3, 3}}, {3, {1, 2, 3, 1, 2, 3}}};
    for (const Case &c : cases) {
        SmpPtr s = makeSample({1, 2, 3});
        SMPInsSub(s.get(), s.get(), c.index);
        EXPECT_EQ(valuesOf(s.get()), c.expected) << "at " << c.index;
    }
}

TEST(SmpRanges, GetSubCutsTheRangeToTheValues) {
    SmpPtr s = makeSample({1, 2, 3, 4, 5});
    struct Case {
        int32_t start, end;
        bool made;
        Values expected;
        int32_t capacity;
    };
    const Case cases[] = {
        {1, 3, true, {2, 3}, 2},  {0, 5, true, {1, 2, 3, 4, 5}, 5},
        {-3, 2, true, {1, 2}, 2}, {3, 99, true, {4, 5}, 2},
        {2, 2, true, {}, 32},     {7, 9, true, {}, 32},
        {3, 2, false, {}, 0},
    };
    for (const Case &c : cases) {
        SmpPtr sub(SMPGetSub(s.get(), c.start, c.end));
        ASSERT_EQ(sub != nullptr, c.made) << c.start << ".." << c.end;
        if (!sub) continue;
        EXPECT_EQ(valuesOf(sub.get()), c.expected) << c.start << ".." << c.end;
        EXPECT_EQ(sub->capacity, c.capacity) << c.start << ".." << c.end;
    }
    EXPECT_EQ(SMPGetSub(nullptr, 0, 1), nullptr);
}

// --- rotation, reversal, resampling ---------------------------------------------------

TEST(SmpOrder, RotationsUseTheMathematicalModulo) {
    struct Case {
        bool left;
        int32_t k;
        Values expected;
    };
    // k is reduced modulo 3 to a value in 0..2. For example, left by -1 is left by 2, which is
    // right by 1, giving {3, 1, 2}. For INT32_MIN, -2147483648 = -715827883 * 3 + 1, so the
    // remainder is 1 and the right rotation gives {3, 1, 2}. Simply negating INT32_MIN would
    // overflow.
    const Case cases[] = {
        {true, 1, {2, 3, 1}},  {false, 1, {3, 1, 2}},         {true, 4, {2, 3, 1}},  {false, 4, {3, 1, 2}},
        {true, 0, {1, 2, 3}},  {true, 3, {1, 2, 3}},          {true, -1, {3, 1, 2}}, {false, -1, {2, 3, 1}},
        {true, -5, {2, 3, 1}}, {false, INT32_MIN, {3, 1, 2}},
    };
    for (const Case &c : cases) {
        SmpPtr s = makeSample({1, 2, 3});
        if (c.left) {
            SMPRotateLeft(s.get(), c.k);
        } else {
            SMPRotateRight(s.get(), c.k);
        }
        EXPECT_EQ(valuesOf(s.get()), c.expected) << (c.left ? "left " : "right ") << c.k;
        // After every rotation, including the no-op k = 0 and k = 3, the capacity is 3. It started
        // at the fixture's 32.
        EXPECT_EQ(s->capacity, 3);
    }
}

// With size 0, reducing k modulo the size would divide by zero, so both directions refuse. The
// capacity staying at 32 shows that no reallocation happened.
TEST(SmpOrder, RotatingAnEmptySampleIsRefused) {
    SmpPtr s(SMPNew());
    SMPRotateLeft(s.get(), 1);
    SMPRotateRight(s.get(), 1);
    EXPECT_EQ(s->size, 0);
    EXPECT_EQ(s->capacity, 32);
    SMPRotateLeft(nullptr, 1);
}

TEST(SmpOrder, ReverseSwapsFromBothEnds) {
    // Covers empty, odd and even lengths. In odd lengths the middle value stays in place.
    const std::vector<std::pair<Values, Values>> cases = {
        {{}, {}}, {{1}, {1}}, {{1, 2}, {2, 1}}, {{1, 2, 3}, {3, 2, 1}}, {{1, 2, 3, 4}, {4, 3, 2, 1}}};
    for (const auto &[input, expected] : cases) {
        SmpPtr s = makeSample(input);
        SMPReverse(s.get());
        EXPECT_EQ(valuesOf(s.get()), expected);
    }
}

TEST(SmpOrder, ResamplePicksTheDocumentedValues) {
    struct Case {
        int32_t from, to;
        Values expected;
    };
    // Values equal their source index. Shrinking 10 to 5 fills slot k with source (k + 1) * 10 /
    // 5, which gives 2, 4, 6, 8, and the last slot is 0. Stretching 5 to 10 fills slot k with
    // source ((k + 1) * 5 - 1) / 10, so slots 0 and 1 get 0 and slot 2 gets 14 / 10 = 1. The
    // capacity ends equal to the new length.
    const Case cases[] = {
        {10, 5, {2, 4, 6, 8, 0}}, {5, 10, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}}, {4, 5, {0, 1, 2, 3, 3}}, {3, 1, {0}},
        {1, 3, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        Values source;
        for (int32_t i = 0; i < c.from; i++) source.push_back(i);
        SmpPtr s = makeSample(source);
        EXPECT_EQ(SMPResample(s.get(), c.to), s.get());
        EXPECT_EQ(valuesOf(s.get()), c.expected) << c.from << " -> " << c.to;
        EXPECT_EQ(s->capacity, c.to);
    }
}

// Both closed forms, over many pairs of lengths.
TEST(SmpOrder, ResampleFollowsTheClosedFormsForManyLengths) {
    for (int32_t from = 1; from <= 40; from++) {
        for (int32_t to = 1; to <= 40; to++) {
            if (to == from) continue;
            Values source;
            // Starting the values at 100 means every picked value is at least 100. That separates
            // them from the 0 that shrinking puts in the last slot, which a source starting at 0
            // would hide. Products reach at most 40 * 40, which is far from overflow.
            for (int32_t i = 0; i < from; i++) source.push_back(100 + i);
            SmpPtr s = makeSample(source);
            ASSERT_NE(SMPResample(s.get(), to), nullptr);
            for (int32_t k = 0; k < to; k++) {
                int32_t expected;
                if (to < from) {
                    expected = k < to - 1 ? 100 + (k + 1) * from / to : 0;
                } else {
                    expected = 100 + ((k + 1) * from - 1) / to;
                }
                ASSERT_EQ(s->data[k], expected) << from << " -> " << to << " slot " << k;
            }
        }
    }
}

TEST(SmpOrder, ResampleRefusalsAndTheEmptySample) {
    SmpPtr s = makeSample({1, 2, 3});
    // Resampling to the current length is refused with null, as are zero and negative lengths. The
    // values stay {1, 2, 3}.
    EXPECT_EQ(SMPResample(s.get(), 3), nullptr);
    EXPECT_EQ(SMPResample(s.get(), 0), nullptr);
    EXPECT_EQ(SMPResample(s.get(), -1), nullptr);
    EXPECT_EQ(SMPResample(nullptr, 3), nullptr);
    EXPECT_EQ(valuesOf(s.get()), (Values{1, 2, 3}));
    // An empty sample has nothing to pick: stretching it gives silence.
    SmpPtr empty(SMPNew());
    empty->data[0] = 77;  // a stale slot beyond the size is never read
    EXPECT_EQ(SMPResample(empty.get(), 4), empty.get());
    EXPECT_EQ(valuesOf(empty.get()), (Values{0, 0, 0, 0}));
}

// --- arithmetic ---------------------------------------------------------------------

TEST(SmpArithmetic, AddMixesOverTheShorterLengthAndWraps) {
    // Only the first three slots are summed, so 4 and 5 keep their values. Adding the longer
    // sample into the shorter one stops at 3: {10, 20, 30} + {11, 22, 33} = {21, 42, 63}.
    SmpPtr dst = makeSample({1, 2, 3, 4, 5});
    SmpPtr src = makeSample({10, 20, 30});
    SMPAdd(dst.get(), src.get());
    EXPECT_EQ(valuesOf(dst.get()), (Values{11, 22, 33, 4, 5}));
    SMPAdd(src.get(), dst.get());
    EXPECT_EQ(valuesOf(src.get()), (Values{21, 42, 63}));

    // INT32_MAX + 1 wraps to INT32_MIN, and INT32_MIN - 1 wraps to INT32_MAX. 40000 + 40000 =
    // 80000 shows that sums are not held to a 16-bit range.
    SmpPtr edge = makeSample({INT32_MAX, INT32_MIN, 40000});
    SmpPtr add = makeSample({1, -1, 40000});
    SMPAdd(edge.get(), add.get());
    EXPECT_EQ(valuesOf(edge.get()), (Values{INT32_MIN, INT32_MAX, 80000}));  // never clipped
    SMPAdd(edge.get(), nullptr);
    SMPAdd(nullptr, edge.get());
}

TEST(SmpArithmetic, AddingASampleToItselfDoublesEveryValue) {
    // Each value is doubled with wrapping. INT32_MAX * 2 wraps to -2, and INT32_MIN * 2 wraps to
    // 0.
    SmpPtr s = makeSample({1, -2, INT32_MAX, INT32_MIN, 40000});
    SMPAdd(s.get(), s.get());
    EXPECT_EQ(valuesOf(s.get()), (Values{2, -4, -2, 0, 80000}));
}

TEST(SmpArithmetic, MultiplicationWrapsAtThirtyTwoBits) {
    // 65536 * 65536 = 2^32, which wraps to 0. The fourth value, 7, has no partner in the
    // three-value source, so it is left unchanged.
    SmpPtr dst = makeSample({3, -4, 65536, 7});
    SmpPtr src = makeSample({5, 6, 65536});
    SMPMulSMP(dst.get(), src.get());
    EXPECT_EQ(valuesOf(dst.get()), (Values{15, -24, 0, 7}));

    // INT32_MAX * -2 = -4294967294, which wraps to 2. In the second step, -0x20000 * 0x10000 =
    // -2^33, which wraps to 0.
    SmpPtr s = makeSample({2, -3, INT32_MAX, 0x10000});
    SMPMul(s.get(), -2);
    EXPECT_EQ(valuesOf(s.get()), (Values{-4, 6, 2, -0x20000}));
    SMPMul(s.get(), 0x10000);
    EXPECT_EQ(valuesOf(s.get()), (Values{-0x40000, 0x60000, 0x20000, 0}));
}

TEST(SmpArithmetic, ShiftsRoundTowardsMinusInfinityAndThirtyTwoShiftsAllOut) {
    struct Case {
        bool right;
        int32_t n;
        Values expected;  // of the input {-9, -1, 9, INT32_MIN, INT32_MAX}
    };
    // A right shift floors: -9 >> 3 = -2, not the -1 of truncation. In C, a shift by 32 is
    // undefined, so its results are pinned here. Right by 32 gives the same result as 31, all sign
    // bits. Left by 32 clears every value. Left by 31 keeps only bit 0, so each odd value becomes
    // INT32_MIN. Counts above 32 or below 0 leave the values untouched.
    const Case cases[] = {
        {true, 3, {-2, -1, 1, -268435456, 268435455}},
        {true, 0, {-9, -1, 9, INT32_MIN, INT32_MAX}},
        {true, 31, {-1, -1, 0, -1, 0}},
        {true, 32, {-1, -1, 0, -1, 0}},
        {true, 33, {-9, -1, 9, INT32_MIN, INT32_MAX}},  // refused
        {true, -1, {-9, -1, 9, INT32_MIN, INT32_MAX}},  // refused
        {false, 1, {-18, -2, 18, 0, -2}},
        {false, 31, {INT32_MIN, INT32_MIN, INT32_MIN, 0, INT32_MIN}},
        {false, 32, {0, 0, 0, 0, 0}},
        {false, 33, {-9, -1, 9, INT32_MIN, INT32_MAX}},  // refused
        {false, -3, {-9, -1, 9, INT32_MIN, INT32_MAX}},  // refused
    };
    for (const Case &c : cases) {
        SmpPtr s = makeSample({-9, -1, 9, INT32_MIN, INT32_MAX});
        if (c.right) {
            SMPShiftRight(s.get(), c.n);
        } else {
            SMPShiftLeft(s.get(), c.n);
        }
        EXPECT_EQ(valuesOf(s.get()), c.expected) << (c.right ? "right " : "left ") << c.n;
    }
}

// A single value is both the minimum and the maximum. An empty or null sample gives 0. The 55
// stored beyond the size shows that slots outside the values are not scanned.
TEST(SmpArithmetic, MinAndMaxRefuseEmptySamples) {
    SmpPtr s = makeSample({4, -7, 12, 0});
    EXPECT_EQ(SMPMin(s.get()), -7);
    EXPECT_EQ(SMPMax(s.get()), 12);
    SmpPtr one = makeSample({-3});
    EXPECT_EQ(SMPMin(one.get()), -3);
    EXPECT_EQ(SMPMax(one.get()), -3);
    SmpPtr empty(SMPNew());
    empty->data[0] = 55;  // beyond the size: not a value
    EXPECT_EQ(SMPMin(empty.get()), 0);
    EXPECT_EQ(SMPMax(empty.get()), 0);
    EXPECT_EQ(SMPMin(nullptr), 0);
    EXPECT_EQ(SMPMax(nullptr), 0);
}

TEST(SmpArithmetic, ScaleMapsTheRangeInSixteenDotSixteenFixedPoint) {
    struct Case {
        Values input;
        int32_t lo, hi;
        Values expected;
    };
    // These results follow factor = (hi - lo) * 65536 / (max - min) and value = lo + ((v - min) *
    // factor >> 16). For {0..3} to 0..10, the factor is 655360 / 3 = 218453, so 3 maps to 655359
    // >> 16 = 9, not 10. With lo above hi the factor is negative, so the order flips. In the last
    // case, the wrapped factor -1673527296 shifted right by 16 gives -25536.
    const Case cases[] = {
        {{-5, 0, 5}, 0, 1000, {0, 500, 1000}},
        {{0, 3, 10}, 0, 100, {0, 30, 100}},
        {{0, 1, 2}, 10, -10, {10, 0, -10}},
        {{0, 1, 2, 3}, 0, 10, {0, 3, 6, 9}},  // factor 218453: products are truncated by the shift
        // (40000 * 65536) wraps in 32 bits, so a wide target range comes out wrapped.
        {{0, 1}, 0, 40000, {0, -25536}},
    };
    for (const Case &c : cases) {
        SmpPtr s = makeSample(c.input);
        SMPScale(s.get(), c.lo, c.hi);
        EXPECT_EQ(valuesOf(s.get()), c.expected) << c.lo << ".." << c.hi;
    }
}

// If all values are equal, then max - min is 0, which would divide by zero, so flat samples are
// refused and kept as they are. An empty sample is also refused. The widest case checks only slot
// 0, where v - min is 0, so it lands on lo.
TEST(SmpArithmetic, ScaleRefusesEmptyAndFlatSamplesAndSurvivesTheWidestRange) {
    SmpPtr flat = makeSample({4, 4, 4});
    SMPScale(flat.get(), 0, 100);
    EXPECT_EQ(valuesOf(flat.get()), (Values{4, 4, 4}));
    SmpPtr empty(SMPNew());
    SMPScale(empty.get(), 0, 100);
    EXPECT_EQ(empty->size, 0);
    SMPScale(nullptr, 0, 1);
    // max - min wraps to -1 and the factor's quotient overflows: still defined.
    SmpPtr widest = makeSample({INT32_MIN, INT32_MAX});
    SMPScale(widest.get(), 0, 32768);
    EXPECT_EQ(widest->data[0], 0);
}

// --- matching -----------------------------------------------------------------------

TEST(SmpMatching, MatchesCountsEqualValuesAtAnOffset) {
    // The offset shifts b along a: b[j] is compared with a[j + offset], and only pairs where both
    // exist are counted. At offset 1, 2 and 3 line up, giving 2. At offset 3, only b[0] overlaps
    // a[3], giving 1. A negative offset skips the first values of b.
    SmpPtr a = makeSample({1, 2, 3, 2});
    SmpPtr b = makeSample({2, 3});
    struct Case {
        int32_t offset, expected;
    };
    const Case cases[] = {{-1, 0}, {0, 0}, {1, 2}, {2, 0}, {3, 1}, {-2, 0}, {4, 0}};
    for (const Case &c : cases) EXPECT_EQ(SMPMatches(a.get(), b.get(), c.offset), c.expected) << c.offset;
    SmpPtr c = makeSample({9, 1, 2});
    EXPECT_EQ(SMPMatches(a.get(), c.get(), -1), 2);  // c[1..] over a[0..]
    EXPECT_EQ(SMPMatches(nullptr, b.get(), 0), 0);
}

TEST(SmpMatching, BestOffsetKeepsTheFirstStrictlyBetterOffset) {
    struct Case {
        Values a, b;
        int32_t expected;
    };
    // In the first case, offset 1 is the only one with two matches. The offsets tried start at
    // minus b's size, so with no match at all, or an empty a, the result is -b.size. Only a
    // strictly larger count replaces the best so far, so with {5, 5, 5} offset 0 wins over the
    // tied offsets 1 and 2. With {0, 0, 1}, only offset -2 lines up the 1 with a[0].
    const Case cases[] = {
        {{1, 2, 3}, {2, 3}, 1},  {{1, 2, 3}, {7, 8}, -2},  // nothing matches: minus b's size
        {{5, 5, 5}, {5}, 0},                               // ties keep the first
        {{1, 2}, {0, 0, 1}, -2}, {{}, {1, 2}, -2},
    };
    for (const Case &c : cases) {
        SmpPtr a = makeSample(c.a);
        SmpPtr b = makeSample(c.b);
        EXPECT_EQ(SMPBestOffset(a.get(), b.get()), c.expected);
    }
    EXPECT_EQ(SMPBestOffset(nullptr, nullptr), 0);
}

// --- text form ----------------------------------------------------------------------

TEST(SmpText, ToAsciiWritesTheCountThenOneValueALine) {
    struct Case {
        Values values;
        const char *text;
    };
    // The count follows "SMP{" on its own line, and each value has its own line. An empty sample
    // writes no count at all, only "SMP{}". INT32_MIN is written in full, with its sign.
    const Case cases[] = {
        {{}, "SMP{}\n"},
        {{5, -3}, "SMP{2\n5\n-3\n}\n"},
        {{0}, "SMP{1\n0\n}\n"},
        {{INT32_MIN, INT32_MAX, -1}, "SMP{3\n-2147483648\n2147483647\n-1\n}\n"},
    };
    for (const Case &c : cases) {
        SmpPtr s = makeSample(c.values);
        EXPECT_EQ(textOf(s.get()), c.text);
    }
    // A null sample gives no text rather than an empty string.
    EXPECT_EQ(SMPToASCII(nullptr), nullptr);
}

TEST(SmpText, TextFormRoundTripsEveryValueWidth) {
    Values values;
    // The powers of 3 grow one digit about every two steps, so values of nearly every decimal
    // width appear with both signs. The condition stops before v * 3 could overflow. INT32_MIN is
    // added separately because its magnitude does not fit in an int32_t.
    for (int32_t v = 1; v > 0 && v < INT32_MAX / 3; v *= 3) {
        values.push_back(v);
        values.push_back(-v);
    }
    values.push_back(INT32_MIN);
    for (int i = 0; i < 40; i++) values.push_back(i * 997 - 20000);
    SmpPtr s = makeSample(values);
    char *text = SMPToASCII(s.get());
    SmpPtr back(SMPFromASCII(text));
    std::free(text);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(valuesOf(back.get()), values);
}

TEST(SmpText, ParserIsTolerantAboutSeparatorsAndLeadingText) {
    struct Case {
        const char *text;
        Values expected;
        int32_t capacity;
    };
    // Text before the first "SMP" that is directly followed by "{" is skipped. After it, spaces,
    // commas, colons and stray letters only separate numbers. A lone "-" reads as 0. 4294967297 is
    // 2^32 + 1 and wraps to 1. The capacity equals a believed nonzero count, and a count of 0 or
    // no count gives the default 32.
    const Case cases[] = {
        {"xx SMP{3, 7 -2 ,0}", {7, -2, 0}, 3},
        {"SMP{}\n", {}, 32},
        {"SMP{0\n}\n", {}, 32},
        {"SMP{2\n5\n-3\n}\n", {5, -3}, 2},
        {"S M P SMP junk { count 2 : -x 4}", {0, 4}, 2},           // "-" without digits reads 0
        {"SMP{2\n-2147483648\n4294967297\n}", {INT32_MIN, 1}, 2},  // magnitudes wrap
        {"SMP{3\n5\n}", {5, 0, 0}, 3},                             // believable count, text ends early: zeros
    };
    for (const Case &c : cases) {
        SmpPtr s(SMPFromASCII(c.text));
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_EQ(valuesOf(s.get()), c.expected) << c.text;
        EXPECT_EQ(s->capacity, c.capacity) << c.text;
    }
}

TEST(SmpText, ParserGivesNullWithoutTheHeader) {
    // The header must be exactly the uppercase "SMP" directly followed by "{". "SMP 1 2 3" has no
    // brace, and "{SMP" has the brace first, so both give null, as do empty and null text.
    for (const char *text : {"", "SM{1 2}", "smp{1\n2\n}", "SMP 1 2 3", "{SMP"}) {
        EXPECT_EQ(SMPFromASCII(text), nullptr) << text;
    }
    EXPECT_EQ(SMPFromASCII(nullptr), nullptr);
}

// A count larger than the rest of the text could hold is not believed: nothing is
// sized by it, and the sample holds the values actually found.
TEST(SmpText, ParserDoesNotBelieveACountTheTextCannotHold) {
    struct Case {
        const char *text;
        Values expected;
    };
    // A capacity of at most 32 shows that no huge block was reserved for the stated count. Compare
    // "SMP{5 1 2", which keeps only the two values found, with "SMP{3\n5\n}" in the previous test,
    // which was padded with zeros to 3. A count that is too large for the text is ignored rather
    // than used.
    const Case cases[] = {
        {"SMP{99999999999", {}},
        {"SMP{2000000000", {}},
        {"SMP{2000000000\n1\n-2\n}", {1, -2}},
        {"SMP{99999999999999999999999\n1\n", {1}},
        {"SMP{", {}},
        {"SMP{5 1 2", {1, 2}},
        {"SMP{3}", {}},
    };
    for (const Case &c : cases) {
        SmpPtr s(SMPFromASCII(c.text));
        ASSERT_NE(s, nullptr) << c.text;
        EXPECT_EQ(valuesOf(s.get()), c.expected) << c.text;
        EXPECT_LE(s->capacity, 32) << c.text;
    }
}

// --- headerless PCM -----------------------------------------------------------------

TEST(SmpRaw, FromRawDecodesEveryDepthOrderAndSign) {
    struct Case {
        int bits;
        char order, sign;
        Bytes bytes;
        Values expected;
    };
    // 8-bit samples are raised to the 16-bit range by multiplying by 256. Signed 0x7F gives 127 *
    // 256 = 32512. Unsigned input is first re-centred by 128, so 0x00 gives -32768 and 0x80 gives
    // 0. In the same way, unsigned 16-bit 0x8000 becomes 0 and 0xFFFF becomes 32767. A trailing
    // half sample is dropped, and an empty file gives an empty sample.
    const Case cases[] = {
        {8, 'l', 's', {0x00, 0x7F, 0x80, 0xFF}, {0, 32512, -32768, -256}},
        {8, 'b', 'u', {0x00, 0x7F, 0x80, 0xFF}, {-32768, -256, 0, 32512}},
        {16, 'l', 's', {0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80}, {0x1234, -1, -32768}},
        {16, 'b', 's', {0x12, 0x34, 0xFF, 0xFE}, {0x1234, -2}},
        {16, 'l', 'u', {0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF}, {0, -32768, 32767}},
        {16, 'b', 'u', {0x80, 0x01, 0x12}, {1}},  // the odd last byte is dropped
        {16, 'l', 's', {}, {}},
    };
    for (const Case &c : cases) {
        FilePtr file = fileWith(c.bytes);
        SmpPtr s(SMPFromRaw(file.get(), c.bits, c.order, c.sign));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(valuesOf(s.get()), c.expected) << c.bits << c.order << c.sign;
    }
}

// Reading starts with capacity 1024, so 1024 one-byte samples fit exactly. The 1025th sample
// doubles the capacity to 2048.
TEST(SmpRaw, FromRawStartsAtCapacity1024AndDoubles) {
    FilePtr small = fileWith(Bytes(1024, 1));
    SmpPtr s(SMPFromRaw(small.get(), 8, 'l', 's'));
    EXPECT_EQ(s->size, 1024);
    EXPECT_EQ(s->capacity, 1024);
    FilePtr large = fileWith(Bytes(1025, 1));
    SmpPtr t(SMPFromRaw(large.get(), 8, 'l', 's'));
    EXPECT_EQ(t->size, 1025);
    EXPECT_EQ(t->capacity, 2048);
}

// Reading accepts order 'l' or 'b' and sign 's' or 'u'. A null file, an unknown letter, depth 0 or
// depth 24 gives null, although writing does handle 24 bits.
TEST(SmpRaw, FromRawRefusesUnknownFormats) {
    FilePtr file = fileWith({1, 2});
    EXPECT_EQ(SMPFromRaw(nullptr, 16, 'l', 's'), nullptr);
    EXPECT_EQ(SMPFromRaw(file.get(), 24, 'l', 's'), nullptr);
    EXPECT_EQ(SMPFromRaw(file.get(), 0, 'l', 's'), nullptr);
    EXPECT_EQ(SMPFromRaw(file.get(), 16, 'm', 's'), nullptr);
    EXPECT_EQ(SMPFromRaw(file.get(), 16, 'l', 'x'), nullptr);
}

TEST(SmpRaw, ToRawClipsToEachDepth) {
    struct Case {
        int bits;
        char order;
        Values values;
        Bytes expected;
    };
    // Each depth clips to its own signed range before writing. For 16 bits, 40000 becomes 0x7FFF
    // and -40000 becomes 0x8000. For 24 bits, 9000000 becomes 0x7FFFFF. For 8 bits, the value
    // itself is clipped to -128..127, so 200 writes 0x7F and 5 writes 0x05. 32-bit values are
    // written unchanged. A depth that is not listed, such as 12, is written as 16 bits.
    const Case cases[] = {
        {16, 'l', {40000, -40000, 0x1234, -1}, {0xFF, 0x7F, 0x00, 0x80, 0x34, 0x12, 0xFF, 0xFF}},
        {16, 'b', {0x1234, -2}, {0x12, 0x34, 0xFF, 0xFE}},
        {12, 'l', {0x1234}, {0x34, 0x12}},  // any other depth writes 16 bits
        {8, 'b', {200, -200, 5, -1}, {0x7F, 0x80, 0x05, 0xFF}},
        {24, 'b', {0x123456, 9000000, -9000000}, {0x12, 0x34, 0x56, 0x7F, 0xFF, 0xFF, 0x80, 0x00, 0x00}},
        {24, 'l', {0x123456}, {0x56, 0x34, 0x12}},
        {32, 'b', {INT32_MIN, 0x01020304}, {0x80, 0x00, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04}},
        {32, 'l', {INT32_MIN, -2}, {0x01, 0x00, 0x00, 0x80, 0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case &c : cases) {
        SmpPtr s = makeSample(c.values);
        FilePtr file(std::tmpfile());
        SMPToRaw(s.get(), file.get(), c.bits, c.order);
        EXPECT_EQ(bytesOf(file.get()), c.expected) << c.bits << c.order;
    }
    // A null sample writes no bytes to the file.
    FilePtr file(std::tmpfile());
    SMPToRaw(nullptr, file.get(), 16, 'l');
    EXPECT_TRUE(bytesOf(file.get()).empty());
}

TEST(SmpRaw, SixteenBitRoundTripThroughAFile) {
    Values values;
    // Steps of 257 from -32768 reach exactly 32767 after 255 steps (-32768 + 255 * 257 = 32767),
    // so both ends of the 16-bit range are included.
    for (int32_t v = -32768; v <= 32767; v += 257) values.push_back(v);
    SmpPtr s = makeSample(values);
    for (char order : {'l', 'b'}) {
        FilePtr file(std::tmpfile());
        SMPToRaw(s.get(), file.get(), 16, order);
        // The rewind is needed because SMPFromRaw reads from the current position, which is just
        // after the bytes SMPToRaw wrote.
        std::rewind(file.get());
        SmpPtr back(SMPFromRaw(file.get(), 16, order, 's'));
        EXPECT_EQ(valuesOf(back.get()), values) << order;
    }
}
