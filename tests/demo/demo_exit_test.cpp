// Start-ups and shutdowns that end the process, each run in a child of its own: a
// missing or damaged picture ends with status -1 and prints nothing, a missing or
// damaged sample ends with -1 after one line naming it, a ball as large as the screen
// is refused, no display stops the start, no audio device lets the demo run silent,
// and the shutdown fades to black and releases what it owns.
#include <unistd.h>

#include <memory>

#include "tests/demo/demo_harness.h"

using namespace demotest;

namespace {

// Writes the data set, lets the case damage it, makes its folder the working folder
// and initialises SDL as main does. Standard output goes to standard error, so that
// the death test sees anything printed on either.
void prepareChild(const std::function<void(const std::string &folder, DemoData &data)> &damage) {
    static std::unique_ptr<zorptest::TempFolder> folder;
    folder = std::make_unique<zorptest::TempFolder>();
    DemoData data = zorptest::MakeDemoData();
    zorptest::WriteDemoData(data, folder->path());
    damage(folder->path(), data);
    folder->Enter();
    std::fflush(stdout);  // what the test runner wrote so far stays on standard output
    dup2(2, 1);
    UseDummyDrivers();
    SDL_Init(SDL_INIT_NOPARACHUTE);
    std::atexit(SDL_Quit);
}

// What main does with a start-up that fails: release, then return the status.
[[noreturn]] void startAndExit(const std::function<void(const std::string &folder, DemoData &data)> &damage) {
    prepareChild(damage);
    const int status = DemoStart();
    DemoRelease();
    std::fflush(stdout);
    std::exit(status);
}

std::function<void(const std::string &, DemoData &)> removeFile(const std::string &name) {
    return [name](const std::string &folder, DemoData &) { std::remove((folder + "/" + name).c_str()); };
}

std::function<void(const std::string &, DemoData &)> replaceFile(const std::string &name, const std::string &bytes) {
    return [name, bytes](const std::string &folder, DemoData &) { zorptest::WriteFile(folder + "/" + name, bytes); };
}

std::function<void(const std::string &, DemoData &)> replaceBall(int index, int width, int height) {
    return [=](const std::string &folder, DemoData &) {
        zorptest::WritePnm(folder + "/" + zorptest::BallFileName(index), zorptest::MakeBall(width, height, index),
                           zorptest::Pnm::rawColour);
    };
}

::testing::Matcher<const std::string &> nothingPrinted() {
    return ::testing::Matcher<const std::string &>(std::string());
}

class StartUpExit : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(StartUpExit, AMissingOrDamagedPictureEndsWithStatusMinusOneAndNoMessage) {
    const std::string wav = zorptest::WavBytes({1, 2, 3});
    const struct {
        const char *what;
        std::function<void(const std::string &, DemoData &)> damage;
    } cases[] = {
        {"no glyph sheet", removeFile("gfx/font8.pbm")},
        {"no logo", removeFile("gfx/ZORP.pbm")},
        {"no cylinder logo", removeFile("gfx/ZORPCYLI.ppm")},
        {"no first ball", removeFile("gfx/3Dball-a.ppm")},
        {"no last ball", removeFile("gfx/3Dball-p.ppm")},
        {"an empty cylinder logo", replaceFile("gfx/ZORPCYLI.ppm", "")},
        {"a logo of an unknown type", replaceFile("gfx/ZORP.pbm", "P7\n4 4\n255\n0123456789abcdef")},
        {"a ball of width 0", replaceFile("gfx/3Dball-h.ppm", "P6\n0 5\n255\n")},
        {"a glyph sheet that is a sample", replaceFile("gfx/font8.pbm", wav)},
    };
    for (const auto &c : cases)
        EXPECT_EXIT(startAndExit(c.damage), ::testing::ExitedWithCode(255), nothingPrinted()) << c.what;
}

TEST_F(StartUpExit, ABallAsWideOrAsTallAsTheScreenIsRefused) {
    const struct { int index, width, height; } cases[] = {{0, 320, 10}, {7, 10, 240}, {15, 400, 300}, {3, 320, 239}};
    for (const auto &c : cases)
        EXPECT_EXIT(startAndExit(replaceBall(c.index, c.width, c.height)), ::testing::ExitedWithCode(255),
                    nothingPrinted())
            << "ball " << c.index << " of " << c.width << " x " << c.height;
}

TEST_F(StartUpExit, TheLargestBallThatFitsStartsInTheTopLeftCorner) {
    EXPECT_EXIT(
        {
            prepareChild(replaceBall(2, 319, 239));
            const bool started = DemoStart() == 0;
            const bool placed = balls[2].w == 319 && balls[2].h == 239 && balls[2].x == 0 && balls[2].y == 0;
            std::fprintf(stderr, "started %d placed %d\n", started, placed);
            std::exit(started && placed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "started 1 placed 1");
}

TEST_F(StartUpExit, AMissingOrDamagedSampleEndsWithOneLineNamingItAndStatusMinusOne) {
    std::string notRiff = zorptest::WavBytes(std::vector<int16_t>(10, 0));
    notRiff[3] = 'X';
    std::string compressed = zorptest::WavBytes(std::vector<int16_t>(10, 0));
    compressed[20] = 3;  // a format other than PCM
    const std::string cut = zorptest::WavBytes(std::vector<int16_t>(10, 0)).substr(0, 30);
    const struct {
        const char *what;
        std::function<void(const std::string &, DemoData &)> damage;
        const char *named;
    } cases[] = {
        {"no first sample", removeFile("snd/sample-0.wav"), "snd/sample-0\\.wav"},
        {"no last sample", removeFile("snd/sample-24.wav"), "snd/sample-24\\.wav"},
        {"no sample 13", removeFile("snd/sample-13.wav"), "snd/sample-13\\.wav"},
        {"not RIFF", replaceFile("snd/sample-5.wav", notRiff), "snd/sample-5\\.wav"},
        {"not PCM", replaceFile("snd/sample-9.wav", compressed), "snd/sample-9\\.wav"},
        {"a header cut short", replaceFile("snd/sample-17.wav", cut), "snd/sample-17\\.wav"},
        {"an empty file", replaceFile("snd/sample-11.wav", ""), "snd/sample-11\\.wav"},
        {"two missing: the first one read is named",
         [](const std::string &folder, DemoData &data) {
             removeFile("snd/sample-3.wav")(folder, data);
             removeFile("snd/sample-20.wav")(folder, data);
         },
         "snd/sample-20\\.wav"},
    };
    for (const auto &c : cases) {
        const std::string oneLine = std::string("^[^\n]*") + c.named + "[^\n]*\n$";
        EXPECT_EXIT(startAndExit(c.damage), ::testing::ExitedWithCode(255), oneLine) << c.what;
    }
}

TEST_F(StartUpExit, WithoutADisplayTheStartStopsWithAMessage) {
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            startAndExit([](const std::string &, DemoData &) {});
        },
        ::testing::ExitedWithCode(2), "^[^\n]*display[^\n]*\n$");
}

// Runs a few frames of each part and the shutdown; exits 0 when all went through.
void runWithoutSound() {
    prepareChild([](const std::string &, DemoData &) {});
    if (DemoStart() != 0 || audio != nullptr) std::exit(3);
    DemoPresent = [](SDLDPY *, IMG *) {
        if (++presentedFrames % 40 == 0) request = DemoRequest::nextPart;
    };
    DemoPartBalls();
    request = DemoRequest::playOn;
    DemoPartWave();
    request = DemoRequest::playOn;
    DemoPartScope();
    for (int tick = 0; tick < 2000; tick++) SoundTick();
    ScopeDraw(mix);
    DemoStop();
    std::exit(presentedFrames == 3 * 40 + 64 ? 0 : 4);
}

TEST_F(StartUpExit, WithoutAnAudioDeviceTheDemoRunsSilent) {
    EXPECT_EXIT(
        {
            setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
            runWithoutSound();
        },
        ::testing::ExitedWithCode(0), "audio");
}

void stopAndReport() {
    prepareChild([](const std::string &, DemoData &) {});
    if (DemoStart() != 0) std::exit(3);
    std::fill(screenImage->pixels, screenImage->pixels + screenWidth * screenHeight, 0xFFFFFFu);
    static bool black = false;
    DemoPresent = [](SDLDPY *, IMG *image) {
        presentedFrames++;
        black =
            std::all_of(image->pixels, image->pixels + screenWidth * screenHeight, [](uint32_t w) { return w == 0; });
    };
    DemoStop();
    std::fprintf(stderr, "frames %d black %d\n", presentedFrames, black);
    bool released = !font && !screenImage && !scroller && !keyboard && !display && !audio;
    for (const BALL &ball : balls) released &= ball.image == nullptr;
    std::fprintf(stderr, "released %d\n", released);
    std::exit(0);
}

TEST_F(StartUpExit, TheShutdownFadesToBlackInSixtyFourFramesAndReleasesWhatItOwns) {
    EXPECT_EXIT(stopAndReport(), ::testing::ExitedWithCode(0), "frames 64 black 1\nreleased 1\n");
}

}  // namespace
