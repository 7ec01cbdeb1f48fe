// The ball wave, frame by frame: bars one row further each frame, the scroll text
// along the top, the strip's lit pixels redrawn as scaled balls on three waves, and
// the cylinder logo (wider than the screen in this data set) blended over the bottom.
#include "tests/demo/demo_harness.h"

using namespace demotest;

namespace {

class BallWave : public DemoTest {};

TEST_F(BallWave, FifteenHundredFramesMatchTheBarsTheTextTheBallTextAndTheLogo) {
    WaveFrameCheck check;
    std::vector<int> ballsPerFrame;
    const int frames = RunObserved(DemoPartWave, [&](int frame, IMG *image) {
        const long before = check.ballsOnScreen;
        check(frame, image);
        ballsPerFrame.push_back(int(check.ballsOnScreen - before));
    });
    EXPECT_EQ(frames, 1500);
    EXPECT_EQ(check.faults.count, 0) << check.faults.first;
    // The text opens with 96 blanks: a blank strip draws no balls, and the title,
    // once it reaches the strip's first columns, does.
    ASSERT_EQ(ballsPerFrame.size(), 1500u);
    EXPECT_EQ(ballsPerFrame[0], 0);
    EXPECT_GT(check.framesWithBalls, 100);
    EXPECT_EQ(colourBars.position, 1500 % colourCount);
    EXPECT_EQ(waveXPhase, 1500 * 8 % 1024);
    EXPECT_EQ(waveYPhase, (233 + 1500 * 7) % 1024);
    EXPECT_EQ(waveSizePhase, (233 + 1500 * 7) % 1024);
    EXPECT_EQ(request, 0);
}

TEST_F(BallWave, TheBallTextShowsTheFirstCharactersOfTheStripEnlarged) {
    // Put the title at the start of the strip and stop the scroller: the ball text
    // stands in reading order while the waves move it.
    scroller->cursor->pos = 96;  // "ZORP DEMO #9999"
    scroller->offset = 0;
    scroller->speed = 0;
    WaveFrameCheck check;
    std::vector<int> ballsPerFrame;
    const int frames = RunObserved(DemoPartWave, [&](int frame, IMG *image) {
        const long before = check.ballsOnScreen;
        check(frame, image);
        ballsPerFrame.push_back(int(check.ballsOnScreen - before));
        if (frame == 39) PushKey(' ');
    });
    EXPECT_EQ(frames, 40);
    EXPECT_EQ(check.faults.count, 0) << check.faults.first;
    EXPECT_EQ(scroller->cursor->pos, 96);

    // Columns 0 to 27 of the strip land on the screen: "ZORP" gives one ball per lit
    // pixel of its first 27 or 28 columns, every frame.
    int lit = 0;
    for (int column = 0; column < 28; column++)
        for (int row = 0; row < 8; row++) lit += zorptest::FontPixelLit("ZORP"[column / 8], column % 8, row);
    for (int count : ballsPerFrame) {
        EXPECT_GE(count, lit - 8);
        EXPECT_LE(count, lit);
    }
}

TEST_F(BallWave, ReenteringContinuesTheWavesTheBarsAndTheText) {
    auto runFrames = [](void (*part)(), int count) {
        return RunObserved(part, [count](int frame, IMG *) {
            if (frame == count - 1) request = 2;
        });
    };
    ASSERT_EQ(runFrames(DemoPartWave, 10), 10);
    const int xPhase = waveXPhase, yPhase = waveYPhase, sizePhase = waveSizePhase;
    const int position = colourBars.position, cursor = scroller->cursor->pos, offset = scroller->offset;
    request = 0;
    ASSERT_EQ(runFrames(DemoPartBalls, 5), 5);
    request = 0;
    EXPECT_EQ(colourBars.position, position) << "the ball part leaves the bars where they stood";
    EXPECT_EQ(waveXPhase, xPhase);

    WaveFrameCheck check;  // expects the next frame to follow on from here
    EXPECT_EQ(RunObserved(DemoPartWave,
                          [&](int frame, IMG *image) {
                              check(frame, image);
                              if (frame == 9) request = 2;
                          }),
              10);
    EXPECT_EQ(check.faults.count, 0) << check.faults.first;
    EXPECT_EQ(waveXPhase, (xPhase + 80) % 1024);
    EXPECT_EQ(waveYPhase, (yPhase + 70) % 1024);
    EXPECT_EQ(waveSizePhase, (sizePhase + 70) % 1024);
    EXPECT_EQ(colourBars.position, (position + 10) % colourCount);
    EXPECT_EQ(long(scroller->cursor->pos) * 8 + scroller->offset, long(cursor) * 8 + offset + 10);
}

}  // namespace
