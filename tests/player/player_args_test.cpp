// zorpplay's command line as it is read (the refusals are run against the built
// program in recorder_test.cpp), the choice of the data folder, and the pacing step.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "player/PLAYER.h"
#include "tests/support/fixture_files.h"

namespace {

struct Accepted {
    std::vector<std::string> arguments;
    PLAYER expected;
};

TEST(PlayerArgs, ReadsEveryFormWithItsDefaults) {
    const Accepted cases[] = {
        {{}, {60, 3, false, nullptr, 2501, nullptr}},
        {{"--fps", "240", "--scale", "1"}, {240, 1, false, nullptr, 2501, nullptr}},
        {{"--fps=1", "--scale=8", "--fullscreen"}, {1, 8, true, nullptr, 2501, nullptr}},
        {{"--record", "a.mkv"}, {60, 3, false, "a.mkv", 2501, nullptr}},
        {{"--record=b.MP4", "--frames", "1", "--fps", "50", "--scale", "2"}, {50, 2, false, "b.MP4", 1, nullptr}},
        {{"--frames=7", "--record", "c.webm", "--fps", "25"}, {25, 3, false, "c.webm", 7, nullptr}},
        {{"--scale", "2", "--scale", "5"}, {60, 5, false, nullptr, 2501, nullptr}},  // the last one counts
        {{"--fps", "48"}, {48, 3, false, nullptr, 2501, nullptr}},                   // any rate when playing
        {{"--data", "my data"}, {60, 3, false, nullptr, 2501, "my data"}},
        {{"--data=/usr/share/zorpdemo", "--fullscreen"}, {60, 3, true, nullptr, 2501, "/usr/share/zorpdemo"}},
        {{"--record", "d.mkv", "--data", "x", "--data=y"}, {60, 3, false, "d.mkv", 2501, "y"}},
        {{"--data", "--fps"}, {60, 3, false, nullptr, 2501, "--fps"}},  // the next word is the value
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
        EXPECT_EQ(options.data ? std::string(options.data) : "", c.expected.data ? c.expected.data : "");
    }
}

struct Outcome {
    std::vector<std::string> arguments;
    PLAYERArgs outcome;
    const char *problem;  // on usage
};

TEST(PlayerArgs, VersionAndTheDataFolderOption) {
    const Outcome cases[] = {
        {{"--version"}, PLAYERArgs::version, ""},
        {{"--fps", "50", "--version", "--bogus"}, PLAYERArgs::version, ""},  // first come, as --help
        {{"--version", "--help"}, PLAYERArgs::version, ""},
        {{"--help", "--version"}, PLAYERArgs::help, ""},
        {{"--version=2"}, PLAYERArgs::usage, "unknown option '--version=2'"},
        {{"-v"}, PLAYERArgs::usage, "unknown option '-v'"},
        {{"--data"}, PLAYERArgs::usage, "--data needs a value"},
        {{"--data="}, PLAYERArgs::usage, "--data needs a folder name"},
        {{"--data", ""}, PLAYERArgs::usage, "--data needs a folder name"},
        {{"--data", "x", "extra"}, PLAYERArgs::usage, "unexpected argument 'extra'"},
    };
    for (const Outcome &c : cases) {
        std::vector<char *> argv = {const_cast<char *>("zorpplay")};
        for (const std::string &argument : c.arguments) argv.push_back(const_cast<char *>(argument.c_str()));
        PLAYER options;
        char problem[256] = "";
        EXPECT_EQ(PLAYERParseArgs(int(argv.size()), argv.data(), &options, problem, sizeof problem), c.outcome)
            << c.arguments.front();
        EXPECT_STREQ(problem, c.problem);
    }
}

// Folders under one temporary folder: with both data folders, with one of them, with
// a file where a folder belongs, with none, and an installation's data folder.
struct DataFolders {
    zorptest::TempFolder temporary;
    std::string root;  // its path as the working folder shows it (no symbolic links)
    DataFolders() {
        for (const char *folder :
             {"both/gfx", "both/snd", "gfxOnly/gfx", "fileGfx/snd", "empty", "installed/gfx", "installed/snd"})
            zorptest::WriteFile(temporary.file(std::string(folder) + "/.keep"), "");
        zorptest::WriteFile(temporary.file("fileGfx/gfx"), "not a folder");
        char resolved[PATH_MAX];
        root = realpath(temporary.path().c_str(), resolved) ? resolved : temporary.path();
    }
    // The text with every "@" standing for the root.
    std::string expand(const char *text) const {
        std::string expanded;
        for (const char *c = text; *c; c++) expanded += *c == '@' ? root : std::string(1, *c);
        return expanded;
    }
};

struct DataCase {
    const char *working;              // under the root
    const char *given;                // --data, or null when not given
    const char *installed;            // null when the program's place is unknown
    const char *found;                // null when none
    std::vector<const char *> named;  // in the line when none is found
};

TEST(PlayerData, TheFolderNamedFirstThenTheWorkingFolderThenTheInstalledOne) {
    const DataCase cases[] = {
        {"both", nullptr, "@/installed", ".", {}},
        {"empty", nullptr, "@/installed", "@/installed", {}},
        {"gfxOnly", nullptr, "@/installed", "@/installed", {}},  // both folders, or it is not the data
        {"fileGfx", nullptr, "@/installed", "@/installed", {}},
        {"empty", "@/both", "@/installed", "@/both", {}},
        {"empty", "../both", "", "../both", {}},  // relative to the working folder
        {"both", ".", "@/installed", ".", {}},
        // Named with --data: that folder or none, even where the working folder has the data.
        {"both", "@/empty", "@/installed", nullptr, {"no gfx/ and snd/ in @/empty, the folder --data names"}},
        {"both", "missing", "@/installed", nullptr, {"in missing, the folder --data names"}},
        {"empty",
         nullptr,
         "@/gfxOnly",
         nullptr,
         {"no gfx/ and snd/ in the working folder @/empty, nor in @/gfxOnly; --data DIR names a folder"}},
        {"fileGfx", nullptr, "@/missing", nullptr, {"the working folder @/fileGfx,", "nor in @/missing;"}},
        {"empty", nullptr, "", nullptr, {"the working folder @/empty,", "nor in an installed data folder"}},
        {"empty", nullptr, nullptr, nullptr, {"nor in an installed data folder"}},
    };
    const DataFolders folders;
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    for (const DataCase &c : cases) {
        const std::string given = c.given ? folders.expand(c.given) : "";
        const std::string installed = c.installed ? folders.expand(c.installed) : "";
        SCOPED_TRACE(std::string("in ") + c.working + ", --data " + (c.given ? given : "(none)") + ", installed " +
                     (c.installed ? installed : "(unknown)"));
        ASSERT_EQ(chdir(folders.expand("@/").append(c.working).c_str()), 0);
        testing::internal::CaptureStderr();
        const char *found =
            PLAYERFindData(c.given ? given.c_str() : nullptr, c.installed ? installed.c_str() : nullptr);
        const std::string line = testing::internal::GetCapturedStderr();
        if (c.found) {
            EXPECT_EQ(found ? std::string(found) : "(none)", folders.expand(c.found));
            EXPECT_EQ(line, "");
            continue;
        }
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(line.rfind("zorpplay: no gfx/ and snd/ in ", 0), 0u) << line;
        EXPECT_EQ(line.find('\n'), line.size() - 1) << "not one line: " << line;
        for (const char *part : c.named) EXPECT_NE(line.find(folders.expand(part)), std::string::npos) << line;
    }
    ASSERT_EQ(chdir(before), 0);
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
