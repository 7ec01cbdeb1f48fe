// Start-up on the tests' own data set: every file lands where it belongs, the random
// numbers are drawn in their order (sample tries, ball places, scaled-ball base),
// the sample bank is padded to whole seconds, and the 63 scaled balls are made.
#include "tests/demo/demo_harness.h"

using namespace demotest;

namespace {

class StartUp : public DemoTest {};

TEST_F(StartUp, DrawsTheSampleTriesThenTheBallPlacesThenTheScaledBallBase) {
    ReferenceRandom random;
    // -1 stands for an empty slot, which the model leaves empty until a try fires and fills it.
    int slotSample[slotCount] = {-1, -1, -1, -1, -1, -1, -1};
    std::vector<int32_t> expectedMix(mixLength, 0);
    // Start-up makes 1024 sample tries on a silent mix before anything else draws a number; the
    // model replays them on a mix of zeros.
    for (int attempt = 0; attempt < 1024; attempt++) ModelSoundTry(random, slotSample, expectedMix);

    const StartRecord &start = startRecord;
    // Balls are placed from the last index down, with four draws each: x, y, dx and dy.
    for (int index = ballCount - 1; index >= 0; index--) {
        const Picture &picture = testData.balls[size_t(index)];
        const BALL &ball = start.balls[index];
        SCOPED_TRACE("ball " + std::to_string(index));
        EXPECT_EQ(ball.w, picture.width);
        EXPECT_EQ(ball.h, picture.height);
        // The remainder keeps the whole ball on the screen: x runs from 0 to screenWidth - width -
        // 1.
        EXPECT_EQ(ball.x, random.next() % (screenWidth - picture.width));
        EXPECT_EQ(ball.y, random.next() % (screenHeight - picture.height));
        // The low two bits give a speed from 1 to 4, never 0.
        EXPECT_EQ(ball.dx, (random.next() & 3) + 1);
        EXPECT_EQ(ball.dy, (random.next() & 3) + 1);
    }

    // One further draw picks the ball that every scaled ball is made from.
    const int base = random.next() % ballCount;
    // Size s gives a square of 2s by 2s pixels; size 0 would be empty, so slot 0 stays null.
    for (int size = 1; size < scaledBallCount; size++) {
        SCOPED_TRACE("scaled ball " + std::to_string(size));
        ASSERT_NE(scaledBalls[size], nullptr);
        // The reference copy is made and freed on each pass, so no picture outlives its size.
        IMG *scaled = IMGScale(start.balls[base].image, 2 * size, 2 * size);
        EXPECT_TRUE(IMGEqual(scaledBalls[size], scaled));
        IMGFree(&scaled);
    }
    EXPECT_EQ(scaledBalls[0], nullptr);

    for (int slot = 0; slot < slotCount; slot++)
        EXPECT_EQ(start.slots[slot], slotSample[slot] < 0 ? nullptr : bank[slotSample[slot]]) << "slot " << slot;
    EXPECT_EQ(start.mix, expectedMix);
    // Nothing else in start-up drew a number.
    EXPECT_EQ(start.nextDraw, random.next());
}

TEST_F(StartUp, LoadsEveryPictureFromItsOwnFile) {
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->width, 8);
    EXPECT_EQ(font->height, 8);
    EXPECT_TRUE(SamePicture(font->image, testData.font)) << "gfx/font8.pbm";
    EXPECT_TRUE(SamePicture(logo, testData.logo)) << "gfx/ZORP.pbm";
    EXPECT_TRUE(SamePicture(cylinderLogo, testData.cylinderLogo)) << "gfx/ZORPCYLI.ppm";
    for (int index = 0; index < ballCount; index++)
        EXPECT_TRUE(SamePicture(startRecord.balls[index].image, testData.balls[size_t(index)]))
            << zorptest::BallFileName(index);
}

