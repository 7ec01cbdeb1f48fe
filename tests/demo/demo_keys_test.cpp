// Keys and the part cycle: the reaction to every byte, keys arriving through SDL's
// queue during each part (read once per frame, a held key acting once), and the
// cycle of the three parts with their frame counts, the reset of the request between
// parts and the return on a quit.
#include <map>

#include "tests/demo/demo_harness.h"

using namespace demotest;

namespace {

class Keys : public DemoTest {};

// Each of the 256 signed byte values goes through DemoOnKey from the same state. Bytes missing
// from the table must leave that state as it was; 27 is the escape byte.
TEST_F(Keys, EveryByteHasTheEffectOfItsRowInTheTable) {
    struct Effect {
        DemoRequest request;
        int ballsOn, speed;
    };
    constexpr DemoRequest on = DemoRequest::playOn, quit = DemoRequest::quit, next = DemoRequest::nextPart;
    const std::map<int, Effect> table = {
        {27, {quit, 1, 3}}, {'q', {quit, 1, 3}}, {'Q', {quit, 1, 3}}, {' ', {next, 1, 3}},
        {'3', {on, 0, 3}},  {'6', {on, 0, 3}},   {'7', {on, 0, 3}},   {'u', {on, 1, 0}},
        {'i', {on, 1, 1}},  {'o', {on, 1, 2}},   {'p', {on, 1, 4}},
    };
    // Running from -128 means bytes with the high bit set are covered too, and each must have no
    // effect.
    for (int key = -128; key <= 127; key++) {
        request = DemoRequest::playOn;
        ballsOn = 1;
        // A start speed of 3 matches none of the values that u, i, o and p set (0, 1, 2 and 4), so
        // each of those keys shows a change.
        scroller->speed = 3;
        DemoOnKey(int8_t(key));
        const auto row = table.find(key);
        const Effect expected = row == table.end() ? Effect{on, 1, 3} : row->second;
        EXPECT_EQ(request, expected.request) << "key " << key;
        EXPECT_EQ(ballsOn, expected.ballsOn) << "key " << key;
        EXPECT_EQ(scroller->speed, expected.speed) << "key " << key;
    }
    // Starting from 0 shows that '6' flips the switch rather than clearing it.
    ballsOn = 0;
    DemoOnKey('6');
    EXPECT_EQ(ballsOn, 1) << "the switch toggles back";
}

TEST_F(Keys, SpaceGoesOnAndTheQuitKeysStopAtTheEndOfTheFrameInEveryPart) {
    const struct {
        const char *name;
        void (*part)();
    } parts[] = {{"balls", DemoPartBalls}, {"wave", DemoPartWave}, {"scope", DemoPartScope}};
    // SDL key symbol, and the request it makes: F2 and F7 arrive as their low bytes.
    constexpr DemoRequest quit = DemoRequest::quit, next = DemoRequest::nextPart;
    const struct {
        int symbol;
        DemoRequest request;
    } keys[] = {{SDLK_SPACE, next}, {SDLK_ESCAPE, quit}, {SDLK_q, quit}, {'Q', quit}, {SDLK_F2, quit}, {SDLK_F7, next}};
    for (const auto &part : parts) {
        for (const auto &key : keys) {
            // The request is reset for each run, because the previous key left it at quit or
            // nextPart.
            request = DemoRequest::playOn;
            const int frames = RunObserved(part.part, [&](int frame, IMG *) {
                // The key is pushed while the fifth frame (index 4) is shown. The part reads it
                // before drawing again, so every run must last exactly 5 frames.
                if (frame == 4) PushKey(key.symbol);
            });
            EXPECT_EQ(frames, 5) << part.name << ", key " << key.symbol;
            EXPECT_EQ(request, key.request) << part.name << ", key " << key.symbol;
        }
    }
}

TEST_F(Keys, AHeldKeyActsOnceAndAPressBetweenTwoPollsIsNotSeen) {
    // The switch is recorded before that frame's key is pushed. '3' at frame 0 gives 0 from frame
    // 1 on, and holding it changes nothing. Releasing and pressing it again at frame 5 gives 1 at
    // frame 6. The '6' tap at frame 8 is never seen. '7' at frame 11 gives 0 at frame 12, and
    // space at frame 13 ends the part after 14 frames.
    std::vector<int> switchAtFrame;
    const int frames = RunObserved(DemoPartBalls, [&](int frame, IMG *) {
        switchAtFrame.push_back(ballsOn);
        if (frame == 0) PushKey('3');  // held down from here on
        if (frame == 5) {
            PushKey('3', false);
            PushKey('3');  // released and pressed again
        }
        if (frame == 8) {
            PushKey('6');
            PushKey('6', false);  // down and up before the frame polls
        }
        if (frame == 11) PushKey('7');
        if (frame == 13) PushKey(' ');
    });
    ASSERT_EQ(frames, 14);
    const std::vector<int> expected = {1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0};
    EXPECT_EQ(switchAtFrame, expected);
}

TEST_F(Keys, TheSpeedKeysSetTheScrollerSpeedInTheWave) {
    WaveFrameCheck check;  // also checks that the text moves by the speed of each frame
    std::vector<int> speeds;
    const int frames = RunObserved(DemoPartWave, [&](int frame, IMG *image) {
        check(frame, image);
        speeds.push_back(scroller->speed);
        // Each character is indexed by frame number. u at frame 0 gives speed 0 from frame 1, p at
        // frame 3 gives 4 from frame 4, o at frame 6 gives 2, and i at frame 9 gives 1. The space
        // at frame 12 ends the part after 13 frames.
        const char keys[] = "u..p..o..i.. ";
        if (keys[frame] != '.') PushKey(keys[frame]);
    });
    ASSERT_EQ(frames, 13);
    EXPECT_EQ(check.faults.count, 0) << check.faults.first;
    const std::vector<int> expected = {1, 0, 0, 0, 4, 4, 4, 2, 2, 2, 1, 1, 1};
    EXPECT_EQ(speeds, expected);
}

// Which part drew a frame: the wave moves the bars, the ball part only stirs their
// colours, the scope touches neither.
enum class Part { balls, wave, scope };
// A Stretch is a run of consecutive frames that PartLog credits to the same part.
struct Stretch {
    Part part;
    int frames;
    bool operator==(const Stretch &other) const { return part == other.part && frames == other.frames; }
};
std::ostream &operator<<(std::ostream &out, const Stretch &stretch) {
    const char *names[] = {"balls", "wave", "scope"};
    return out << names[int(stretch.part)] << " x" << stretch.frames;
}

// PartLog compares each shown frame's bars with those of the frame before. The first frame is
// compared with the state at construction. A moved position counts as the wave, changed colours as
// the balls, and neither as the scope.
class PartLog {
  public:
    PartLog() : position_(colourBars.position), colours_(colourBars.colours, colourBars.colours + colourCount) {}
    std::vector<Stretch> stretches;

