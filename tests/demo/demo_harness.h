// What the demo's test programs share: the demo started once per process on the
// tests' own data set, an observer in place of the display's show, key presses as
// SDL events, a copy of the random generator's recipe, a small model of the drawing
// operations that expected frames are built with, and the wave part's properties.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/SDLSND.h"
#include "audio/SMP.h"
#include "base/ARR.h"
#include "base/shared.h"
#include "demo/ZORPDEMO.h"
#include "image/IMG.h"
#include "platform/SDLDPY.h"
#include "platform/SDLKBD.h"
#include "tests/demo/push_key.h"
#include "tests/support/demo_data.h"
#include "text/CURSOR.h"
#include "text/FONT.h"
#include "text/SCROLL.h"

namespace demotest {

using zorptest::DemoData;
using zorptest::Picture;
using Screen = std::vector<uint32_t>;  // screenWidth x screenHeight words

// The generator's recipe: state x 214013 + 2531011 from 1, result bits 16 to 30.
struct ReferenceRandom {
    uint32_t state = 1;
    int next() {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 0x7FFF);
    }
};

// The state right after DemoStart, before any test has run a part.
struct StartRecord {
    int status = -100;
    BALL balls[ballCount] = {};
    SMP *slots[slotCount] = {};
    std::vector<int32_t> mix;
    int nextDraw = -1;  // the first random number drawn after start-up
};

inline DemoData testData;
inline StartRecord startRecord;

// SDL's dummy video and audio drivers unless the environment names others.
inline void UseDummyDrivers() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

// Starts the demo once per process: writes the data set into a fresh folder, makes it
// the working folder, initialises SDL as main does and runs DemoStart with the
// generator at its start.
inline void StartDemo(const zorptest::DemoDataSizes &sizes = {}) {
    static bool started = false;
    if (started) return;
    started = true;
    static zorptest::TempFolder folder;
    testData = zorptest::MakeDemoData(sizes);
    if (folder.path().empty() || !zorptest::WriteDemoData(testData, folder.path())) return;
    folder.Enter();
    UseDummyDrivers();
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) return;
    std::atexit(SDL_Quit);
    zorp::randReset();
    StartRecord &record = startRecord;
    record.status = DemoStart();
    if (record.status != 0) return;
    for (int i = 0; i < ballCount; i++) record.balls[i] = balls[i];
    for (int i = 0; i < slotCount; i++) record.slots[i] = slots[i];
    if (mix) record.mix.assign(mix->data, mix->data + mix->size);
    record.nextDraw = zorp::rand();
}

// Every test of a demo program starts from a running demo with no request pending,
// the balls on, the scroller at its default speed and the display's show in place.
class DemoTest : public ::testing::Test {
  protected:
    static zorptest::DemoDataSizes Sizes() { return {}; }
    void SetUp() override { Prepare(Sizes()); }
    void Prepare(const zorptest::DemoDataSizes &sizes) {
        StartDemo(sizes);
        ASSERT_EQ(startRecord.status, 0) << "DemoStart on the test data set";
        request = DemoRequest::playOn;
        ballsOn = 1;
        scroller->speed = 1;
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        if (keyboard) keyboard->key[0] = 0;
    }
    void TearDown() override { DemoPresent = SDLDPYShowIMG; }
};

// ---- Observing frames ----

using FrameCheck = std::function<void(int frame, IMG *image)>;

inline FrameCheck frameObserver;
inline int presentedFrames;

inline void ObserveFrame(SDLDPY *, IMG *image) {
    const int frame = presentedFrames++;
    if (frameObserver) frameObserver(frame, image);
}

// Runs a part (or the fade, or the cycle) with every shown frame handed to the check;
// returns the number of frames shown.
inline int RunObserved(const std::function<void()> &run, FrameCheck check) {
    presentedFrames = 0;
    frameObserver = std::move(check);
    DemoPresent = ObserveFrame;
    run();
    DemoPresent = SDLDPYShowIMG;
    frameObserver = nullptr;
    return presentedFrames;
}

// The first fault seen over many frames, and how many there were.
struct FrameFaults {
    int count = 0;
    std::string first;
    void Note(int frame, const std::string &what) {
        if (count++ == 0) first = "frame " + std::to_string(frame) + ": " + what;
    }
};

inline std::string Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", value);
    return text;
}

// ---- Keys: PushKey (tests/demo/push_key.h) ----

// ---- Audio ----

