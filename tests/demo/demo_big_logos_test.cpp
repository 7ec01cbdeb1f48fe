// The wave and the scope on a data set with logos larger than the screen: a cylinder
// logo taller than the room above it makes the ball rows step upward (the step being
// rounded toward zero), and a logo wider than the screen jitters partly off it.
#include "tests/demo/demo_harness.h"

using namespace demotest;

namespace {

class BigLogos : public DemoTest {
  protected:
    void SetUp() override {
        zorptest::DemoDataSizes sizes;
        sizes.cylinderWidth = 200;
        sizes.cylinderHeight = 250;  // row step (240 - 250 - 8) / 8 = -2
        sizes.logoWidth = 401;
        sizes.logoHeight = 20;
        Prepare(sizes);
    }
};

TEST_F(BigLogos, ATallCylinderLogoStepsTheBallRowsUpward) {
    ASSERT_EQ(cylinderLogo->height, 250);
    scroller->cursor->pos = 96;  // the title in the ball text
    scroller->offset = 0;
    WaveFrameCheck check;
    const int frames = RunObserved(DemoPartWave, [&](int frame, IMG *image) {
        check(frame, image);
        if (frame == 199) request = DemoRequest::nextPart;
    });
    EXPECT_EQ(frames, 200);
    EXPECT_EQ(check.faults.count, 0) << check.faults.first;
    EXPECT_EQ(check.framesWithBalls, 200);

    // Row 7 stands at 16 - 7 * 2 = 2, partly above the screen at times: a step rounded
    // down to -3 would put it at -5.
    for (int row : {0, 7}) {
        SCOPED_TRACE("row " + std::to_string(row));
        const WaveSweep sweep = SweepOnePixel(10, row);
        EXPECT_EQ(sweep.fault, "");
        EXPECT_EQ(sweep.framesShown, 1024);
        EXPECT_EQ(sweep.minDy, -8);
        EXPECT_EQ(sweep.maxDy, 7);
    }
}

TEST_F(BigLogos, ALogoWiderThanTheScreenJittersAroundItsCentre) {
    ASSERT_EQ(logo->width, 401);
    const ScopeRun run = RunScopeFromTheStart();
    const ScopeFrameCheck &check = run.check;
    EXPECT_EQ(run.frames, 251);
    EXPECT_EQ(check.faults.count, 0) << check.faults.first;
    const int centre = (screenWidth - 401) / 2;  // -40, rounded toward zero
    EXPECT_EQ(check.minX, centre - 16);
    EXPECT_EQ(check.maxX, centre + 15);
}

}  // namespace