    void operator()(int, IMG *) {
        const std::vector<uint32_t> colours(colourBars.colours, colourBars.colours + colourCount);
        const Part part = colourBars.position != position_ ? Part::wave
                          : colours != colours_            ? Part::balls
                                                           : Part::scope;
        if (stretches.empty() || stretches.back().part != part) stretches.push_back({part, 0});
        stretches.back().frames++;
        position_ = colourBars.position;
        colours_ = colours;
    }

  private:
    int position_;
    std::vector<uint32_t> colours_;
};

TEST_F(Keys, TheCycleRunsTheThreePartsInTurnUntilAQuit) {
    PartLog log;
    int result = 0;
    const int frames = RunObserved([&] { result = DemoRun(); },
                                   [&](int frame, IMG *image) {
                                       log(frame, image);
                                       // The first cycle takes 750 + 1500 + 251 = 2501 frames. A q
                                       // shown at the fifth frame after that ends the second balls
                                       // stretch at 5 frames, for 2506 in all.
                                       if (frame == 2501 + 4) PushKey('q');
                                   });
    EXPECT_EQ(frames, 2506);
    const std::vector<Stretch> expected = {
        {Part::balls, 750}, {Part::wave, 1500}, {Part::scope, 251}, {Part::balls, 5}};
    EXPECT_EQ(log.stretches, expected);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(request, DemoRequest::quit);
}

TEST_F(Keys, SpaceStartsTheNextPartWithTheRequestClearedAndEscapeLeavesTheCycle) {
    PartLog log;
    const int frames = RunObserved([] { DemoRun(); },
                                   [&](int frame, IMG *image) {
                                       log(frame, image);
                                       // Every part lasting its full three frames shows that the
                                       // nextPart request is cleared before the next part begins.
                                       // The escape at frame 12 ends the fourth stretch after 4
                                       // frames.
                                       if (frame == 2 || frame == 5 || frame == 8) PushKey(' ');
                                       if (frame == 12) PushKey(SDLK_ESCAPE);
                                   });
    EXPECT_EQ(frames, 13);
    const std::vector<Stretch> expected = {{Part::balls, 3}, {Part::wave, 3}, {Part::scope, 3}, {Part::balls, 4}};
    EXPECT_EQ(log.stretches, expected);
    EXPECT_EQ(request, DemoRequest::quit);
}

}  // namespace
