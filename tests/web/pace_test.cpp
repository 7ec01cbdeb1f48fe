// The page's pacing rule over simulated displays: how many show frames each animation
// frame runs, over ten seconds of animation frames at the display's rate, with jitter,
// dropped frames and stalls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "web/PACE.h"

namespace {

struct Display {
    const char *name;
    double hertz;
    double jitter;  // each timestamp moves by up to this many ms either way
};

// The animation frames' timestamps of `seconds` at the display's rate, from 1 s on the
// page's clock; the jitter comes from a fixed sequence, the same on every run.
std::vector<double> timestamps(const Display &display, double seconds) {
    const double interval = 1000 / display.hertz;
    const long count = std::lround(std::floor(seconds * display.hertz + 1e-9));
    std::vector<double> times;
    uint32_t state = 12345;
    for (long n = 0; n < count; n++) {
        state = state * 1103515245u + 12345u;
        const double unit = ((state >> 8) & 0xFFFF) / 65535.0;  // 0 to 1
        times.push_back(1000 + n * interval + (unit * 2 - 1) * display.jitter);
    }
    return times;
}

// The show frames each animation frame runs.
std::vector<int> framesRun(const std::vector<double> &times) {
    PACE pace{};
    std::vector<int> frames;
    for (double time : times) frames.push_back(PACEFramesDue(&pace, time));
    return frames;
}

int total(const std::vector<int> &frames) {
    int sum = 0;
    for (int count : frames) sum += count;
    return sum;
}

const Display displays[] = {
    {"30 Hz", 30, 0},
    {"50 Hz", 50, 0},
    {"59.94 Hz", 60 / 1.001, 0},
    {"60 Hz", 60, 0},
    {"60 Hz, jittery", 60, 0.4},
    {"75 Hz", 75, 0},
    {"90 Hz", 90, 0},
    {"120 Hz", 120, 0},
    {"120 Hz, jittery", 120, 0.4},
    {"144 Hz", 144, 0},
    {"240 Hz", 240, 0},
    {"unlimited", 650, 0.6},
};

TEST(Pace, SixtyShowFramesASecondOnEveryDisplay) {
    for (const Display &display : displays) {
        SCOPED_TRACE(display.name);
        const std::vector<int> frames = framesRun(timestamps(display, 10));
        const int shown = total(frames);
        // A display within 1 % of 60 Hz runs one show frame per animation frame.
        if (std::fabs(display.hertz - 60) < 0.6) {
            EXPECT_EQ(shown, static_cast<int>(frames.size()));
            EXPECT_EQ(*std::min_element(frames.begin(), frames.end()), 1);
        } else {
            EXPECT_NEAR(shown, 600, 1);
        }
        EXPECT_EQ(frames.front(), 1) << "the first animation frame shows the first frame";
        const int most = *std::max_element(frames.begin(), frames.end());
        // No show frame is skipped at 60 Hz or more; a slower display runs as few as it can.
        const int mostExpected = display.hertz >= 59.4 ? 1 : static_cast<int>(std::ceil(60 / display.hertz));
        EXPECT_EQ(most, mostExpected);
    }
}

TEST(Pace, TheNearSixtiesRunOneShowFramePerAnimationFrame) {
    EXPECT_EQ(total(framesRun(timestamps({"59.94 Hz", 60 / 1.001, 0}, 10))), 599);
    EXPECT_EQ(total(framesRun(timestamps({"60 Hz", 60, 0}, 10))), 600);
    // A display 0.5 % fast or slow plays the show that much fast or slow, never twice a
    // frame nor none; one 2 % off keeps the clock.
    for (double hertz : {59.7, 60.02, 60.3}) {
        const std::vector<int> frames = framesRun(timestamps({"near 60 Hz", hertz, 0}, 60));
        EXPECT_EQ(total(frames), static_cast<int>(frames.size())) << hertz << " Hz";
    }
    EXPECT_NEAR(total(framesRun(timestamps({"58.8 Hz", 58.8, 0}, 60))), 3600, 1);
    EXPECT_NEAR(total(framesRun(timestamps({"61.2 Hz", 61.2, 0}, 60))), 3600, 1);
}

TEST(Pace, At120HzEveryShowFrameStaysForTwoAnimationFrames) {
    for (double jitter : {0.0, 0.4, 1.5}) {
        const std::vector<int> frames = framesRun(timestamps({"120 Hz", 120, jitter}, 10));
        for (size_t n = 0; n < frames.size(); n++) ASSERT_EQ(frames[n], n % 2 == 0 ? 1 : 0) << "animation frame " << n;
    }
}

// A busy browser with its frame-rate limit off: animation frames come at any interval,
// now and then one a 60 Hz display would have. The show keeps the clock, not a lock.
TEST(Pace, IrregularAnimationFramesKeepTheClock) {
    const double intervals[] = {1.5, 16.7, 33.4, 2.0, 9.0, 16.7, 25.0, 16.7};
    std::vector<double> times;
    uint32_t state = 99;
    for (double time = 1000; time < 11000;) {
        times.push_back(time);
        state = state * 1103515245u + 12345u;
        time += intervals[(state >> 16) % 8];
    }
    const std::vector<int> frames = framesRun(times);
    EXPECT_NEAR(total(frames), 600, 1);
}

// One animation frame left out, as a busy browser does: the lock on a 60 Hz display
// holds, a faster display goes on without two frames at once, a slower one catches up.
TEST(Pace, ADroppedAnimationFrame) {
    struct Case {
        Display display;
        int runAfterTheGap;  // show frames the animation frame after the gap runs
        int shown;           // in ten seconds
    };
    const Case cases[] = {
        {{"60 Hz", 60, 0}, 1, 599},
        {{"59.94 Hz", 60 / 1.001, 0}, 1, 598},
        {{"120 Hz", 120, 0}, 1, 600},
        {{"30 Hz", 30, 0}, 4, 599},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.display.name);
        std::vector<double> times = timestamps(test.display, 10);
        const size_t dropped = times.size() / 2;
        times.erase(times.begin() + dropped);
        const std::vector<int> frames = framesRun(times);
        EXPECT_EQ(frames[dropped], test.runAfterTheGap);
        EXPECT_NEAR(total(frames), test.shown, test.display.hertz > 61 ? 1 : 0);
        if (test.display.hertz >= 59) {
            EXPECT_EQ(*std::max_element(frames.begin(), frames.end()), 1);
        }
        if (test.display.hertz > 59 && test.display.hertz < 61) {
            EXPECT_EQ(*std::min_element(frames.begin(), frames.end()), 1);
        }
    }
}

