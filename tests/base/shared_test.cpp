// The random generator's fixed sequence, the sine table with its stored exceptions,
// and the reader of whole numbers on command lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include "base/shared.h"

TEST(Rand, FirstResultsFollowTheGeneratorFromStateOne) {
    // randReset restores the starting state of 1, so the sequence repeats from any point in the
    // program. Tracing the stated step once: 1 * 214013 + 2531011 = 2745024, and 2745024 >> 16 =
    // 41, which is the first expected value.
    zorp::randReset();
    // state = state * 214013 + 2531011 from 1; result = (state >> 16) & 0x7FFF.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(zorp::rand(), value);
}

TEST(Rand, ResultsStayInFifteenBitsAndLeaveTheLibraryGeneratorAlone) {
    // Seeding the library generator, drawing once, and then reseeding brackets the 100000 calls to
    // zorp::rand. If that generator's state were touched, the next std::rand would differ from
    // libraryFirst.
    std::srand(7);
    const int libraryFirst = std::rand();
    std::srand(7);
    zorp::randReset();
    for (int i = 0; i < 100000; i++) {
        int value = zorp::rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
    }
    EXPECT_EQ(std::rand(), libraryFirst);
}

TEST(SineTable, EveryEntryIsTheRoundedSineExceptTheTenStoredOnes) {
    const std::map<int, int> stored = {{129, 23312},  {383, 23312},  {183, 29535},  {329, 29535},  {256, 32766},
                                       {641, -23312}, {895, -23312}, {695, -29535}, {841, -29535}, {768, -32766}};
    ASSERT_EQ(zorp::sineTableLength, 1024);
    for (int k = 0; k < zorp::sineTableLength; k++) {
        auto found = stored.find(k);
        // Entries are 32767 * sin(2πk/1024) rounded by lround, except at the ten listed indexes,
        // which hold the stored values instead. At k = 256, for example, the formula gives 32767
        // but the table holds 32766.
        const long expected =
            found != stored.end() ? found->second : std::lround(32767.0 * std::sin(2.0 * M_PI * k / 1024.0));
        EXPECT_EQ(zorp::sineTable[k], expected) << "entry " << k;
    }
}

TEST(WholeNumber, DigitsOnlyAndWithinTheBounds) {
    struct Case {
        const char *text;
        long lowest, highest;
        bool taken;
        long value;
    };
    // wholeNumber accepts only a text made entirely of decimal digits whose value lies within
    // [lowest, highest] inclusive. Leading zeros are allowed ("007" gives 7). Signs, spaces,
    // fractions, the empty text and anything past the largest long are refused instead of
    // wrapping.
    constexpr long largest = std::numeric_limits<long>::max();
    const Case cases[] = {
        {"1", 1, 8, true, 1},
        {"8", 1, 8, true, 8},
        {"007", 1, 8, true, 7},
        {"9", 1, 8, false, 0},  // one digit beyond a one-digit bound
        {"0", 1, 8, false, 0},
        {"10", 1, 8, false, 0},
        {"240", 1, 240, true, 240},
        {"241", 1, 240, false, 0},
        {"9223372036854775807", 1, largest, true, largest},
        {"9223372036854775808", 1, largest, false, 0},  // would overflow
        {"99999999999999999999999", 1, largest, false, 0},
        {"", 1, 8, false, 0},
        {"-1", 0, 8, false, 0},
        {"+1", 0, 8, false, 0},
        {" 1", 0, 8, false, 0},
        {"1x", 0, 8, false, 0},
        {"2.5", 0, 8, false, 0},
    };
    for (const Case &c : cases) {
        // Starting from -1 shows that a refused text never writes the output, while an accepted
        // one does.
        long value = -1;
        EXPECT_EQ(zorp::wholeNumber(c.text, c.lowest, c.highest, &value), c.taken) << "'" << c.text << "'";
        EXPECT_EQ(value, c.taken ? c.value : -1) << "'" << c.text << "': left untouched when refused";
    }
    long value = -1;
    EXPECT_FALSE(zorp::wholeNumber(nullptr, 0, 8, &value));
}