inline int QueuedEntries() {
    if (!audio) return 0;
    SDL_LockAudio();
    const int entries = audio->queue ? int(audio->queue->size) : 0;
    SDL_UnlockAudio();
    return entries;
}

// While muted the output consumes nothing, so the queue and the play position stand.
inline void MuteAudio(bool muted) {
    if (!audio) return;
    SDL_LockAudio();
    audio->mute = muted ? 1 : 0;
    SDL_UnlockAudio();
}

inline int PlayPosition() {
    if (!audio) return 0;
    SDL_LockAudio();
    const int position = audio->pos;
    SDL_UnlockAudio();
    return position;
}

// ---- A model of the drawing, for expected frames ----

inline Screen Copy(const IMG *image) {
    return Screen(image->pixels, image->pixels + size_t(image->width) * image->height);
}

// Hands every screen word under a word of the source at (x, y) that is not 0 to
// combine(target, word), clipped at the screen's edges.
template <typename Combine>
void ModelDraw(Screen &screen, const IMG *source, int x, int y, Combine combine) {
    for (int row = 0; row < source->height; row++) {
        const int screenY = y + row;
        if (screenY < 0 || screenY >= screenHeight) continue;
        for (int column = 0; column < source->width; column++) {
            const int screenX = x + column;
            const uint32_t word = source->pixels[size_t(row) * source->width + column];
            if (screenX < 0 || screenX >= screenWidth || word == 0) continue;
            combine(screen[size_t(screenY) * screenWidth + screenX], word);
        }
    }
}

// The whole source at (x, y), leaving out words of 0.
inline void ModelBlit(Screen &screen, const IMG *source, int x, int y) {
    ModelDraw(screen, source, x, y, [](uint32_t &target, uint32_t word) { target = word; });
}

// Half and half over the screen where the source is not 0.
inline void ModelBlend(Screen &screen, const IMG *source, int x, int y) {
    ModelDraw(screen, source, x, y,
              [](uint32_t &target, uint32_t word) { target = ((word >> 1) & 0x7F7F7F) + ((target >> 1) & 0x7F7F7F); });
}

// Every channel minus k, stopping at 0.
inline void ModelDarken(Screen &screen, int k) {
    for (uint32_t &word : screen) {
        uint32_t result = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int channel = int((word >> shift) & 0xFF) - k;
            result |= uint32_t(channel > 0 ? channel : 0) << shift;
        }
        word = result;
    }
}

// "" when the image shows exactly the expected words, else where it first differs.
inline std::string Difference(const IMG *image, const Screen &expected) {
    if (image->width != screenWidth || image->height != screenHeight) return "the image is not the screen's size";
    for (size_t i = 0; i < expected.size(); i++) {
        if (image->pixels[i] == expected[i]) continue;
        return "pixel (" + std::to_string(i % screenWidth) + ", " + std::to_string(i / screenWidth) + ") is " +
               Hex(image->pixels[i]) + ", expected " + Hex(expected[i]);
    }
    return "";
}

inline bool SamePicture(const IMG *image, const Picture &picture) {
    if (!image || image->width != picture.width || image->height != picture.height) return false;
    return std::equal(picture.pixels.begin(), picture.pixels.end(), image->pixels);
}

// The value of bank sample `sample` at `index`, from the data set: silence past its end.
inline int32_t SampleValue(int sample, int index) {
    const std::vector<int16_t> &values = testData.samples[size_t(sample)];
    return index >= 0 && index < int(values.size()) ? values[size_t(index)] : 0;
}

// The bank index that a slot refers to, or -1 for an empty slot.
inline int SlotSample(const SMP *slot) {
    for (int sample = 0; sample < bankCount; sample++)
        if (slot && bank[sample] == slot) return sample;
    return -1;
}

// One try of the sample mix, replayed on a model mix: (old + the slots) >> mixShift.
inline void ModelSoundTry(ReferenceRandom &random, int (&slotSample)[slotCount], std::vector<int32_t> &model) {
    if (random.next() % mixTriggerOdds != 0) return;
    const int sample = random.next() % bankCount;
    slotSample[random.next() % slotCount] = sample;
    for (int i = 0; i < mixLength; i++) {
        int32_t sum = model[size_t(i)];
        for (int slot : slotSample)
            if (slot >= 0) sum += SampleValue(slot, i);
        model[size_t(i)] = sum >> mixShift;
    }
}

// ---- The wave part, frame by frame ----