TEST_F(StartUp, PadsEverySampleWithSilenceToTheNextWholeSecondAbove) {
    // Lengths in values: read, then padded.
    const struct {
        int sample, read, padded;
    } cases[] = {
        {0, 1, 44100},     {22, 2, 44100},     {8, 44099, 44100},   {4, 44100, 88200},
        {9, 44101, 88200}, {13, 88199, 88200}, {15, 88200, 132300}, {23, 100000, 132300},
    };
    for (const auto &c : cases) {
        ASSERT_EQ(int(testData.samples[size_t(c.sample)].size()), c.read) << "data set sample " << c.sample;
        ASSERT_NE(bank[c.sample], nullptr);
        EXPECT_EQ(bank[c.sample]->size, c.padded) << zorptest::SampleFileName(c.sample);
    }
    for (int sample = 0; sample < bankCount; sample++) {
        SCOPED_TRACE(zorptest::SampleFileName(sample));
        ASSERT_NE(bank[sample], nullptr);
        const int read = int(testData.samples[size_t(sample)].size());
        // With mixLength values to the second: 100000 / 44100 + 1 = 3, so 132300 values.
        ASSERT_EQ(bank[sample]->size, (read / mixLength + 1) * mixLength);
        int mismatches = 0;
        // The padded tail is compared as well as the values read, so every value up to the padded
        // size is checked.
        for (int i = 0; i < bank[sample]->size; i++) mismatches += bank[sample]->data[i] != SampleValue(sample, i);
        EXPECT_EQ(mismatches, 0);
    }
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->size, mixLength);
}

TEST_F(StartUp, LeavesTheScreenTheScrollerAndTheSwitchesAtTheirStart) {
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->width, screenWidth);
    EXPECT_EQ(display->height, screenHeight);
    ASSERT_NE(screenImage, nullptr);
    EXPECT_EQ(screenImage->width, screenWidth);
    EXPECT_EQ(screenImage->height, screenHeight);
    EXPECT_NE(keyboard, nullptr);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->width, screenWidth);
    EXPECT_EQ(strip->height, 8);
    ASSERT_NE(scroller, nullptr);
    // The scroller holds the same text, font and strip that start-up made, compared by address.
    EXPECT_EQ(scroller->text, scrollText);
    EXPECT_EQ(scroller->font, font);
    EXPECT_EQ(scroller->image, strip);
    EXPECT_EQ(scroller->width, screenWidth);
    EXPECT_EQ(scroller->height, 8);
    EXPECT_EQ(scroller->cursor->length, scrollTextLength);
    EXPECT_EQ(scroller->cursor->pos, 0);
    EXPECT_EQ(scroller->offset, 0);

    EXPECT_EQ(colourBars.size, colourCount);
    EXPECT_EQ(colourBars.position, 0);
    EXPECT_EQ(std::count(colourBars.colours, colourBars.colours + colourCount, 0u), colourCount);
    EXPECT_EQ(waveXPhase, 0);
    // The x wave starts at phase 0 while the y and size waves start together at 233.
    EXPECT_EQ(waveYPhase, 233);
    EXPECT_EQ(waveSizePhase, 233);
}

TEST(ScrollText, OpensWithNinetySixBlanksAndTheTitleAndHasNoLowerCase) {
    const std::string text = scrollText;
    ASSERT_EQ(text.size(), size_t(scrollTextLength));
    // The 96 blanks fill the strip's first columns before the title reaches them.
    EXPECT_EQ(text.substr(0, 96), std::string(96, ' '));
    EXPECT_EQ(text.substr(96, 15), "ZORP DEMO #9999");
    for (size_t i = 0; i < text.size(); i++) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Only tabs and printable ASCII may appear; anything else would fall outside the font's
        // glyphs.
        EXPECT_TRUE(c == '\t' || (c >= 32 && c < 127)) << "byte " << int(c) << " at " << i;
        EXPECT_FALSE(c >= 'a' && c <= 'z') << "lower case at " << i;
    }
}

}  // namespace
