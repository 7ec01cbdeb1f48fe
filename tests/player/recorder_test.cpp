// The recorder end to end: zorpplay --record runs as its own process in a folder that
// holds the tests' data set, with no display and no sound device, and its files are
// read back through FFmpeg's decoders. The lossless file must hold exactly the frames
// the demo itself presents, and the sound values its audio output gives, when each
// frame is followed by one frame's pull of sound; bad options, unwritable targets,
// damaged data and stop signals must leave nothing half-written under the target.
#include <SDL.h>
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "audio/SDLSND.h"
#include "base/shared.h"
#include "demo/ZORPDEMO.h"
#include "image/IMG.h"
#include "platform/SDLDPY.h"
#include "player/PLAYER.h"
#include "tests/media/video_reader.h"
#include "tests/support/demo_data.h"
#include "tests/support/run_program.h"

namespace {

using mediatest::DecodedVideo;
using mediatest::DecodeVideo;
using zorptest::Picture;
using zorptest::ProgramOptions;
using zorptest::ProgramResult;

// Path of the built zorpplay. Every run below, through runPlayer or zorptest::Program, puts it
// first in the command.
const std::string player = std::string(ZORP_RUN_DIR) + "/zorpplay";
// Time allowed for each run handed to RunProgram. The tests then check run.ended before they look
// at the status.
constexpr auto generousWait = std::chrono::seconds(600);
// Every recording holds the frames asked for plus these fade frames, so --frames 2300 decodes as
// 2364 frames and --frames 40 as 104.
constexpr int fadeFrames = 64;

// The tests' data set, written once per process into a folder of its own.
const std::string &dataFolder() {
    // Function-local statics: on the first call the data set is written into this folder. The
    // folder lasts until the process ends, so every player run and the in-process demo read the
    // same files.
    static zorptest::TempFolder folder;
    static const bool written = zorptest::WriteDemoData(zorptest::MakeDemoData(), folder.path());
    static const std::string none;
    // An empty path means the write failed. Tests that need the data assert it is not empty.
    return written ? folder.path() : none;
}

// No display, and drivers named that a recording must not use.
const std::vector<std::string> offline = {"DISPLAY", "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=alsa"};

// The default argument is evaluated at each call, so the first run without an explicit folder is
// what writes the data set. The failure cases pass a nonzero fileSizeLimit to make writes fail as
// on a full disk.
ProgramResult runPlayer(const std::vector<std::string> &arguments, const std::string &folder = dataFolder(),
                        long fileSizeLimit = 0) {
    // The program path comes first, then the arguments in order, as its argv.
    std::vector<std::string> command = {player};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return zorptest::RunProgram(command, ProgramOptions{folder, offline, fileSizeLimit}, generousWait);
}

// Lists a folder's names without "." and "..", in readdir's order. It returns an empty list when
// the folder cannot be opened, so a missing folder reads the same as an empty one.
std::vector<std::string> folderEntries(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *directory = opendir(folder.c_str())) {
        while (dirent *entry = readdir(directory))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        closedir(directory);
    }
    return names;
}

