// Damaged data files at start-up: the real windowed demo runs in a scratch folder that
// holds the generated data files with exactly one of them damaged (emptied, cut short
// or replaced by garbage), on SDL's dummy video and audio drivers. A damaged image ends
// the program with status 255 and no output; a sample that no reader accepts ends it
// with one line on standard error naming the file and the reason, and status 255; a
// sample that still
// reads (a WAVE file whose data is cut short keeps what is there) lets the demo run,
// and it is ended once it has run on past the time a failing start-up takes. Every
// wait is bounded: a program that neither ends nor runs as expected is killed.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "demo/ZORPDEMO.h"
#include "tests/support/run_program.h"

namespace {

const std::string runDir = ZORP_RUN_DIR;

enum class Kind { image, sample };

// Every data file the demo reads at start-up.
std::vector<std::pair<std::string, Kind>> dataFiles() {
    std::vector<std::pair<std::string, Kind>> files;
    for (const char *name : imageFiles) files.push_back({name, Kind::image});
    for (int index = 0; index < bankCount; index++) {
        char name[64];
        std::snprintf(name, sizeof name, sampleFileFormat, index);
        files.push_back({name, Kind::sample});
    }
    return files;
}

enum class Damage {
    empty,        // zero bytes
    headStub,     // the first few bytes: a PNM magic alone, or 20 bytes of a WAVE header
    wavHeader,    // the 44-byte WAVE header alone: a valid file of no values
    half,         // the first half of the file
    textGarbage,  // a line of text that is no image and no sound
    highGarbage,  // bytes 128 to 255 at random: all separators to the PNM reader
    missing,      // no file at all
    listChunk,    // a WAVE file with a LIST chunk between "fmt " and "data"
};

enum class Outcome {
    imageFailure,   // status 255, nothing on standard output or standard error
    sampleFailure,  // status 255, one line on standard error naming the file
    runsOn,         // the demo starts and keeps running
};

struct Case {
    std::string file;
    Damage damage;
    Outcome expected;
    std::string reason;  // a sample failure's reason, as the demo prints it
};

const char *damageName(Damage damage) {
    switch (damage) {
        case Damage::empty:
            return "empty";
        case Damage::headStub:
            return "headStub";
        case Damage::wavHeader:
            return "wavHeader";
        case Damage::half:
            return "half";
        case Damage::textGarbage:
            return "textGarbage";
        case Damage::highGarbage:
            return "highGarbage";
        case Damage::missing:
            return "missing";
        case Damage::listChunk:
            return "listChunk";
    }
    return "?";
}

// What each damage does to each kind of file. A WAVE file keeps whatever data it has:
// cut inside the data (or right after the header) it still reads.
std::vector<Case> cases() {
    const std::pair<Damage, std::string> sampleFailures[] = {
        {Damage::empty, "the file is empty"},
        {Damage::headStub, "the file ends inside the 44-byte header"},
        {Damage::textGarbage, "not a RIFF WAVE file"},
        {Damage::highGarbage, "not a RIFF WAVE file"},
    };
    std::vector<Case> all;
    for (const auto &[file, kind] : dataFiles()) {
        if (kind == Kind::image) {
            for (Damage d : {Damage::empty, Damage::headStub, Damage::half, Damage::textGarbage, Damage::highGarbage})
                all.push_back({file, d, Outcome::imageFailure, ""});
        } else {
            for (const auto &[d, reason] : sampleFailures) all.push_back({file, d, Outcome::sampleFailure, reason});
            for (Damage d : {Damage::wavHeader, Damage::half}) all.push_back({file, d, Outcome::runsOn, ""});
        }
    }
    // Two more refusals, shown on one sample.
    all.push_back({"snd/sample-7.wav", Damage::missing, Outcome::sampleFailure, std::strerror(ENOENT)});
    all.push_back({"snd/sample-7.wav", Damage::listChunk, Outcome::sampleFailure,
                   "a chunk other than \"data\" follows \"fmt \" (only the plain 44-byte header is read)"});
    return all;
}

void writeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string damaged(const std::string &original, Damage damage) {
    switch (damage) {
        case Damage::empty:
            return "";
        case Damage::headStub:
            return original.substr(0, original.compare(0, 4, "RIFF") == 0 ? 20 : 2);
        case Damage::wavHeader:
            return original.substr(0, 44);
        case Damage::half:
            return original.substr(0, original.size() / 2);
        case Damage::textGarbage:
            return "this is neither a picture nor a sound, just a line of text\n";
        case Damage::missing:
            return original;
        case Damage::listChunk: {
            const std::string list = std::string("LIST\x04", 5) + std::string(3, '\0') + "INFO";
            return original.substr(0, 36) + list + original.substr(36);
        }
        case Damage::highGarbage: {
            std::string bytes(4096, '\0');
            uint32_t state = 12345;
            for (char &c : bytes) {
                state = state * 1103515245u + 12345u;
                c = char(0x80 | (state >> 16 & 0x7F));
            }
            return bytes;
        }
    }
    return original;
}

// A scratch folder with gfx/ and snd/ linking to the generated files, one replaced.
class Scratch {
  public:
    explicit Scratch(const Case &c) {
        char name[] = "/tmp/zorp_damaged_XXXXXX";
        folder_ = mkdtemp(name) ? name : "";
        for (const char *sub : {"/gfx", "/snd"}) mkdir((folder_ + sub).c_str(), 0755);
        for (const auto &entry : dataFiles()) {
            const std::string target = folder_ + "/" + entry.first;
            if (entry.first == c.file && c.damage == Damage::missing) continue;
            if (entry.first == c.file)
                writeFile(target, damaged(zorptest::ReadWholeFile(runDir + "/" + entry.first), c.damage));
            else
                EXPECT_EQ(symlink((runDir + "/" + entry.first).c_str(), target.c_str()), 0);
        }
    }
    ~Scratch() { std::system(("rm -rf '" + folder_ + "'").c_str()); }
    const std::string &folder() const { return folder_; }

