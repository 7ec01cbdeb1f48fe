// The generator's command line: --help prints the usage on standard output, a wrong
// option or a wrong number of arguments is refused with status 2, and none of them
// writes anything into the working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixture_files.h"
#include "tests/support/run_program.h"

namespace {

using zorptest::ProgramOptions;
using zorptest::TempFolder;

ProgramOptions inFolder(const TempFolder &folder) {
    ProgramOptions options;
    options.folder = folder.path();
    return options;
}

const std::string usage = "usage: zorpgen RUN_FOLDER [CONTACT_SHEET.ppm]\n";

TEST(GeneratorCommandLine, HelpAndWrongArgumentsWriteNothing) {
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string errorLine;  // the line before the usage on standard error; "" for none
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"-h"}, 0, ""},
        {{"run", "--help"}, 0, ""},
        {{"--help", "run", "sheet.ppm", "extra"}, 0, ""},
        {{"--bogus"}, 2, "zorpgen: unknown option '--bogus'\n"},
        {{"run", "-x"}, 2, "zorpgen: unknown option '-x'\n"},
        {{"-"}, 2, "zorpgen: unknown option '-'\n"},
        {{}, 2, ""},
        {{"run", "sheet.ppm", "extra"}, 2, ""},
    };
    for (const auto &c : cases) {
        std::string shown;
        for (const std::string &argument : c.arguments) shown += " " + argument;
        SCOPED_TRACE("zorpgen" + shown);
        TempFolder folder;
        std::vector<std::string> command = {ZORPGEN_PATH};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        const zorptest::ProgramResult run = zorptest::RunProgram(command, inFolder(folder), std::chrono::seconds(30));
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(run.out.rfind(usage, 0), 0u) << run.out;
            EXPECT_NE(run.out.find("--help"), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, c.errorLine + usage);
        }
        EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "zorpgen wrote into the working folder";
    }
}

// A folder that cannot be made is a failure, not a usage error: status 1, one line.
TEST(GeneratorCommandLine, AFolderThatCannotBeMadeEndsWithStatusOne) {
    TempFolder folder;
    ASSERT_TRUE(zorptest::WriteFile(folder.file("plain"), "not a folder"));
    const zorptest::ProgramResult run =
        zorptest::RunProgram({ZORPGEN_PATH, "plain"}, inFolder(folder), std::chrono::seconds(30));
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zorpgen: cannot make folder plain/gfx\n");
}

}  // namespace
