// CURSOR: the wrap of any step, the truncating set, mark and restore, and the
// refusal of a length that leaves nothing to wrap into.
#include "text/CURSOR.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct CursorState {
    int spare, length, step, pos, mark;
};

CursorState stateOf(const CURSOR *c) { return {c->spare, c->length, c->step, c->pos, c->mark}; }

void expectState(const CURSOR *c, CursorState expected) {
    EXPECT_EQ(c->spare, expected.spare);
    EXPECT_EQ(c->length, expected.length);
    EXPECT_EQ(c->step, expected.step);
    EXPECT_EQ(c->pos, expected.pos);
    EXPECT_EQ(c->mark, expected.mark);
}

// The wrap as repeated subtraction and addition, for steps small enough to loop.
int wrapByLoops(long long pos, int length) {
    while (pos >= length) pos -= length;
    while (pos < 0) pos += length;
    return int(pos);
}

TEST(CursorTest, NewCursorGoesRoundInSixteenSteps) {
    CURSOR *c = CURSORNew();
    ASSERT_NE(c, nullptr);
    expectState(c, {4, 16, 1, 0, 0});
    for (int i = 1; i <= 16; i++) {
        CURSORNext(c);
        EXPECT_EQ(c->pos, i % 16);
    }
    CURSORFree(&c);
    EXPECT_EQ(c, nullptr);
    CURSORFree(&c);  // a second release finds null and does nothing
    CURSORFree(nullptr);
}

TEST(CursorTest, NextWrapsAnyStep) {
    const struct {
        int length, pos, step, expected;
    } cases[] = {
        {16, 0, -1, 15},          {16, 0, 19, 3},
        {16, 0, -33, 15},         {16, 15, 1, 0},
        {16, -3, 1, 14},          {16, 40, 0, 8},
        {1, 0, 12345, 0},         {25, 3, -28, 0},
        {16, 0, INT_MAX, 15},     {16, 15, INT_MAX, 14},
        {16, 5, INT_MIN, 5},      {16, -7, INT_MIN, 9},
        {7, INT_MAX, INT_MAX, 2}, {INT_MAX, INT_MAX - 1, INT_MAX, INT_MAX - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << " pos " << c.pos << " step " << c.step);
        CURSOR *cursor = CURSORNew();
        CURSORSet(cursor, 1, c.length, c.step);
        cursor->pos = c.pos;
        CURSORNext(cursor);
        EXPECT_EQ(cursor->pos, c.expected);
        CURSORFree(&cursor);
    }
}

TEST(CursorTest, NextEqualsRepeatedSubtractionAndAddition) {
    for (int length : {1, 2, 3, 16, 25, 1711}) {
        for (int step : {-100003, -1712, -1711, -26, -1, 0, 1, 24, 25, 26, 1711, 99991}) {
            for (int pos : {-30, -1, 0, 1, 24}) {
                CURSOR *cursor = CURSORNew();
                CURSORSet(cursor, 1, length, step);
                cursor->pos = pos;
                CURSORNext(cursor);
                ASSERT_EQ(cursor->pos, wrapByLoops((long long)pos + step, length))
                    << "length " << length << " step " << step << " pos " << pos;
                CURSORFree(&cursor);
            }
        }
    }
}

TEST(CursorTest, SetPosKeepsTheSignOfTheValue) {
    const struct {
        int value, expected;
    } cases[] = {{37, 5}, {-3, -3}, {16, 0}, {-16, 0}, {-37, -5}, {INT_MIN, 0}, {INT_MAX, 15}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        CURSOR *cursor = CURSORNew();
        CURSORSetPos(cursor, c.value);
        EXPECT_EQ(cursor->pos, c.expected);
        CURSORFree(&cursor);
    }
    CURSOR *cursor = CURSORNew();
    CURSORSetPos(cursor, -3);
    CURSORNext(cursor);
    EXPECT_EQ(cursor->pos, 14);
    CURSORFree(&cursor);
}

TEST(CursorTest, MarkRestoreAndSet) {
    CURSOR *c = CURSORNew();
    CURSORSet(c, 9, 10, 3);
    CURSORNext(c);
    CURSORMark(c);
    for (int i = 0; i < 5; i++) CURSORNext(c);
    EXPECT_EQ(c->pos, 8);
    CURSORRestore(c);
    expectState(c, {9, 10, 3, 3, 3});
    CURSORSet(c, 1, 25, -2);  // pos back to 0, mark kept
    expectState(c, {1, 25, -2, 0, 3});
    CURSORFree(&c);
}

TEST(CursorTest, NullCursorIsIgnored) {
    CURSORSet(nullptr, 1, 2, 3);
    CURSORNext(nullptr);
    CURSORSetPos(nullptr, 3);
    CURSORMark(nullptr);
    CURSORRestore(nullptr);
}

// A length of 0 or less has no position to wrap into: the wrap would never end and
// the remainder would divide by zero. Such a cursor is refused and left as it was.
TEST(CursorTest, LengthOfZeroOrLessIsRefused) {
    for (int length : {0, -1, -16, INT_MIN}) {
        SCOPED_TRACE(length);
        CURSOR *c = CURSORNew();
        CURSORSet(c, 2, 10, 3);
        c->pos = 4;
        CURSORMark(c);
        CURSORSet(c, 7, length, 5);
        expectState(c, {2, 10, 3, 4, 4});

        c->length = length;  // set directly by an owner
        const CursorState before = stateOf(c);
        CURSORNext(c);
        CURSORSetPos(c, 37);
        expectState(c, before);
        CURSORFree(&c);
    }
}

}  // namespace
