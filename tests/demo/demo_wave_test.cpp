// The ball wave: every frame shows only the bars, the scroll text along the top and
// balls, under the cylinder logo blended over the bottom (wider than the screen in
// this data set); the text moves left by the scroller's speed; each lit strip pixel
// becomes one ball near its place on a grid that the three waves bend and swell.
#include "tests/demo/demo_harness.h"

using namespace demotest;

namespace {

class BallWave : public DemoTest {};

TEST_F(BallWave, FifteenHundredFramesShowOnlyTheBarsTheTextAndBallsUnderTheLogo) {
    WaveFrameCheck check;
    const int frames = RunObserved(DemoPartWave, std::ref(check));
    EXPECT_EQ(frames, 1500);
    EXPECT_EQ(check.faults.count, 0) << check.faults.first;
    // The text opens with 96 blanks: a blank strip draws no balls, and the title,
    // once it reaches the strip's first columns, does.
    ASSERT_EQ(check.ballPixels.size(), 1500u);
    EXPECT_EQ(check.ballPixels[0], 0);
    EXPECT_GT(check.framesWithBalls, 100);
    EXPECT_EQ(colourBars.position, 1500 % colourCount);
    EXPECT_EQ(waveXPhase, 1500 * 8 % 1024);
    EXPECT_EQ(waveYPhase, (233 + 1500 * 7) % 1024);
    EXPECT_EQ(waveSizePhase, (233 + 1500 * 7) % 1024);
    EXPECT_EQ(request, DemoRequest::playOn);
}

TEST_F(BallWave, WithTheScrollerStoppedTheTitleStandsAsBallsWhileTheWavesMoveThem) {
    scroller->cursor->pos = 96;  // "ZORP DEMO #9999"
    scroller->offset = 0;
    scroller->speed = 0;
    WaveFrameCheck check;  // with speed 0 the strip must not move
    std::vector<std::vector<uint32_t>> shown;
    const int frames = RunObserved(DemoPartWave, [&](int frame, IMG *image) {
        check(frame, image);
        shown.emplace_back(image->pixels, image->pixels + screenWidth * screenHeight);
        if (frame == 39) PushKey(' ');
    });
    EXPECT_EQ(frames, 40);
    EXPECT_EQ(check.faults.count, 0) << check.faults.first;
    EXPECT_EQ(check.framesWithBalls, 40);
    EXPECT_EQ(scroller->cursor->pos, 96);
    for (size_t frame = 1; frame < shown.size(); frame++) EXPECT_NE(shown[frame], shown[frame - 1]) << frame;
}

TEST_F(BallWave, ALitStripPixelIsOneBallNearItsGridPlaceThatTheWavesMoveAndSwell) {
    LayOutWave();
    // Balls 12 to 26 pixels wide, within -8 to 7 pixels of their place each way: the
    // first 27 columns always reach the screen, column 27 sometimes, the rest never.
    const struct {
        int column, row, framesShown;
    } cases[] = {{0, 0, 1024}, {13, 3, 1024}, {26, 7, 1024}, {5, 7, 1024}, {27, 0, -1}, {28, 0, 0}, {39, 5, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE("strip pixel (" + std::to_string(c.column) + ", " + std::to_string(c.row) + ")");
        const WaveSweep sweep = SweepOnePixel(c.column, c.row);
        EXPECT_EQ(sweep.fault, "");
        if (c.framesShown >= 0)
            EXPECT_EQ(sweep.framesShown, c.framesShown);
        else {
            EXPECT_GT(sweep.framesShown, 0);
            EXPECT_LT(sweep.framesShown, 1024);
        }
        if (c.framesShown != 1024) continue;
        EXPECT_EQ(sweep.minDx, -8);
        EXPECT_EQ(sweep.maxDx, 7);
        EXPECT_EQ(sweep.minDy, -8);
        EXPECT_EQ(sweep.maxDy, 7);
        EXPECT_EQ(sweep.minSize, 6);
        EXPECT_EQ(sweep.maxSize, 13);
    }
}

TEST_F(BallWave, TheWavesBendTheTextAlongItsRowsAndColumnsAndSwellItAlongItsDiagonals) {
    LayOutWave();
    const WaveSweep start = SweepOnePixel(3, 2);
    const WaveSweep sameRow = SweepOnePixel(10, 2);
    const WaveSweep sameColumn = SweepOnePixel(3, 6);
    const WaveSweep sameDiagonal = SweepOnePixel(4, 1);
    EXPECT_NE(sameRow.dx, start.dx) << "the columns of a row move apart";
    EXPECT_EQ(sameRow.dy, start.dy) << "a row moves up and down as one";
    EXPECT_NE(sameColumn.dy, start.dy) << "the rows of a column move apart";
    EXPECT_EQ(sameColumn.dx, start.dx) << "a column moves sideways as one";
    EXPECT_NE(sameRow.size, start.size);
    EXPECT_NE(sameColumn.size, start.size);
    EXPECT_EQ(sameDiagonal.size, start.size) << "one size along each diagonal";
}

TEST_F(BallWave, ABlankStripDrawsNoBalls) {
    LayOutWave();
    MarkerBalls markers;
    IMGClear(strip);
    IMGClear(screenImage);
    for (int phase = 0; phase < 1024; phase += 31) {
        waveXPhase = waveYPhase = waveSizePhase = phase;
        WaveDrawBalls();
    }
    EXPECT_EQ(std::count(screenImage->pixels, screenImage->pixels + screenWidth * screenHeight, 0u),
              screenWidth * screenHeight);
}

TEST_F(BallWave, ReenteringContinuesTheWavesTheBarsAndTheText) {
    auto runFrames = [](void (*part)(), int count) {
        return RunObserved(part, [count](int frame, IMG *) {
            if (frame == count - 1) request = DemoRequest::nextPart;
        });
    };
    ASSERT_EQ(runFrames(DemoPartWave, 10), 10);
    const int xPhase = waveXPhase, yPhase = waveYPhase, sizePhase = waveSizePhase;
    const int position = colourBars.position, cursor = scroller->cursor->pos, offset = scroller->offset;
    request = DemoRequest::playOn;
    ASSERT_EQ(runFrames(DemoPartBalls, 5), 5);
    request = DemoRequest::playOn;
    EXPECT_EQ(colourBars.position, position) << "the ball part leaves the bars where they stood";
    EXPECT_EQ(waveXPhase, xPhase);

    WaveFrameCheck check;  // expects the next frame to follow on from here
    EXPECT_EQ(RunObserved(DemoPartWave,
                          [&](int frame, IMG *image) {
                              check(frame, image);
                              if (frame == 9) request = DemoRequest::nextPart;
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