  private:
    std::string folder_;
};

// Runs the demo in the folder on SDL's dummy drivers; a program still running after
// `limit` is killed.
zorptest::ProgramResult runDemo(const std::string &folder, std::chrono::milliseconds limit) {
    const zorptest::ProgramResult run = zorptest::RunProgram(
        {runDir + "/zorpdemo-window"}, {folder, {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, 0}, limit);
    if (run.signal) ADD_FAILURE() << "killed by signal " << run.signal;
    return run;
}

class DamagedFile : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedFile, EndsAsSpecifiedOrRunsOn) {
    const Case &c = GetParam();
    ASSERT_TRUE(access((runDir + "/zorpdemo-window").c_str(), X_OK) == 0) << "the demo is not built";
    ASSERT_TRUE(access((runDir + "/" + c.file).c_str(), R_OK) == 0) << "the data files are not generated";
    Scratch scratch(c);
    if (c.expected == Outcome::runsOn) {
        // Failing start-ups end well within this; a demo still running after it has started.
        const zorptest::ProgramResult run = runDemo(scratch.folder(), std::chrono::milliseconds(1500));
        EXPECT_FALSE(run.ended) << "ended with status " << run.status << "; stderr: " << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        return;
    }
    const zorptest::ProgramResult run = runDemo(scratch.folder(), std::chrono::seconds(10));
    ASSERT_TRUE(run.ended) << "still running after 10 s: killed";
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    if (c.expected == Outcome::imageFailure) {
        EXPECT_EQ(run.err, "");
    } else {
        EXPECT_EQ(run.err, "zorpdemo: cannot read the sample " + c.file + ": " + c.reason + "\n");
    }
}

std::string caseName(const ::testing::TestParamInfo<Case> &info) {
    std::string name = info.param.file + "_" + damageName(info.param.damage);
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryDataFile, DamagedFile, ::testing::ValuesIn(cases()), caseName);

}  // namespace