// A hidden tab or a long pause of the browser: the show goes on with one frame and then
// at its pace, without the frames the gap would have held.
TEST(Pace, AfterAStallTheShowGoesOnWithOneFrame) {
    for (const Display &display : displays) {
        SCOPED_TRACE(display.name);
        std::vector<double> times = timestamps(display, 2);
        const std::vector<double> later = timestamps(display, 2);
        const double gap = 300 + 5000 * (display.hertz == 30);
        const double resumeAt = times.back() + gap;
        for (double time : later) times.push_back(time - later.front() + resumeAt);
        const std::vector<int> frames = framesRun(times);
        const size_t firstAfter = times.size() - later.size();
        EXPECT_EQ(frames[firstAfter], 1);
        const std::vector<int> after(frames.begin() + firstAfter, frames.end());
        EXPECT_LE(*std::max_element(after.begin(), after.end()),
                  std::max(1, static_cast<int>(std::ceil(60 / display.hertz))));
        EXPECT_NEAR(total(frames), 240, 2);
    }
}

TEST(Pace, AFreshRecordOrAClockGoneBackStartsAfresh) {
    PACE pace{};
    for (int n = 0; n < 30; n++) PACEFramesDue(&pace, 1000 + n * 1000 / 30.0);
    EXPECT_EQ(PACEFramesDue(&pace, 2000), 2);
    pace = PACE{};
    EXPECT_EQ(PACEFramesDue(&pace, 2033.3), 1);
    EXPECT_EQ(PACEFramesDue(&pace, 2066.7), 2);
    EXPECT_EQ(PACEFramesDue(&pace, 100), 1) << "a clock that went back";
    EXPECT_EQ(PACEFramesDue(&pace, NAN), 1);
    EXPECT_EQ(PACEFramesDue(nullptr, 5000), 1);
}

}  // namespace
