// The logo and oscilloscope, frame by frame against a replay of its random numbers:
// the logo blended within its jitter box, the fade by 8, the line of the mix drawn
// after the show; and the fade to black at shutdown.
#include "tests/demo/demo_harness.h"
#include "tests/support/owned.h"

using namespace demotest;

namespace {

class Scope : public DemoTest {};

TEST_F(Scope, TwoHundredFiftyOneFramesOfAJitteringLogoAndTheMixOverAFadingScreen) {
    // Start from a white screen and a loud mix: values outside -1920..1919 fall off
    // the screen and leave gaps in the line.
    std::fill(screenImage->pixels, screenImage->pixels + screenWidth * screenHeight, 0xFFFFFFu);
    // Each value is (i * 37) % 4400 - 2200, so values run from -2200 to 2199; the first, -2200, is
    // already below -1920 and leaves a gap at that column.
    for (int i = 0; i < mixLength; i++) mix->data[i] = (i * 37) % 4400 - 2200;
    // The run replays the show from its first frame, and check gathers the faults and the box that
    // the logo's blended pixels covered.
    const ScopeRun run = RunScopeFromTheStart();
    const ScopeFrameCheck &check = run.check;
    EXPECT_EQ(run.frames, 251);
    EXPECT_EQ(check.faults.count, 0) << check.faults.first;
    // The logo's x when centred; the jitter may move it from 16 left of this to 15 right of it,
    // and its top from row 16 to row 47.
    const int centre = (screenWidth - logo->width) / 2;
    EXPECT_GE(check.minX, centre - 16);
    EXPECT_LE(check.maxX, centre + 15);
    EXPECT_GE(check.minY, 16);
    EXPECT_LE(check.maxY, 47);
    // The show ends by itself after its frames, so it never asks for the next part or a quit.
    EXPECT_EQ(request, DemoRequest::playOn);
}

TEST_F(Scope, WithoutASampleTheLineIsOneGreenPixelInTheMiddle) {
    IMGClear(screenImage);
    // The generator is reset so that the next number it gives can be compared with the replay's
    // first.
    zorp::randReset();
    ScopeDraw(nullptr);
    EXPECT_EQ(IMGGetPixel(screenImage, screenWidth / 2, screenHeight / 2), 0x00FF00u);
    EXPECT_EQ(std::count(screenImage->pixels, screenImage->pixels + screenWidth * screenHeight, 0u),
              screenWidth * screenHeight - 1);
    // The draw with no sample used no number, so the generator still gives the replay's first.
    EXPECT_EQ(zorp::rand(), ReferenceRandom().next()) << "no colour is drawn for it";

    zorptest::SamplePtr empty(SMPNew());
    IMGClear(screenImage);
    // An empty sample has no values to index, so the screen must stay black except perhaps for the
    // middle pixel.
    ScopeDraw(empty.get());  // nothing to take a value from: at most that pixel
    EXPECT_GE(std::count(screenImage->pixels, screenImage->pixels + screenWidth * screenHeight, 0u),
              screenWidth * screenHeight - 1);
}

TEST_F(Scope, TheLineShowsEachValueShiftedByFourAndLeavesOutWhatFallsOffTheScreen) {
    // Value, and the row it lands on (-1: not drawn).
    const struct {
        // The row is 120 plus the value shifted right by four, rounding down: 16 gives 121, -17
        // gives 118, 1919 gives 239, 1920 gives 240 (off), -1920 gives 0 and -1921 gives -1 (off).
        int value, row;
    } cases[] = {{0, 120},  {1919, 239}, {1920, -1}, {-1920, 0}, {-1921, -1},
                 {16, 121}, {-16, 119},  {-17, 118}, {15, 120},  {-1, 119}};
    const int count = int(sizeof cases / sizeof cases[0]);
    zorptest::SamplePtr sample(SMPNew());
    SMPSetSize(sample.get(), count);
    for (int i = 0; i < count; i++) sample->data[i] = cases[i].value;

    // The position is read and the line drawn while the audio is muted, so column x is expected to
    // show the value at (x + position) % count.
    MuteAudio(true);
    const int position = PlayPosition();
    IMGClear(screenImage);
    zorp::randReset();
    ScopeDraw(sample.get());
    MuteAudio(false);
    // The colour comes from one draw, the replay's first number, masked and with the bright bits
    // set.
    const uint32_t colour = (uint32_t(ReferenceRandom().next()) & scopeColourMask) | scopeBrightBits;
    EXPECT_EQ(colour >> 16, 0x80u) << "fifteen-bit numbers leave red at 0x80";
    int drawn = 0;
    for (int x = 0; x < screenWidth; x++) {
        // Each column has one expected row, or none when the row is -1; every other pixel in that
        // column must be black.
        const int row = cases[(x + position) % count].row;
        for (int y = 0; y < screenHeight; y++) {
            const uint32_t expected = y == row ? colour : 0;
            if (IMGGetPixel(screenImage, x, y) != expected) {
                ADD_FAILURE() << "column " << x << " row " << y << " is " << Hex(IMGGetPixel(screenImage, x, y));
                break;
            }
        }
        // Counts only the columns whose value landed on the screen, so the final count shows that
        // no pixel outside them has the line's colour.
        drawn += row >= 0;
    }
    EXPECT_EQ(std::count(screenImage->pixels, screenImage->pixels + screenWidth * screenHeight, colour), drawn);
}

TEST_F(Scope, TheFadeTakesFourFromEveryChannelForSixtyFourFramesToBlack) {
    // Channels below four (0x01, 0x02, 0x03) and odd ones (0xFF, 0x80) show that the fade stops at
    // zero and does not wrap.
    const uint32_t start[] = {0xFFFFFF, 0x010203, 0xFF0000, 0x00FF80, 0x040404, 0x808080};
    for (int i = 0; i < screenWidth * screenHeight; i++) screenImage->pixels[i] = start[i % 6];
    // The key is pushed before the fade and checked as still waiting at the end.
    PushKey(' ');  // the fade reads no keys
    zorp::randReset();
    FrameFaults faults;
    const int frames = RunObserved(DemoFadeOut, [&](int frame, IMG *image) {
        uint32_t expected[6];
        for (int i = 0; i < 6; i++) {
            expected[i] = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                // By frame (frame + 1) steps have been taken: with a step of four, 0x80 is 0 from
                // frame 31 on, and 0xFF reaches 0 only at frame 63, since 255 - 4 * 64 is below
                // zero.
                const int channel = int((start[i] >> shift) & 0xFF) - fadeStep * (frame + 1);
                expected[i] |= uint32_t(channel > 0 ? channel : 0) << shift;
            }
        }
        for (int i = 0; i < screenWidth * screenHeight; i++)
            if (image->pixels[i] != expected[i % 6])
                faults.Note(frame, "pixel " + std::to_string(i) + " is " + Hex(image->pixels[i]) + ", expected " +
                                       Hex(expected[i % 6]));
    });
    // Sixty-four frames are exactly enough to bring 0xFF to black at four a frame.
    EXPECT_EQ(frames, 64);
    EXPECT_EQ(faults.count, 0) << faults.first;
    EXPECT_EQ(std::count(screenImage->pixels, screenImage->pixels + screenWidth * screenHeight, 0u),
              screenWidth * screenHeight);
    EXPECT_EQ(request, DemoRequest::playOn);
    SDL_Event waiting;
    // Peeking leaves the event in the queue, so the check itself does not take the key away.
    EXPECT_EQ(SDL_PeepEvents(&waiting, 1, SDL_PEEKEVENT, SDL_KEYDOWNMASK), 1) << "the key is still waiting";
    // The fade drew no number, so the generator still gives the replay's first.
    EXPECT_EQ(zorp::rand(), ReferenceRandom().next()) << "no sample try runs during the fade";
}

}  // namespace
