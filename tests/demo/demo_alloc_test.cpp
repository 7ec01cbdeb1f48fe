// Frames allocate nothing: this program puts counting wrappers around malloc, calloc,
// realloc and free, and runs a few hundred frames of every part and the fade with
// an observer that allocates nothing either. The wrappers clash with the address and
// thread sanitizers' own, so those builds leave them out and skip the test.
#include "tests/demo/demo_harness.h"

#include "tests/support/alloc_hooks.h"

using alloctest::allocations;
using alloctest::counting;
using alloctest::releases;

using namespace demotest;

namespace {

constexpr int warmUpFrames = 10;  // the play queue grows to its eight entries in these
int framesToRun;
int frameNumber;

// Counts from the end of the warm-up and asks for the next part after the last frame.
void countingObserver(SDLDPY *, IMG *) {
    if (frameNumber == warmUpFrames - 1) counting = true;
    if (frameNumber == framesToRun - 1) request = DemoRequest::nextPart;
    frameNumber++;
}

class NoAllocation : public DemoTest {};

TEST_F(NoAllocation, FramesOfEveryPartAndOfTheFadeAllocateAndReleaseNothing) {
    if (ZORP_SANITIZED) GTEST_SKIP() << "the sanitizer owns malloc in this build";
    const struct {
        const char *name;
        void (*part)();
        int frames;
    } parts[] = {{"balls", DemoPartBalls, 300},
                 {"wave", DemoPartWave, 300},
                 {"scope", DemoPartScope, 251},
                 {"balls again", DemoPartBalls, 300}};
    scroller->speed = 4;  // the title and its ball text soon come into view
    for (const auto &part : parts) {
        request = DemoRequest::playOn;
        framesToRun = part.frames;
        frameNumber = 0;
        allocations = 0;
        releases = 0;
        DemoPresent = countingObserver;
        part.part();
        counting = false;
        DemoPresent = SDLDPYShowIMG;
        EXPECT_EQ(frameNumber, part.frames) << part.name;
        EXPECT_EQ(allocations.load(), 0) << part.name;
        EXPECT_EQ(releases.load(), 0) << part.name;
    }

    frameNumber = 0;
    allocations = 0;
    releases = 0;
    DemoPresent = [](SDLDPY *, IMG *) { frameNumber++; };
    counting = true;
    DemoFadeOut();
    counting = false;
    DemoPresent = SDLDPYShowIMG;
    EXPECT_EQ(frameNumber, 64);
    EXPECT_EQ(allocations.load(), 0) << "fade";
    EXPECT_EQ(releases.load(), 0) << "fade";
}

TEST_F(NoAllocation, TheCountersSeeAnAllocation) {
    if (ZORP_SANITIZED) GTEST_SKIP() << "the sanitizer owns malloc in this build";
    allocations = 0;
    releases = 0;
    counting = true;
    IMG *image = IMGNew();
    IMGFree(&image);
    counting = false;
    EXPECT_GE(allocations.load(), 2);
    EXPECT_GE(releases.load(), 2);
}

}  // namespace
