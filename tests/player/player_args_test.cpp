// zorpplay's command line as it is read (the refusals are run against the built
// program in recorder_test.cpp), and the pacing step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/PLAYER.h"

namespace {

struct Accepted {
    std::vector<std::string> arguments;
    PLAYER expected;
};

TEST(PlayerArgs, ReadsEveryFormWithItsDefaults) {
    const Accepted cases[] = {
        {{}, {60, 3, false, nullptr, 2501}},
        {{"--fps", "240", "--scale", "1"}, {240, 1, false, nullptr, 2501}},
        {{"--fps=1", "--scale=8", "--fullscreen"}, {1, 8, true, nullptr, 2501}},
        {{"--record", "a.mkv"}, {60, 3, false, "a.mkv", 2501}},
        {{"--record=b.MP4", "--frames", "1", "--fps", "50", "--scale", "2"}, {50, 2, false, "b.MP4", 1}},
        {{"--frames=7", "--record", "c.webm", "--fps", "25"}, {25, 3, false, "c.webm", 7}},
        {{"--scale", "2", "--scale", "5"}, {60, 5, false, nullptr, 2501}},  // the last one counts
        {{"--fps", "48"}, {48, 3, false, nullptr, 2501}},                   // any rate when playing
    };
    for (const Accepted &c : cases) {
        std::vector<char *> argv = {const_cast<char *>("zorpplay")};
        for (const std::string &argument : c.arguments) argv.push_back(const_cast<char *>(argument.c_str()));
        PLAYER options;
        char problem[256] = "";
        ASSERT_EQ(PLAYERParseArgs(int(argv.size()), argv.data(), &options, problem, sizeof problem), PLAYERArgs::run)
            << problem;
        EXPECT_EQ(options.fps, c.expected.fps);
        EXPECT_EQ(options.scale, c.expected.scale);
        EXPECT_EQ(options.fullscreen, c.expected.fullscreen);
        EXPECT_EQ(options.record ? std::string(options.record) : "", c.expected.record ? c.expected.record : "");
        EXPECT_EQ(options.frames, c.expected.frames);
    }
}

TEST(PlayerArgs, HelpWinsOverEverythingElse) {
    for (const char *help : {"--help", "-h"}) {
        char *argv[] = {const_cast<char *>("zorpplay"), const_cast<char *>("--scale"), const_cast<char *>("2"),
                        const_cast<char *>(help)};
        PLAYER options;
        char problem[64];
        EXPECT_EQ(PLAYERParseArgs(4, argv, &options, problem, sizeof problem), PLAYERArgs::help);
    }
}

struct Pace {
    int64_t deadline, now, period, next;
};

TEST(PlayerPace, DeadlinesStepByThePeriodAndALateFrameDoesNotBringABurst) {
    const Pace cases[] = {
        {1000, 400, 100, 1100},   // shown early (the sleep waits): the next one a period on
        {1000, 1000, 100, 1100},  // shown on time
        {1000, 1099, 100, 1100},  // shown late, but in time for the next: the schedule holds
        {1000, 1100, 100, 1200},  // the next deadline has come: afresh from now
        {1000, 1350, 100, 1450},  // more than three periods late: one frame a period later, not three at once
        {0, 0, 16666666, 16666666},
    };
    for (const Pace &c : cases)
        EXPECT_EQ(PLAYERNextDeadline(c.deadline, c.now, c.period), c.next)
            << "deadline " << c.deadline << ", now " << c.now;
    // Sixty frames at 60 a second, each shown a little after its deadline (the time the
    // show takes), end exactly 60 periods later: no drift.
    int64_t deadline = 0;
    for (int frame = 0; frame < 60; frame++) deadline = PLAYERNextDeadline(deadline, deadline + 3000000, 16666667);
    EXPECT_EQ(deadline, 60 * 16666667LL);
}

}  // namespace
