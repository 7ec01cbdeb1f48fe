// The random generator's fixed sequence and the sine table with its stored exceptions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "base/shared.h"

TEST(Rand, FirstResultsFollowTheGeneratorFromStateOne) {
    zorp::randReset();
    // state = state * 214013 + 2531011 from 1; result = (state >> 16) & 0x7FFF.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(zorp::rand(), value);
}

TEST(Rand, ResultsStayInFifteenBitsAndLeaveTheLibraryGeneratorAlone) {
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
        const long expected =
            found != stored.end() ? found->second : std::lround(32767.0 * std::sin(2.0 * M_PI * k / 1024.0));
        EXPECT_EQ(zorp::sineTable[k], expected) << "entry " << k;
    }
}