// A path exists when stat succeeds; stat follows symbolic links.
bool exists(const std::string &path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

// Counts newline characters, so an unterminated last line is not counted. The tests rely on this
// for the one-line messages and the four-line usage.
int lineCount(const std::string &text) {
    int lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// ---- The demo itself, in this process ----

struct DemoRecord {
    // One CRC per presented frame, in order, including the fade frames, so it lines up with the
    // decoded file's frameCrcs.
    std::vector<uint32_t> frameCrcs;
    // One frame's pull of sound per frame, as signed 16-bit values.
    std::vector<int16_t> sound;
};
// Globals, because observeFrame is installed as the plain function DemoPresent and gets no
// context. runDemoHere sets them before DemoRun.
DemoRecord demoRecord;
int demoShowFrames = 0;
int demoValuesPerFrame = 0;

// Takes the frame, then one frame's sound from the callback, as a device would ask:
// a buffer of silence, under the audio lock. Frame N brings the quit key.
void observeFrame(SDLDPY *, IMG *image) {
    // CRC over width times height pixel words, to compare with the CRCs mediatest computes from
    // the decoded file.
    demoRecord.frameCrcs.push_back(mediatest::WordsCrc(image->pixels, size_t(image->width) * image->height));
    // Two bytes per value: at 60 fps that is 735 values, or 1470 bytes.
    std::vector<uint8_t> bytes(size_t(2 * demoValuesPerFrame));
    SDLSNDPull(audio, bytes.data(), int(bytes.size()));
    // Low byte first. The loop's i + 1 bound leaves out any odd trailing byte.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) demoRecord.sound.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
    // Only the Nth frame triggers the quit key. The fade frames after it still come through this
    // function, because DemoPresent is restored only after DemoFadeOut.
    if (int(demoRecord.frameCrcs.size()) == demoShowFrames) DemoOnKey('q');
}

// Runs the demo on the data set for `frames` frames and the fade, at `fps`.
bool runDemoHere(int frames, int fps) {
    // Changes this whole test process's working folder, so the demo finds gfx/ and snd/ by
    // relative path.
    if (chdir(dataFolder().c_str()) != 0) return false;
    // Dummy drivers, so the in-process demo needs neither a display nor a sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) return false;
    // Resets the random state so the demo here starts as a fresh player process does; otherwise
    // the frame CRCs could not match.
    zorp::randReset();
    // Fails when the demo cannot start or leaves the global audio unset, which observeFrame needs.
    if (DemoStart() != 0 || !audio) return false;
    SDLSNDHoldDevice(audio);
    demoShowFrames = frames;
    // Integer division: 44100 / 60 = 735 values a frame.
    demoValuesPerFrame = 44100 / fps;
    // Installed only after every early return, so a failed start leaves DemoPresent untouched.
    DemoPresent = observeFrame;
    DemoRun();
    DemoFadeOut();
    // Restored after the fade so that the fade frames are observed too.
    DemoPresent = SDLDPYShowIMG;
    DemoRelease();
    SDL_Quit();
    return true;
}

// Every scale x scale block of the big picture is the small picture's pixel.
std::string blockDifference(const Picture &big, const Picture &small, int scale) {
    // Sizes must be exact multiples. At scale 2, 320x240 must become 640x480.
    if (big.width != small.width * scale || big.height != small.height * scale) return "sizes differ";
    // Scans in row-major order and reports the first pixel that differs. An empty string means
    // every pixel matched, so an ASSERT_EQ against "" prints where it failed.
    for (int y = 0; y < big.height; y++)
        for (int x = 0; x < big.width; x++)
            if (big.at(x, y) != small.at(x / scale, y / scale))
                return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is not its block's";
    return "";
}

TEST(Recorder, LosslessFileHoldsEveryFrameAndSoundValueOfTheDemo) {
    ASSERT_FALSE(dataFolder().empty());
    zorptest::TempFolder out;
    // Across all three parts (the third starts at frame 2250) and into the fade.
    constexpr int frames = 2300;
    // Scale 1 gives the demo's own 320x240 frames, so the CRCs compare directly with the
    // in-process demo.
    const ProgramResult run =
        runPlayer({"--record", out.file("show.mkv"), "--scale", "1", "--frames", std::to_string(frames)});
    ASSERT_TRUE(run.ended);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(lineCount(run.err), 1) << run.err;  // the summary; no bar where standard error is no terminal

    // The 40 matches the firstFrames count checked for the scaled file below.
    const DecodedVideo video = DecodeVideo(out.file("show.mkv"), 40);
    ASSERT_EQ(video.error, "");
    EXPECT_EQ(video.videoCodec, "ffv1");
    EXPECT_EQ(video.audioCodec, "flac");
    EXPECT_EQ(video.width, 320);
    EXPECT_EQ(video.height, 240);
    // Compares the rate as a fraction, numerator equal to 60 times denominator, so no rounding is
    // involved.
    EXPECT_EQ(video.rateNumerator * 1, 60 * video.rateDenominator);
    EXPECT_EQ(video.sampleRate, 44100);
    EXPECT_EQ(video.channels, 1);
    ASSERT_EQ(video.frames, frames + fadeFrames);
    // frameCrcs can be shorter than frames, as the message says, when frames come in another pixel
    // format.
    ASSERT_EQ(video.frameCrcs.size(), size_t(frames + fadeFrames)) << "frames of another pixel format";

    // Runs after the recording because runDemoHere changes this process's working folder.
    ASSERT_TRUE(runDemoHere(frames, 60));
    ASSERT_EQ(demoRecord.frameCrcs.size(), video.frameCrcs.size());
    size_t differing = 0, first = 0;
    for (size_t k = 0; k < video.frameCrcs.size(); k++)
        if (video.frameCrcs[k] != demoRecord.frameCrcs[k] && differing++ == 0) first = k;
    EXPECT_EQ(differing, 0u) << "first differing frame: " << first;
    // 735 values per frame at 60 fps: 2364 frames times 735 gives 1,737,540 values.
    ASSERT_EQ(video.sound.size(), size_t(frames + fadeFrames) * 735);
    EXPECT_TRUE(video.sound == demoRecord.sound) << "the sound track is not the callback's values";

    // Scaled, every pixel is a block of the same frame.
    const ProgramResult scaled = runPlayer({"--record", out.file("big.mkv"), "--scale", "2", "--frames", "40"});
    ASSERT_EQ(scaled.status, 0) << scaled.err;
    const DecodedVideo big = DecodeVideo(out.file("big.mkv"), 40);
    ASSERT_EQ(big.error, "");
    EXPECT_EQ(big.frames, 40 + fadeFrames);
    ASSERT_EQ(big.firstFrames.size(), 40u);
    for (size_t k = 0; k < big.firstFrames.size(); k++)
        ASSERT_EQ(blockDifference(big.firstFrames[k], video.firstFrames[k], 2), "") << "frame " << k;
}

// One compressed format: the file ending that selects it, the rate, and the codecs and sample rate
// expected back.
struct CompressedCase {
    const char *ending;
    int fps;
    const char *videoCodec, *audioCodec;
    int sampleRate;
};

// Lets GoogleTest print a case as, for example, ".mp4 at 60 fps" instead of raw bytes.
void PrintTo(const CompressedCase &c, std::ostream *out) { *out << c.ending << " at " << c.fps << " fps"; }

class CompressedFile : public ::testing::TestWithParam<CompressedCase> {};

TEST_P(CompressedFile, DecodesWithItsCodecsRateAndLength) {
    const CompressedCase &c = GetParam();
    zorptest::TempFolder out;
    const std::string file = out.file(std::string("clip") + c.ending);
    constexpr int frames = 60;
    const ProgramResult run =
        runPlayer({"--record", file, "--frames", std::to_string(frames), "--fps", std::to_string(c.fps)});
    ASSERT_EQ(run.status, 0) << run.err;
    const DecodedVideo video = DecodeVideo(file);
    ASSERT_EQ(video.error, "");
    EXPECT_EQ(video.videoCodec, c.videoCodec);
    EXPECT_EQ(video.audioCodec, c.audioCodec);
    EXPECT_EQ(video.pixelFormat, "yuv420p");
    EXPECT_EQ(video.width, 960);  // scale 3
    EXPECT_EQ(video.height, 720);
    EXPECT_EQ(video.rateNumerator, c.fps * video.rateDenominator)
        << video.rateNumerator << "/" << video.rateDenominator;
    EXPECT_EQ(video.frames, frames + fadeFrames);
    // For example 124 frames at 60 fps give about 2.067 seconds; at 30 fps, about 4.133.
    const double seconds = double(frames + fadeFrames) / c.fps;
    EXPECT_NEAR(video.duration, seconds, 0.1);
    EXPECT_EQ(video.sampleRate, c.sampleRate);
    EXPECT_EQ(video.channels, 1);
    // Lossy sound encoders work in frames of their own (1024 values for AAC) and may
    // trim or pad the end by up to a few of them.
    EXPECT_GE(video.soundValues, int64_t(seconds * c.sampleRate) - 1024);
    EXPECT_LE(video.soundValues, int64_t(seconds * c.sampleRate) + 4096);
    // Only the finished file may remain, with no temporary file beside it.
    EXPECT_EQ(folderEntries(out.path()).size(), 1u) << "only the file itself";
}

// ".mp4" and ".MP4" are separate cases, so a lower-case ending and an upper-case one are both
// accepted.
INSTANTIATE_TEST_SUITE_P(Recorder, CompressedFile,
                         ::testing::Values(CompressedCase{".mp4", 60, "h264", "aac", 44100},
                                           CompressedCase{".MP4", 50, "h264", "aac", 44100},
                                           CompressedCase{".webm", 30, "vp9", "opus", 48000}),
                         [](const ::testing::TestParamInfo<CompressedCase> &info) {
                             // Skipping the leading dot gives test names such as mp4_60, MP4_50
                             // and webm_30.
                             return std::string(info.param.ending + 1) + "_" + std::to_string(info.param.fps);
                         });

struct BadInput {
    std::vector<std::string> arguments;
    const char *problem;  // what the first line says
};

TEST(Recorder, BadInputIsRefusedWithOneLineAndTheUsage) {
    // Some expected problems are only the start of the line, because the check below is a prefix
    // match.
    const BadInput cases[] = {
        {{"--fps", "0"}, "--fps needs a whole number from 1 to 240, not '0'"},
        {{"--fps", "241"}, "--fps needs a whole number from 1 to 240"},
        {{"--scale", "9"}, "--scale needs a whole number from 1 to 8, not '9'"},
        {{"--scale", "x"}, "--scale needs a whole number from 1 to 8, not 'x'"},
        {{"--scale=0"}, "--scale needs a whole number from 1 to 8, not '0'"},
        {{"--scale", ""}, "--scale needs a whole number"},
        {{"--record", "clip.mkv", "--frames", "-1"}, "--frames needs a whole number from 1 to 1000000000, not '-1'"},
        {{"--record", "clip.mkv", "--frames", "99999999999"}, "--frames needs a whole number"},
        {{"--fps"}, "--fps needs a value"},
        {{"--record"}, "--record needs a value"},
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-x"}, "unknown option '-x'"},
        {{"play"}, "unexpected argument 'play'"},
        {{"--fullscreen=yes"}, "--fullscreen takes no value"},
        {{"--record", "clip.avi"}, "--record needs a file name ending in .mp4, .mkv or .webm, not 'clip.avi'"},
        {{"--record", ".mp4"}, "--record needs a file name ending in .mp4, .mkv or .webm"},
        {{"--record", "clip.mp4", "--fps", "48"}, "--fps 48 does not divide the sound's 44100 values a second"},
        {{"--frames", "100"}, "--frames goes only with --record"},
        {{"--record", "clip.mkv", "--fullscreen"}, "--fullscreen does not go with --record"},
        {{"--data"}, "--data needs a value"},
        {{"--data=", "--record", "clip.mkv"}, "--data needs a folder name"},
    };
    // An empty folder without the data set: the refusals must come from the arguments alone, and
    // nothing may be written there.
    zorptest::TempFolder folder;
    for (const BadInput &c : cases) {
        std::string shown;
        for (const std::string &argument : c.arguments) shown += " '" + argument + "'";
        SCOPED_TRACE("zorpplay" + shown);
        const ProgramResult run = runPlayer(c.arguments, folder.path());
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // rfind at position 0 returning 0 is a starts-with test.
        EXPECT_EQ(run.err.rfind(std::string("zorpplay: ") + c.problem, 0), 0u) << run.err;
        // Four newlines: the problem line plus the three usage lines.
        EXPECT_EQ(lineCount(run.err), 4) << "the problem and the three usage lines:\n" << run.err;
        EXPECT_NE(run.err.find("\nusage: zorpplay [--fps N] [--scale N] [--fullscreen] [--data DIR]\n"),
                  std::string::npos);
        EXPECT_TRUE(folderEntries(folder.path()).empty()) << "something was written";
    }
}

TEST(Recorder, HelpGoesToStandardOutput) {
    const ProgramResult run = runPlayer({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("usage: zorpplay [--fps N] [--scale N] [--fullscreen] [--data DIR]\n"
                            "       zorpplay --record FILE [--frames N] [--fps N] [--scale N] [--data DIR]\n"
                            "       zorpplay --help | --version\n",
                            0),
              0u);
    // These words may appear anywhere in the help text, after the three usage lines.
    for (const char *word :
         {"--fullscreen", "--record FILE", "--frames N", "--data DIR", "--version", ".mp4", ".mkv", "SIGINT", "130"})
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
}

TEST(Recorder, VersionGoesToStandardOutput) {
    // A folder without gfx/ or snd/ shows that --version does not look for the data.
    zorptest::TempFolder empty;  // no data needed
    const ProgramResult run = runPlayer({"--version"}, empty.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, std::string("zorpplay ") + PLAYERVersion + "\n");
    unsigned major, minor, patch;
    char more;
    // The conversion count is 3 only when the version is three numbers with nothing after them; a
    // trailing character makes it 4.
    EXPECT_EQ(std::sscanf(PLAYERVersion, "%u.%u.%u%c", &major, &minor, &patch, &more), 3) << PLAYERVersion;
    EXPECT_TRUE(folderEntries(empty.path()).empty());
}

// Started in a folder without the data, it reads the folder --data names, and a
// relative --record name is still taken from the folder it started in.
TEST(Recorder, ReadsTheDataFolderNamedAndWritesWhereItStarted) {
    zorptest::TempFolder here, out;
    ASSERT_FALSE(dataFolder().empty());
    // A reference recording made with the data in the working folder.
    const ProgramResult inData = runPlayer({"--record", out.file("in-data.mkv"), "--scale", "1", "--frames", "30"});
    ASSERT_EQ(inData.status, 0) << inData.err;
    const ProgramResult named =
        runPlayer({"--data", dataFolder(), "--record", "named.mkv", "--scale", "1", "--frames", "30"}, here.path());
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(folderEntries(here.path()), std::vector<std::string>{"named.mkv"});
    const DecodedVideo expected = DecodeVideo(out.file("in-data.mkv")), got = DecodeVideo(here.file("named.mkv"));
    ASSERT_EQ(got.error, "");
    EXPECT_EQ(got.frames, 30 + fadeFrames);
    EXPECT_TRUE(got.frameCrcs == expected.frameCrcs) << "other frames than with the data in the working folder";
    EXPECT_TRUE(got.sound == expected.sound);
}

struct NoData {
    std::vector<std::string> arguments;
    std::vector<std::string> named;  // in the one line; "@" stands for the working folder
};

TEST(Recorder, WithoutTheDataItSaysWhereItLookedAndWritesNothing) {
    zorptest::TempFolder here;
    char resolved[PATH_MAX];
    // realpath resolves symbolic links, so the path matches the working folder as the program
    // reports it. It falls back to the unresolved path when that fails.
    const std::string working = realpath(here.path().c_str(), resolved) ? resolved : here.path();
    // The build's zorpplay has no installation around it: ../share/zorpdemo from its folder.
    const std::string installed =
        std::string(ZORP_RUN_DIR).substr(0, std::string(ZORP_RUN_DIR).rfind('/')) + "/share/zorpdemo";
    const NoData cases[] = {
        {{"--record", "clip.mkv", "--frames", "10"},
         {"zorpplay: no gfx/ and snd/ in the working folder " + working + ", nor in " + installed + "; --data DIR"}},
        {{"--record", "clip.mkv", "--data", "missing"},
         {"zorpplay: no gfx/ and snd/ in missing, the folder --data names"}},
        {{"--data", here.path(), "--fps", "30"},
         {"zorpplay: no gfx/ and snd/ in " + here.path() + ", the folder --data names"}},
    };
    for (const NoData &c : cases) {
        SCOPED_TRACE(c.arguments.back());
        const ProgramResult run = runPlayer(c.arguments, here.path());
        ASSERT_TRUE(run.ended);
        // Status 1, not the 2 given for bad usage.
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        for (const std::string &part : c.named) EXPECT_NE(run.err.find(part), std::string::npos) << run.err;
        EXPECT_TRUE(folderEntries(here.path()).empty()) << "something was written";
    }
}

struct OutputFailure {
    const char *target;   // under the test's folder unless absolute
    const char *because;  // in the line
    long fileSizeLimit;
};

TEST(Recorder, AFileThatCannotBeWrittenLeavesNothingBehind) {
    const OutputFailure cases[] = {
        {"missing/clip.mp4", "No such file or directory", 0},
        {"/proc/zorp-clip.mkv", "cannot write /proc/zorp-clip.mkv", 0},
        {"/dev/null/clip.mkv", "Not a directory", 0},
        {"folder.mkv", "it is a folder", 0},
        {"full.mkv", "File too large", 300000},  // a write that fails as on a full disk
        {"full.mp4", "File too large", 200000},
    };
    for (const OutputFailure &c : cases) {
        SCOPED_TRACE(c.target);
        zorptest::TempFolder out;
        // Made in every case: "folder.mkv" needs a folder where the file should go, and it is also
        // the one entry expected afterwards.
        ASSERT_EQ(mkdir(out.file("folder.mkv").c_str(), 0755), 0);
        // Absolute targets are used as they stand; the others go under this case's folder.
        const std::string target = c.target[0] == '/' ? c.target : out.file(c.target);
        // 300 frames are enough output to run past the small file size limits, so a write fails
        // partway.
        const ProgramResult run = runPlayer({"--record", target, "--frames", "300"}, dataFolder(), c.fileSizeLimit);
        ASSERT_TRUE(run.ended);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_NE(run.err.find("zorpplay: cannot write " + target), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.because), std::string::npos) << run.err;
        // Whatever was written must be gone, leaving only the folder made above.
        EXPECT_EQ(folderEntries(out.path()), std::vector<std::string>{"folder.mkv"}) << "a file was left behind";
    }
}

class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsTheFileWhereItStoodAndExits130) {
    zorptest::TempFolder out;
    // A million frames, so the run cannot finish before the signal stops it.
    zorptest::Program program({player, "--record", out.file("long.mkv"), "--scale", "1", "--frames", "1000000"},
                              ProgramOptions{dataFolder(), offline, 0});
    // Once the file under its temporary name has grown, the recording is well under way.
    bool underWay = false;
    // A time limit on the wait, so the loop cannot spin forever if the recording never starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!underWay && std::chrono::steady_clock::now() < deadline) {
        for (const std::string &name : folderEntries(out.path())) {
            struct stat status;
            // A dot-named file larger than 200000 bytes counts as the recording under way. Names
            // from readdir are never empty, so name[0] is always readable.
            underWay |= name[0] == '.' && stat(out.file(name).c_str(), &status) == 0 && status.st_size > 200000;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(underWay) << "the recording never got going";
    kill(program.pid(), GetParam());
    const ProgramResult run = program.Wait(std::chrono::seconds(120));
    ASSERT_TRUE(run.ended);
    // 130 is the exit status for both SIGINT and SIGTERM.
    EXPECT_EQ(run.status, 130);
    EXPECT_NE(run.err.find("stopped by a signal"), std::string::npos) << run.err;
    // One entry, the final name, so the dot-named file became long.mkv and nothing else was left.
    EXPECT_EQ(folderEntries(out.path()), std::vector<std::string>{"long.mkv"});
    const DecodedVideo video = DecodeVideo(out.file("long.mkv"));
    EXPECT_EQ(video.error, "");
    EXPECT_GT(video.frames, 10);
    EXPECT_LT(video.frames, 1000000);
    // 735 sound values per frame at the default 60 fps.
    EXPECT_EQ(video.soundValues, video.frames * 735) << "sound for every frame taken, and no more";
}

INSTANTIATE_TEST_SUITE_P(Recorder, StopSignal, ::testing::Values(SIGINT, SIGTERM),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Test names SIGINT and SIGTERM rather than the signal numbers.
                             return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM");
                         });

// missing leaves the file out, garbage replaces it with plain text, and wideBall writes a 320x10
// colour picture in its place.
enum class Damage { missing, garbage, wideBall };

struct DataFailure {
    const char *file;
    Damage damage;
    const char *line;  // the start of the one line
};

TEST(Recorder, ADataFileThatCannotBeReadIsNamed) {
    const DataFailure cases[] = {
        {"gfx/ZORP.pbm", Damage::missing, "zorpplay: cannot read gfx/ZORP.pbm: No such file or directory"},
        {"gfx/font8.pbm", Damage::garbage, "zorpplay: cannot read the image gfx/font8.pbm"},
        {"gfx/3Dball-c.ppm", Damage::garbage, "zorpplay: cannot read the image gfx/3Dball-c.ppm"},
        {"gfx/3Dball-d.ppm", Damage::wideBall, "zorpplay: gfx/3Dball-d.ppm is 320x10 pixels"},
        {"snd/sample-7.wav", Damage::missing, "zorpplay: cannot read the sample snd/sample-7.wav"},
        {"snd/sample-24.wav", Damage::garbage, "zorpplay: cannot read the sample snd/sample-24.wav"},
    };
    for (const DataFailure &c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh data folder in each case, built from symbolic links to the shared data set.
        zorptest::TempFolder data;
        for (const char *sub : {"gfx", "snd"}) {
            ASSERT_EQ(mkdir(data.file(sub).c_str(), 0755), 0);
            for (const std::string &name : folderEntries(dataFolder() + "/" + sub)) {
                const std::string relative = std::string(sub) + "/" + name;
                // The damaged file gets no link. The writes below then create a real file rather
                // than writing through a link into the shared data set.
                if (relative == c.file) continue;
                ASSERT_EQ(symlink((dataFolder() + "/" + relative).c_str(), data.file(relative).c_str()), 0);
            }
        }
        if (c.damage == Damage::garbage) {
            ASSERT_TRUE(zorptest::WriteFile(data.file(c.file), "neither a picture nor a sound\n"));
        }
        if (c.damage == Damage::wideBall) {
            ASSERT_TRUE(
                zorptest::WritePnm(data.file(c.file), zorptest::MakeBall(320, 10, 1), zorptest::Pnm::rawColour));
        }
        const ProgramResult run = runPlayer({"--record", data.file("clip.mkv"), "--frames", "10"}, data.path());
        ASSERT_TRUE(run.ended);
        // Nonzero but not 2: a data failure must not look like a usage refusal.
        EXPECT_NE(run.status, 0);
        EXPECT_NE(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err.rfind(c.line, 0), 0u) << run.err;
        EXPECT_EQ(lineCount(run.err), 1) << run.err;
        EXPECT_FALSE(exists(data.file("clip.mkv")));
        // Only gfx and snd may remain, so no clip or temporary file was created.
        EXPECT_EQ(folderEntries(data.path()).size(), 2u) << "only gfx and snd";
    }
}

}  // namespace
