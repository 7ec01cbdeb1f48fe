// The growable array: growth by doubling, element moves, ranges, copies, equality,
// and the neutral results for null arrays and out-of-range indexes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/ARR.h"

namespace {

void *word(intptr_t n) { return reinterpret_cast<void *>(n); }

struct ArrDeleter {
    void operator()(ARR *a) const { ARRSFree(&a); }
};
using ArrPtr = std::unique_ptr<ARR, ArrDeleter>;

// An array holding the words 1..n (or the given words).
ArrPtr makeArray(std::vector<intptr_t> words) {
    ARR *a = ARRNew();
    for (intptr_t w : words) ARRPush(a, word(w));
    return ArrPtr(a);
}

std::vector<intptr_t> contents(const ARR *a) {
    std::vector<intptr_t> out;
    for (long i = 0; i < a->size; i++) out.push_back(reinterpret_cast<intptr_t>(a->data[i]));
    return out;
}

using Words = std::vector<intptr_t>;

}  // namespace

// ARRNew starts every array with room for two elements and zeroes both slots, so a fresh array
// already has capacity but no size.
TEST(Arr, NewArrayIsEmptyWithTwoZeroedSlots) {
    ArrPtr a(ARRNew());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->size, 0);
    EXPECT_EQ(a->capacity, 2);
    EXPECT_EQ(a->data[0], nullptr);
    EXPECT_EQ(a->data[1], nullptr);
}