// What every frame of the ball wave shows, wherever the waves put the balls: each
// pixel is the bar colour of its row (the strip's colour where the strip is lit along
// the top) or a pixel of one of the scaled balls; where the cylinder logo is lit, one
// of those blended half and half with it. From frame to frame the bars climb one row,
// the phases step on and the strip shows the text moved left by the scroller's speed.
class WaveFrameCheck {
  public:
    WaveFrameCheck()
        : position_(colourBars.position),
          cursorPos_(scroller->cursor->pos),
          offset_(scroller->offset),
          xPhase_(waveXPhase),
          yPhase_(waveYPhase),
          sizePhase_(waveSizePhase) {
        for (int size = 1; size < scaledBallCount; size++) {
            const IMG *ball = scaledBalls[size];
            for (int i = 0; i < ball->width * ball->height; i++)
                if (ball->pixels[i]) ballColours_.push_back(ball->pixels[i]);
        }
        std::sort(ballColours_.begin(), ballColours_.end());
        ballColours_.erase(std::unique(ballColours_.begin(), ballColours_.end()), ballColours_.end());
        for (uint32_t colour : ballColours_) ballHalves_.push_back(half(colour));
        std::sort(ballHalves_.begin(), ballHalves_.end());
    }

    FrameFaults faults;
    int framesWithBalls = 0;      // frames that showed at least one ball pixel
    std::vector<int> ballPixels;  // per frame, the pixels that show a ball

    void operator()(int frame, IMG *image) {
        if (colourBars.position != (position_ + 1) % colourCount)
            faults.Note(frame, "bar position " + std::to_string(colourBars.position) + " after " +
                                   std::to_string(position_) + ": not one row further");
        const int stepX = (xPhase_ + 8) % 1024, stepY = (yPhase_ + 7) % 1024, stepSize = (sizePhase_ + 7) % 1024;
        if (waveXPhase != stepX || waveYPhase != stepY || waveSizePhase != stepSize)
            faults.Note(frame, "wave phases did not advance by 8, 7, 7");
        checkScrollerStep(frame);
        checkStripMoved(frame);
        checkPixels(frame, image);

        position_ = colourBars.position;
        cursorPos_ = scroller->cursor->pos;
        offset_ = scroller->offset;
        xPhase_ = waveXPhase;
        yPhase_ = waveYPhase;
        sizePhase_ = waveSizePhase;
        speed_ = scroller->speed;
        previousStrip_.assign(strip->pixels, strip->pixels + size_t(strip->width) * strip->height);
    }

  private:
    int position_, cursorPos_, offset_, xPhase_, yPhase_, sizePhase_;
    int speed_ = 0;
    std::vector<uint32_t> previousStrip_;  // empty before the first frame
    std::vector<uint32_t> ballColours_, ballHalves_;

    static uint32_t half(uint32_t colour) { return (colour >> 1) & 0x7F7F7F; }
    bool isBall(uint32_t colour) const { return std::binary_search(ballColours_.begin(), ballColours_.end(), colour); }
    bool isBallHalf(uint32_t colour) const {
        return std::binary_search(ballHalves_.begin(), ballHalves_.end(), colour);
    }

    void checkScrollerStep(int frame) {
        const long span = long(std::strlen(scrollText)) * 8;
        const long before = long(cursorPos_) * 8 + offset_;
        const long after = long(scroller->cursor->pos) * 8 + scroller->offset;
        if (after != (before + scroller->speed) % span)
            faults.Note(frame, "the scroller moved from " + std::to_string(before) + " to " + std::to_string(after) +
                                   " at speed " + std::to_string(scroller->speed));
    }

    // The strip is drawn before the scroller steps: this frame's strip is the last
    // one moved left by the speed of the last step.
    void checkStripMoved(int frame) {
        if (previousStrip_.empty() || speed_ < 0) return;
        for (int y = 0; y < strip->height; y++)
            for (int x = 0; x + speed_ < strip->width; x++) {
                if (strip->pixels[y * strip->width + x] == previousStrip_[size_t(y * strip->width + x + speed_)])
                    continue;
                faults.Note(frame, "strip pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                                       ") is not the last frame's pixel " + std::to_string(speed_) + " to its right");
                return;
            }
    }

