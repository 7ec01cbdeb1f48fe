// The data generator itself: it writes the same bytes on every run, exactly the files
// the demo loads, and fails with one line on standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// These are 3 images, 16 balls and 25 samples, written as relative paths with forward slashes so
// they compare directly with filesUnder.
std::vector<std::string> expectedFiles() {
    std::vector<std::string> names = {"gfx/font8.pbm", "gfx/ZORP.pbm", "gfx/ZORPCYLI.ppm"};
    for (char letter = 'a'; letter <= 'p'; letter++) names.push_back(std::string("gfx/3Dball-") + letter + ".ppm");
    for (int i = 0; i < 25; i++) names.push_back("snd/sample-" + std::to_string(i) + ".wav");
    return names;
}

// A missing or unreadable file reads as an empty string.
std::string readText(const fs::path &path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// A fresh, empty folder that is removed again with the fixture.
class ScratchFolder {
  public:
    ScratchFolder() {
        // mkdtemp replaces the XXXXXX in place; on failure path_ stays empty, which the tests
        // check before using it.
        std::string pattern = (fs::temp_directory_path() / "zorpgen-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        // Passing an error_code keeps remove_all from throwing out of the destructor.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path &path() const { return path_; }

  private:
    fs::path path_;
};

struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the generator with the arguments (already quoted for the shell).
Outcome generate(const std::string &arguments, const ScratchFolder &scratch) {
    // The generator's output goes into files in the scratch folder, beside the run folders the
    // tests inspect, so it never lands among the generated files.
    const fs::path out = scratch.path() / "stdout", err = scratch.path() / "stderr";
    const std::string command =
        std::string("'") + ZORPGEN_PATH + "' " + arguments + " >'" + out.string() + "' 2>'" + err.string() + "'";
    Outcome run;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status; a generator ended by a signal is reported as -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readText(out);
    run.err = readText(err);
    return run;
}

// Only regular files are listed, so the gfx and snd folders themselves do not appear in the set.
std::set<std::string> filesUnder(const fs::path &root) {
    std::set<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), root).generic_string());
    return names;
}

TEST(Generator, WritesExactlyTheDemoFilesWithTheSameBytesEveryTime) {
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    // The second run folder is two levels down, so the generator must also make the missing parent
    // folders.
    const fs::path first = scratch.path() / "first", second = scratch.path() / "second" / "nested";
    for (const fs::path &folder : {first, second}) {
        const Outcome run = generate("'" + folder.string() + "'", scratch);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
    }
    const std::vector<std::string> expected = expectedFiles();
    EXPECT_EQ(filesUnder(first), std::set<std::string>(expected.begin(), expected.end()));
    for (const std::string &name : expected) {
        const std::string bytes = readText(first / name);
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(bytes, readText(second / name)) << name << " differs between two runs";
        // The build generated its run folder with this same generator.
        EXPECT_EQ(bytes, readText(fs::path(ZORP_RUN_DIR) / name)) << name << " differs from the build's copy";
    }
}

TEST(Generator, OverwritesFilesLeftByAnEarlierRun) {
    ScratchFolder scratch;
    const fs::path folder = scratch.path() / "run";
    fs::create_directories(folder / "gfx");
    std::ofstream(folder / "gfx" / "ZORP.pbm") << "stale";
    ASSERT_EQ(generate("'" + folder.string() + "'", scratch).status, 0);
    // The stale file must be replaced with the bytes the build's generator wrote, not merely left
    // in place or appended to.
    EXPECT_EQ(readText(folder / "gfx" / "ZORP.pbm"), readText(fs::path(ZORP_RUN_DIR) / "gfx" / "ZORP.pbm"));
}

TEST(Generator, FailsWithOneLineOnStandardError) {
    ScratchFolder scratch;
    const fs::path plainFile = scratch.path() / "plain";
    std::ofstream(plainFile) << "not a folder";
    const fs::path blocked = scratch.path() / "blocked";
    fs::create_directories(blocked);
    std::ofstream(blocked / "snd") << "a file where a folder belongs";
    const struct {
        const char *what;
        std::string arguments;
    } cases[] = {
        {"no arguments", ""},
        {"too many arguments", "a b c"},
        {"run folder is a file", "'" + plainFile.string() + "'"},
        {"snd is a file", "'" + blocked.string() + "'"},
        {"run folder below a file", "'" + (plainFile / "below").string() + "'"},
        {"contact sheet cannot be written",
         "'" + (scratch.path() / "ok").string() + "' '" + (plainFile / "sheet.ppm").string() + "'"},
    };
    for (const auto &c : cases) {
        const Outcome run = generate(c.arguments, scratch);
        EXPECT_NE(run.status, 0) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        ASSERT_FALSE(run.err.empty()) << c.what;
        // The first newline must be the last character, so stderr holds exactly one line that ends
        // in a newline.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.what << ": " << run.err;
    }
}

}  // namespace