// Growth happens only when a push finds size equal to capacity. The third push meets size 2 at
// capacity 2 and doubles to 4, the fifth doubles to 8, and the ninth to 16; the pushes in between
// fit in the room already there.
TEST(Arr, PushDoublesCapacityOnlyWhenFull) {
    ArrPtr a(ARRNew());
    const long capacityAfterPush[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
    for (long i = 0; i < 9; i++) {
        ARRPush(a.get(), word(i + 1));
        EXPECT_EQ(a->size, i + 1);
        EXPECT_EQ(a->capacity, capacityAfterPush[i]) << "after push " << i + 1;
    }
    EXPECT_EQ(contents(a.get()), (Words{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The slots past size were zero-filled by the growth.
    for (long i = a->size; i < a->capacity; i++) EXPECT_EQ(a->data[i], nullptr);
}

// Popping an empty array gives null and leaves size at 0. The capacity of 4 that the three pushes
// reached stays in place.
TEST(Arr, PopTakesFromTheBackAndNeverShrinks) {
    ArrPtr a = makeArray({1, 2, 3});
    EXPECT_EQ(ARRPop(a.get()), word(3));
    EXPECT_EQ(ARRPop(a.get()), word(2));
    EXPECT_EQ(ARRPop(a.get()), word(1));
    EXPECT_EQ(ARRPop(a.get()), nullptr);
    EXPECT_EQ(a->size, 0);
    EXPECT_EQ(a->capacity, 4);
}

// Insert accepts indexes 0 through size, and inserting at size appends; delete accepts 0 through
// size-1. Any other index leaves the array as it was.
TEST(Arr, InsertAndDeleteAtValidAndInvalidIndexes) {
    struct Case {
        const char *what;
        bool insert;
        long idx;
        Words expected;
    };
    const Case cases[] = {
        {"insert at front", true, 0, {9, 1, 2, 3}},
        {"insert in middle", true, 1, {1, 9, 2, 3}},
        {"insert at size appends", true, 3, {1, 2, 3, 9}},
        {"insert past size", true, 4, {1, 2, 3}},
        {"insert at -1", true, -1, {1, 2, 3}},
        {"delete front", false, 0, {2, 3}},
        {"delete last", false, 2, {1, 2}},
        {"delete at size", false, 3, {1, 2, 3}},
        {"delete at -1", false, -1, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        // Each case rebuilds the array so that one case's change cannot carry into the next.
        ArrPtr a = makeArray({1, 2, 3});
        if (c.insert) {
            ARRIns(a.get(), word(9), c.idx);
        } else {
            ARRDel(a.get(), c.idx);
        }
        EXPECT_EQ(contents(a.get()), c.expected) << c.what;
    }
}

// Inserting into an array that holds two elements at capacity 2 first doubles it to 4, then shifts
// the element at index 1 up to make room.
TEST(Arr, InsertGrowsAFullArray) {
    ArrPtr a = makeArray({1, 2});
    ARRIns(a.get(), word(7), 1);
    EXPECT_EQ(a->capacity, 4);
    EXPECT_EQ(contents(a.get()), (Words{1, 7, 2}));
}

TEST(Arr, GetAndSetOnlyInsideTheElements) {
    ArrPtr a = makeArray({1, 2, 3});
    EXPECT_EQ(ARRGet(a.get(), 0), word(1));
    EXPECT_EQ(ARRGet(a.get(), 2), word(3));
    EXPECT_EQ(ARRGet(a.get(), -1), nullptr);
    EXPECT_EQ(ARRGet(a.get(), 3), nullptr);
    ARRSet(a.get(), word(8), 1);
    // Set only replaces existing elements. Index 3 equals size here, and unlike ARRIns it is
    // refused rather than appended; the capacity check below shows that no growth happened.
    ARRSet(a.get(), word(8), 3);  // never grows
    ARRSet(a.get(), word(8), -1);
    EXPECT_EQ(contents(a.get()), (Words{1, 8, 3}));
    EXPECT_EQ(a->capacity, 4);
}

// Has compares stored words for equality and returns the first matching index. Word 5 is found at
// index 0, not 3; a missing word gives -1.
TEST(Arr, HasFindsTheFirstEqualWordButNeverNull) {
    ArrPtr a = makeArray({5, 0, 6, 5});
    EXPECT_EQ(ARRHas(a.get(), word(5)), 0);
    EXPECT_EQ(ARRHas(a.get(), word(6)), 2);
    EXPECT_EQ(ARRHas(a.get(), word(7)), -1);
    // word(0) at index 1 is a null pointer, yet searching for null is refused outright and gives
    // -1.
    EXPECT_EQ(ARRHas(a.get(), nullptr), -1);  // even though a null is stored
    EXPECT_EQ(ARRHas(nullptr, word(5)), -1);
}

// GetSub copies the half-open range [start, end) and requires 0 <= start < end <= size; any other
// range gives null. The capacities listed are the smallest power of two, at least 2, that holds
// the range: 5 elements get 8, while 2 elements or 1 element get 2.
TEST(Arr, GetSubCopiesHalfOpenRangesWithFreshCapacity) {
    ArrPtr a = makeArray({1, 2, 3, 4, 5});
    struct Case {
        long start, end;
        bool made;
        Words expected;
        long capacity;
    };
    const Case cases[] = {
        {0, 5, true, {1, 2, 3, 4, 5}, 8},
        {1, 3, true, {2, 3}, 2},
        {4, 5, true, {5}, 2},
        {2, 2, false, {}, 0},
        {3, 2, false, {}, 0},
        {-1, 2, false, {}, 0},
        {0, 6, false, {}, 0},
    };
    for (const Case &c : cases) {
        ArrPtr sub(ARRGetSub(a.get(), c.start, c.end));
        ASSERT_EQ(sub != nullptr, c.made) << c.start << ".." << c.end;
        // A refused range leaves sub null; the unique_ptr then skips the deleter, and the loop
        // moves to the next case.
        if (!sub) continue;
        EXPECT_EQ(contents(sub.get()), c.expected);
        EXPECT_EQ(sub->capacity, c.capacity);
    }
}

// DelSub uses the same range rules as GetSub, and a refused range changes nothing. Capacity stays
// at the 8 that five pushes reached, even when every element is removed.
TEST(Arr, DelSubRemovesRangesAndKeepsCapacity) {
    struct Case {
        long start, end;
        Words expected;
    };
    const Case cases[] = {
        {0, 5, {}},
        {1, 3, {1, 4, 5}},
        {3, 5, {1, 2, 3}},
        {2, 2, {1, 2, 3, 4, 5}},
        {-1, 2, {1, 2, 3, 4, 5}},
        {0, 6, {1, 2, 3, 4, 5}},
        {4, 3, {1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        ArrPtr a = makeArray({1, 2, 3, 4, 5});
        ARRDelSub(a.get(), c.start, c.end);
        EXPECT_EQ(contents(a.get()), c.expected) << c.start << ".." << c.end;
        EXPECT_EQ(a->capacity, 8);
    }
}

// InsSub copies src[start, end) into dest at idx, where idx runs from 0 to dest's size. Source
// ranges follow GetSub's rules, and src itself is never altered.
TEST(Arr, InsSubInsertsARangeOfAnotherArray) {
    struct Case {
        long start, end, idx;
        Words expected;
    };
    const Case cases[] = {
        {0, 3, 0, {7, 8, 9, 1, 2}}, {1, 3, 1, {1, 8, 9, 2}}, {0, 2, 2, {1, 2, 7, 8}},  // at dest's size: appends
        {2, 2, 0, {1, 2}},                                                             // empty range
        {0, 4, 0, {1, 2}},                                                             // past src's end
        {-1, 1, 0, {1, 2}},         {0, 1, 3, {1, 2}},                                 // past dest's size
        {0, 1, -1, {1, 2}},
    };
    for (const Case &c : cases) {
        ArrPtr src = makeArray({7, 8, 9});
        ArrPtr dest = makeArray({1, 2});
        ARRInsSub(src.get(), dest.get(), c.start, c.end, c.idx);
        EXPECT_EQ(contents(dest.get()), c.expected) << c.start << ".." << c.end << " at " << c.idx;
        EXPECT_EQ(contents(src.get()), (Words{7, 8, 9}));
    }
}

TEST(Arr, InsSubGrowsUntilTheRangeFits) {
    ArrPtr src = makeArray({1, 2, 3, 4, 5, 6, 7, 8, 9});
    ArrPtr dest = makeArray({0});
    // One element plus nine inserted makes 10, and dest grows from 2 through 4 and 8 to 16 until
    // the range fits.
    ARRInsSub(src.get(), dest.get(), 0, 9, 1);
    EXPECT_EQ(dest->size, 10);
    EXPECT_EQ(dest->capacity, 16);
    EXPECT_EQ(contents(dest.get()), (Words{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// An array inserted into itself takes its elements as they were before the insertion.
TEST(Arr, InsSubOfAnArrayIntoItselfCopiesTheOriginalElements) {
    struct Case {
        long start, end, idx;
        Words expected;
    };
    // The source elements are taken as they were before the shift. In case {1,3,2}, elements 2,3
    // go in at index 2 of 1,2,3,4, giving 1,2,2,3,3,4. In case {2,4,1}, elements 3,4 go in at
    // index 1, giving 1,3,4,2,3,4, with no shifted element copied a second time.
    const Case cases[] = {
        {0, 4, 0, {1, 2, 3, 4, 1, 2, 3, 4}}, {0, 4, 2, {1, 2, 1, 2, 3, 4, 3, 4}}, {0, 4, 4, {1, 2, 3, 4, 1, 2, 3, 4}},
        {1, 3, 2, {1, 2, 2, 3, 3, 4}},       {2, 4, 1, {1, 3, 4, 2, 3, 4}},       {0, 2, 3, {1, 2, 3, 1, 2, 4}},
    };
    for (const Case &c : cases) {
        ArrPtr a = makeArray({1, 2, 3, 4});
        ARRInsSub(a.get(), a.get(), c.start, c.end, c.idx);
        EXPECT_EQ(contents(a.get()), c.expected) << c.start << ".." << c.end << " at " << c.idx;
    }
}

// The copy's capacity is fitted to its size (3 elements give 4, not the source's 8), and its data
// is a separate block. An empty copy gets the new-array capacity of 2, and copying null gives
// null.
TEST(Arr, CopyHoldsTheSameWordsWithItsOwnCapacity) {
    ArrPtr a = makeArray({1, 2, 3, 4, 5});
    ARRDelSub(a.get(), 3, 5);  // capacity stays 8
    ArrPtr copy(ARRSCopy(a.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->data, a->data);
    EXPECT_EQ(contents(copy.get()), (Words{1, 2, 3}));
    EXPECT_EQ(copy->capacity, 4);
    EXPECT_TRUE(ARRSEqual(a.get(), copy.get()));

    ArrPtr empty(ARRNew());
    ArrPtr emptyCopy(ARRSCopy(empty.get()));
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_EQ(emptyCopy->size, 0);
    EXPECT_EQ(emptyCopy->capacity, 2);
    EXPECT_EQ(ARRSCopy(nullptr), nullptr);
}

// Equality looks only at sizes and stored words. Capacity 8 against 4 still compares equal. Two
// nulls are equal; a null and an array never are.
TEST(Arr, EqualityComparesSizesAndWordsOnly) {
    ArrPtr a = makeArray({1, 2, 3});
    ArrPtr sameWords = makeArray({1, 2, 3, 4});
    ARRPop(sameWords.get());  // capacity 4 against a's 4, size 3
    ArrPtr roomy = makeArray({1, 2, 3, 4, 5});
    ARRDelSub(roomy.get(), 3, 5);  // capacity 8
    ArrPtr other = makeArray({1, 2, 4});
    ArrPtr shorter = makeArray({1, 2});

    EXPECT_TRUE(ARRSEqual(nullptr, nullptr));
    EXPECT_FALSE(ARRSEqual(a.get(), nullptr));
    EXPECT_FALSE(ARRSEqual(nullptr, a.get()));
    EXPECT_TRUE(ARRSEqual(a.get(), a.get()));
    EXPECT_TRUE(ARRSEqual(a.get(), sameWords.get()));
    EXPECT_TRUE(ARRSEqual(a.get(), roomy.get()));
    EXPECT_FALSE(ARRSEqual(a.get(), other.get()));
    EXPECT_FALSE(ARRSEqual(a.get(), shorter.get()));
}

// ARRSFree takes the variable's address so that it can set the caller's pointer to null. That
// makes a second call, and a call with no variable at all, do nothing.
TEST(Arr, FreeClearsTheVariableAndASecondFreeDoesNothing) {
    ARR *a = ARRNew();
    ARRPush(a, word(1));
    ARRSFree(&a);
    EXPECT_EQ(a, nullptr);
    ARRSFree(&a);
    EXPECT_EQ(a, nullptr);
    ARRSFree(nullptr);
}

// Both text conversions give null for these inputs. Each mutator given a null array returns
// without effect, and ARRInsSub with either side null leaves the other array unchanged, which the
// final check confirms.
TEST(Arr, TextFormsDoNotExistAndNullArraysAreIgnored) {
    ArrPtr a = makeArray({1});
    char text[] = "ARR{1}";
    EXPECT_EQ(ARRToASCII(a.get()), nullptr);
    EXPECT_EQ(ARRFromASCII(text), nullptr);
    EXPECT_EQ(ARRFromASCII(nullptr), nullptr);

    ARRPush(nullptr, word(1));
    ARRIns(nullptr, word(1), 0);
    ARRDel(nullptr, 0);
    ARRSet(nullptr, word(1), 0);
    ARRDelSub(nullptr, 0, 1);
    ARRInsSub(nullptr, a.get(), 0, 1, 0);
    ARRInsSub(a.get(), nullptr, 0, 1, 0);
    EXPECT_EQ(ARRPop(nullptr), nullptr);
    EXPECT_EQ(ARRGet(nullptr, 0), nullptr);
    EXPECT_EQ(ARRGetSub(nullptr, 0, 1), nullptr);
    EXPECT_FALSE(ARRDoubleCapacity(nullptr));
    EXPECT_EQ(contents(a.get()), (Words{1}));
}

// DoubleCapacity reports success with true. Two calls take the capacity from 2 to 4 to 8 while the
// two elements stay put.
TEST(Arr, DoubleCapacityKeepsTheElements) {
    ArrPtr a = makeArray({1, 2});
    ASSERT_TRUE(ARRDoubleCapacity(a.get()));
    ASSERT_TRUE(ARRDoubleCapacity(a.get()));
    EXPECT_EQ(a->capacity, 8);
    EXPECT_EQ(contents(a.get()), (Words{1, 2}));
}