    void checkPixels(int frame, const IMG *image) {
        if (image->width != screenWidth || image->height != screenHeight) {
            faults.Note(frame, "the image is not the screen's size");
            return;
        }
        const int logoX = (screenWidth - cylinderLogo->width) / 2, logoY = screenHeight - cylinderLogo->height;
        int shown = 0;
        bool noted = false;
        for (int y = 0; y < screenHeight; y++) {
            const uint32_t bar = colourBars.colours[(position_ + y) % colourCount];
            for (int x = 0; x < screenWidth; x++) {
                const uint32_t pixel = image->pixels[y * screenWidth + x];
                const uint32_t lit = y < strip->height ? strip->pixels[y * strip->width + x] : 0;
                const uint32_t ground = lit ? lit : bar;
                const int lx = x - logoX, ly = y - logoY;
                const bool underLogo = lx >= 0 && ly >= 0 && lx < cylinderLogo->width && ly < cylinderLogo->height;
                const uint32_t logoPixel = underLogo ? cylinderLogo->pixels[ly * cylinderLogo->width + lx] : 0;
                bool ball;
                if (logoPixel == 0) {
                    if (pixel == ground) continue;
                    ball = isBall(pixel);
                } else {
                    if (pixel == half(logoPixel) + half(ground)) continue;
                    ball = isBallHalf(pixel - half(logoPixel));
                }
                shown += ball;
                if (!ball && !noted) {
                    noted = true;
                    faults.Note(frame, "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(pixel) +
                                           ": neither its bar, the strip nor a ball" +
                                           (logoPixel ? " under the logo" : ""));
                }
            }
        }
        ballPixels.push_back(shown);
        framesWithBalls += shown > 0;
    }
};

// ---- The ball text, one strip pixel at a time ----

// Stands solid squares in for the scaled balls while it lives: slot s becomes a
// 2s x 2s square of the colour s, so that a drawn ball tells its size and place.
class MarkerBalls {
  public:
    MarkerBalls() {
        for (int size = 1; size < scaledBallCount; size++) {
            kept_[size] = scaledBalls[size];
            IMG *marker = IMGNew();
            IMGResize(marker, 2 * size, 2 * size);
            std::fill_n(marker->pixels, 4 * size * size, uint32_t(size));
            scaledBalls[size] = marker;
        }
    }
    ~MarkerBalls() {
        for (int size = 1; size < scaledBallCount; size++) {
            IMGFree(&scaledBalls[size]);
            scaledBalls[size] = kept_[size];
        }
    }
    MarkerBalls(const MarkerBalls &) = delete;
    MarkerBalls &operator=(const MarkerBalls &) = delete;

  private:
    IMG *kept_[scaledBallCount] = {};
};

// The one marker ball on an otherwise black screen image: its size, and its top-left
// corner worked out from the edges that are not clipped.
struct MarkerBall {
    bool shown = false;
    std::string fault;  // set when the screen shows anything but one whole or clipped square
    int size = 0, x = 0, y = 0;
};

inline MarkerBall FindMarkerBall(const IMG *screen) {
    MarkerBall found;
    int left = screenWidth, right = -1, top = screenHeight, bottom = -1, pixels = 0;
    for (int y = 0; y < screenHeight; y++)
        for (int x = 0; x < screenWidth; x++) {
            const uint32_t pixel = screen->pixels[y * screenWidth + x];
            if (!pixel) continue;
            if (found.size && pixel != uint32_t(found.size)) found.fault = "two sizes of ball";
            found.size = int(pixel);
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
            pixels++;
        }
    if (!pixels) return found;
    found.shown = true;
    const int side = 2 * found.size;
    found.x = left > 0 ? left : right + 1 - side;
    found.y = top > 0 ? top : bottom + 1 - side;
    if (pixels != (right - left + 1) * (bottom - top + 1)) found.fault = "not one square";
    if (right - left + 1 > side || bottom - top + 1 > side) found.fault = "larger than its size";
    return found;
}

// Runs the wave part for one frame, so that its layout fits the data set.
inline void LayOutWave() {
    RunObserved(DemoPartWave, [](int, IMG *) { request = DemoRequest::nextPart; });
    request = DemoRequest::playOn;
}

// Where the ball of one lit strip pixel went over a sweep of every phase: each wave's
// phase runs through all 1024 values, each at its own pace.
struct WaveSweep {
    int framesShown = 0;
    std::string fault;
    int minDx = 1000, maxDx = -1000, minDy = 1000, maxDy = -1000;  // from the pixel's grid place
    int minSize = scaledBallCount, maxSize = 0;
    std::vector<int> dx, dy, size;  // at each step of the sweep (size 0 where nothing was shown)
};

// The grid place of strip pixel (column, row): rows step by what is left of the screen
// under the cylinder logo and the strip, shared out over eight rows, from 16 down.
inline WaveSweep SweepOnePixel(int column, int row) {
    const int colStep = screenWidth * 3 / 80;
    const int rowStep = (screenHeight - cylinderLogo->height - strip->height) / 8;
    const int kept[] = {waveXPhase, waveYPhase, waveSizePhase};
    WaveSweep sweep;
    MarkerBalls markers;
    for (int phase = 0; phase < 1024; phase++) {
        waveXPhase = phase;
        waveYPhase = phase * 3 % 1024;
        waveSizePhase = phase * 5 % 1024;
        IMGClear(strip);
        IMGSetPixel(strip, column, row, 0xFFFFFF);
        IMGClear(screenImage);
        WaveDrawBalls();
        const MarkerBall ball = FindMarkerBall(screenImage);
        if (!ball.fault.empty() && sweep.fault.empty())
            sweep.fault = "phase " + std::to_string(phase) + ": " + ball.fault;
        sweep.dx.push_back(ball.x - column * colStep);
        sweep.dy.push_back(ball.y - (16 + row * rowStep));
        sweep.size.push_back(ball.size);
        if (!ball.shown) continue;
        sweep.framesShown++;
        sweep.minDx = std::min(sweep.minDx, ball.x - column * colStep);
        sweep.maxDx = std::max(sweep.maxDx, ball.x - column * colStep);
        sweep.minDy = std::min(sweep.minDy, ball.y - (16 + row * rowStep));
        sweep.maxDy = std::max(sweep.maxDy, ball.y - (16 + row * rowStep));
        sweep.minSize = std::min(sweep.minSize, ball.size);
        sweep.maxSize = std::max(sweep.maxSize, ball.size);
    }
    waveXPhase = kept[0];
    waveYPhase = kept[1];
    waveSizePhase = kept[2];
    return sweep;
}

// ---- The scope part, frame by frame ----

// Replays the logo and oscilloscope part, with the demo's figures, from a copy of the
// generator's recipe: the caller puts the demo's generator back to its start together
// with this one. The output must be muted, so that the play position stands while the
// part runs.
class ScopeFrameCheck {
  public:
    ScopeFrameCheck() : previous_(Copy(screenImage)), position_(PlayPosition()) {
        for (int slot = 0; slot < slotCount; slot++) slotSample_[slot] = SlotSample(slots[slot]);
        mix_.assign(mix->data, mix->data + mix->size);
    }

    FrameFaults faults;
    int minX = screenWidth, maxX = -screenWidth, minY = screenHeight, maxY = -screenHeight;  // where the logo went
    int tries = 0;  // sample tries that rebuilt the mix

    void operator()(int frame, IMG *image) {
        const std::vector<int32_t> before = mix_;
        ModelSoundTry(random_, slotSample_, mix_);
        tries += before != mix_;
        if (!std::equal(mix_.begin(), mix_.end(), mix->data)) faults.Note(frame, "the mix is not the slots' mix");
        const int y = random_.next() % scopeJitter + scopeLogoTop;
        const int x = (screenWidth - logo->width) / 2 + random_.next() % scopeJitter - scopeJitter / 2;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);

        Screen expected = previous_;
        ModelBlend(expected, logo, x, y);
        ModelDarken(expected, scopeTrailStep);
        const std::string difference = Difference(image, expected);
        if (!difference.empty())
            faults.Note(frame, "logo at (" + std::to_string(x) + ", " + std::to_string(y) + "): " + difference);

        // The line is drawn after the show: the next frame starts from it.
        previous_ = Copy(image);
        const uint32_t colour = (uint32_t(random_.next()) & scopeColourMask) | scopeBrightBits;
        for (int column = 0; column < screenWidth; column++) {
            const int row = screenHeight / 2 + (mix_[size_t((column + position_) % mixLength)] >> scopeShift);
            if (row >= 0 && row < screenHeight) previous_[size_t(row) * screenWidth + column] = colour;
        }
    }

  private:
    ReferenceRandom random_;
    Screen previous_;
    int position_;
    int slotSample_[slotCount];
    std::vector<int32_t> mix_;
};

// The whole scope part with the generator at its start and the output muted, every
// frame checked against the replay.
struct ScopeRun {
    int frames = 0;
    ScopeFrameCheck check;
};

inline ScopeRun RunScopeFromTheStart() {
    MuteAudio(true);
    zorp::randReset();
    ScopeRun run;
    run.frames = RunObserved(DemoPartScope, std::ref(run.check));
    MuteAudio(false);
    return run;
}

}  // namespace demotest
