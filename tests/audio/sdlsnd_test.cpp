// The audio output: the callback driven directly on records and buffers made here, and
// the real SDL 1.2 audio thread, whose output the disk driver writes to a file.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/SDLSND.h"
#include "audio/SMP.h"
#include "base/ARR.h"
#include "tests/audio/smp_fixtures.h"

using namespace smptest;

namespace {

constexpr uint8_t untouched = 0xAA;

// The bytes the callback writes for these values: low 16 bits, low byte first.
Bytes played(const Values &values) {
    Bytes out;
    for (int32_t v : values) {
        out.push_back(static_cast<uint8_t>(v & 0xFF));
        out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
    return out;
}

Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes untouchedBytes(size_t count) { return Bytes(count, untouched); }

// A device record as SDLSNDNew leaves it, without opening any audio device; the
// callback is called here directly, on buffers filled with a marker byte.
class Callback : public ::testing::Test {
  protected:
    void SetUp() override {
        snd_.freq = 44100;
        snd_.bits = 16;
        snd_.sign = 's';
        snd_.order = 'l';
        snd_.queue = ARRNew();
    }
    void TearDown() override { ARRSFree(&snd_.queue); }

    Bytes run(int length) {
        Bytes buffer(static_cast<size_t>(length > 0 ? length : 0) + 4, untouched);
        SDLSNDCallback(&snd_, buffer.data(), length);
        buffer.resize(buffer.size() - 4);
        return buffer;
    }

    void queue(SMP *s) { ARRPush(snd_.queue, s); }

    SDLSND snd_{};
};

}  // namespace

TEST_F(Callback, BadArgumentsAndAnEmptyQueueLeaveTheBufferAlone) {
    SmpPtr s = makeSample({1, 2});
    Bytes buffer(8, untouched);
    SDLSNDCallback(nullptr, buffer.data(), 8);
    SDLSNDCallback(&snd_, nullptr, 8);
    queue(s.get());
    SDLSNDCallback(&snd_, buffer.data(), 0);
    SDLSNDCallback(&snd_, buffer.data(), -2);
    EXPECT_EQ(buffer, untouchedBytes(8));
    EXPECT_EQ(snd_.queue->size, 1);

    ARRDel(snd_.queue, 0);
    EXPECT_EQ(run(8), untouchedBytes(8));
    ARRSFree(&snd_.queue);
    EXPECT_EQ(run(8), untouchedBytes(8));  // no queue at all
}

TEST_F(Callback, ASamplePlaysThenTheRestOfTheBufferKeepsItsSilence) {
    SmpPtr s = makeSample({1, -2, 3});
    queue(s.get());
    EXPECT_EQ(run(16), played({1, -2, 3}) + untouchedBytes(10));
    EXPECT_EQ(snd_.queue->size, 0);
    EXPECT_EQ(snd_.pos, 0);
    EXPECT_EQ(run(16), untouchedBytes(16));
    // After the queue ran empty the next sample starts at its first value.
    SmpPtr next = makeSample({7, 8});
    queue(next.get());
    EXPECT_EQ(run(6), played({7, 8}) + untouchedBytes(2));
}

TEST_F(Callback, ConsecutiveSamplesFollowWithoutAGap) {
    SmpPtr first = makeSample({1, 2});
    SmpPtr second = makeSample({3, 4, 5});
    queue(first.get());
    queue(second.get());
    queue(first.get());  // the same sample may be queued again
    EXPECT_EQ(run(20), played({1, 2, 3, 4, 5, 1, 2}) + untouchedBytes(6));
    EXPECT_EQ(snd_.queue->size, 0);
}

TEST_F(Callback, PlayingContinuesAcrossBuffers) {
    SmpPtr s = makeSample({10, 20, 30, 40, 50});
    queue(s.get());
    queue(s.get());
    EXPECT_EQ(run(4), played({10, 20}));
    EXPECT_EQ(snd_.pos, 2);
    EXPECT_EQ(SDLSNDPlayPosition(&snd_), 2);
    EXPECT_EQ(run(4), played({30, 40}));
    EXPECT_EQ(run(4), played({50, 10}));
    EXPECT_EQ(snd_.queue->size, 1);
    EXPECT_EQ(SDLSNDPlayPosition(&snd_), 1);
    EXPECT_EQ(run(12), played({20, 30, 40, 50}) + untouchedBytes(4));
    EXPECT_EQ(SDLSNDPlayPosition(&snd_), 0);
}

TEST_F(Callback, AFullBufferTakesExactly4096Values) {
    Values values;
    for (int i = 0; i < 5000; i++) values.push_back(i * 7 - 17000);
    SmpPtr s = makeSample(values);
    queue(s.get());
    EXPECT_EQ(run(8192), played(Values(values.begin(), values.begin() + 4096)));
    EXPECT_EQ(snd_.pos, 4096);
    EXPECT_EQ(run(8192), played(Values(values.begin() + 4096, values.end())) + untouchedBytes(8192 - 2 * 904));
}

TEST_F(Callback, AnOddLengthLeavesTheLastByteUntouched) {
    SmpPtr s = makeSample({0x1234, 0x5678, 0x9ABC});
    queue(s.get());
    EXPECT_EQ(run(5), played({0x1234, 0x5678}) + untouchedBytes(1));
    EXPECT_EQ(snd_.pos, 2);
    EXPECT_EQ(run(1), untouchedBytes(1));  // no whole value fits
    EXPECT_EQ(snd_.pos, 2);
}

TEST_F(Callback, ValuesPlayAsTheirLowSixteenBits) {
    struct Case {
        int32_t value;
        Bytes expected;
    };
    const Case cases[] = {{70000, {0x70, 0x11}},                          // 4464
                          {-1, {0xFF, 0xFF}},     {40000, {0x40, 0x9C}},  // -25536, not clipped
                          {-32768, {0x00, 0x80}}, {0x12345678, {0x78, 0x56}}, {INT32_MIN, {0x00, 0x00}}};
    for (const Case &c : cases) {
        SmpPtr s = makeSample({c.value});
        queue(s.get());
        EXPECT_EQ(run(2), c.expected) << c.value;
    }
}

TEST_F(Callback, MuteAndANullHeadWriteSilenceAndConsumeNothing) {
    SmpPtr s = makeSample({5, 6});
    queue(s.get());
    snd_.pos = 1;
    snd_.mute = 1;
    EXPECT_EQ(run(7), Bytes(7, 0));
    EXPECT_EQ(snd_.queue->size, 1);
    EXPECT_EQ(snd_.pos, 1);
    snd_.mute = 0;
    EXPECT_EQ(run(4), played({6}) + untouchedBytes(2));

    queue(nullptr);
    queue(s.get());
    EXPECT_EQ(run(4), Bytes(4, 0));
    EXPECT_EQ(snd_.queue->size, 2);
}

TEST_F(Callback, AnEmptySampleGivesOneSilentValue) {
    SmpPtr empty = makeSample({});
    SmpPtr s = makeSample({9});
    queue(empty.get());
    queue(s.get());
    EXPECT_EQ(run(8), played({0, 9}) + untouchedBytes(4));
    EXPECT_EQ(snd_.queue->size, 0);
}

TEST_F(Callback, ChangedValuesOfAQueuedSampleAreHeardFromThePlayPosition) {
    SmpPtr mix = makeSample({1, 2, 3, 4});
    queue(mix.get());
    EXPECT_EQ(run(4), played({1, 2}));
    SmpPtr add = makeSample({10, 10, 10, 10});
    SMPAdd(mix.get(), add.get());
    EXPECT_EQ(run(4), played({13, 14}));
}

TEST_F(Callback, PlaySmpAppendsReferencesAndCreatesAMissingQueue) {
    SmpPtr a = makeSample({1});
    SmpPtr b = makeSample({2});
    SDLSNDPlaySMP(&snd_, a.get());
    SDLSNDPlaySMP(&snd_, b.get());
    SDLSNDPlaySMP(&snd_, a.get());
    SDLSNDPlaySMP(&snd_, nullptr);
    SDLSNDPlaySMP(nullptr, a.get());
    ASSERT_EQ(snd_.queue->size, 3);
    EXPECT_EQ(ARRGet(snd_.queue, 0), a.get());
    EXPECT_EQ(ARRGet(snd_.queue, 1), b.get());
    EXPECT_EQ(ARRGet(snd_.queue, 2), a.get());

    ARRSFree(&snd_.queue);
    SDLSNDPlaySMP(&snd_, b.get());
    ASSERT_NE(snd_.queue, nullptr);
    EXPECT_EQ(snd_.queue->size, 1);
    EXPECT_EQ(run(2), played({2}));
}

TEST(SdlSndFamily, FixedResults) {
    SDLSND a{}, b{};
    EXPECT_STREQ(SDLSNDToASCII(&a), "");
    EXPECT_EQ(SDLSNDToASCII(nullptr), nullptr);
    EXPECT_EQ(SDLSNDFromASCII("SDLSND{}"), nullptr);
    EXPECT_TRUE(SDLSNDEqual(&a, &b));
    EXPECT_FALSE(SDLSNDEqual(&a, nullptr));
    EXPECT_FALSE(SDLSNDEqual(nullptr, nullptr));
    EXPECT_EQ(SDLSNDCopy(&a), nullptr);
    SDLSNDPlay(&a);
    SDLSNDPlay(nullptr);
    EXPECT_EQ(SDLSNDPlayPosition(nullptr), 0);
    SDLSNDFree(nullptr);
    SDLSND *none = nullptr;
    SDLSNDFree(&none);
}

// --- the real audio layer -------------------------------------------------------------

namespace {

// Chooses SDL's audio driver for one test: SDL is shut down before and after, so the
// driver named here is the one SDL_Init picks up.
class AudioDriver : public ::testing::Test {
  protected:
    void use(const char *driver) {
        SDL_Quit();
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    void TearDown() override {
        SDL_Quit();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("SDL_DISKAUDIODELAY");
        if (!diskFile_.empty()) std::remove(diskFile_.c_str());
    }

    // The disk driver writes every buffer it takes from the callback to a file.
    void useDisk() {
        diskFile_ = ::testing::TempDir() + "sdlsnd-" + std::to_string(getpid()) + ".raw";
        std::remove(diskFile_.c_str());
        setenv("SDL_DISKAUDIOFILE", diskFile_.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "1", 1);
        use("disk");
    }

    Bytes diskBytes() const { return fileBytes(diskFile_); }

    // Waits, within a generous bound, until the queue has been played out.
    static bool drained(SDLSND *snd) {
        for (int tries = 0; tries < 2000; tries++) {
            SDL_LockAudio();
            const long waiting = snd->queue->size;
            SDL_UnlockAudio();
            if (waiting == 0) return true;
            SDL_Delay(5);
        }
        return false;
    }

    std::string diskFile_;
};

}  // namespace

TEST_F(AudioDriver, NewOpensTheDeviceAndFreeClosesIt) {
    use("dummy");
    SDLSND *snd = SDLSNDNew();
    ASSERT_NE(snd, nullptr);
    EXPECT_EQ(snd->freq, 44100);
    EXPECT_EQ(snd->bits, 16);
    EXPECT_EQ(snd->pos, 0);
    EXPECT_EQ(snd->sign, 's');
    EXPECT_EQ(snd->order, 'l');
    EXPECT_EQ(snd->mute, 0);
    ASSERT_NE(snd->queue, nullptr);
    EXPECT_EQ(snd->queue->size, 0);
    EXPECT_EQ(snd->queue->capacity, 2);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);

    SmpPtr kept = makeSample({1, 2, 3});
    SDLSNDPlaySMP(snd, kept.get());
    SDLSNDPlaySMP(snd, kept.get());
    SDLSNDFree(&snd);
    EXPECT_EQ(snd, nullptr);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_STOPPED);
    EXPECT_EQ(kept->size, 3);  // queued samples belong to the caller
    EXPECT_EQ(kept->data[2], 3);
    SDLSNDFree(&snd);

    // The device can be opened again after it was closed.
    SDLSND *again = SDLSNDNew();
    ASSERT_NE(again, nullptr);
    SDLSNDFree(&again);
}

// SDL_Init of every subsystem fails when video cannot start; audio alone still plays.
TEST_F(AudioDriver, AudioOpensWhereVideoCannotStart) {
    use("dummy");
    setenv("SDL_VIDEODRIVER", "nonexistent", 1);
    ASSERT_LT(SDL_Init(0xFFFF), 0);
    SDL_Quit();
    SDLSND *snd = SDLSNDNew();
    ASSERT_NE(snd, nullptr);
    EXPECT_EQ(SDL_GetAudioStatus(), SDL_AUDIO_PLAYING);
    SDLSNDFree(&snd);
}

TEST_F(AudioDriver, NoUsableDeviceGivesNull) {
    use("nonexistent");
    EXPECT_EQ(SDLSNDNew(), nullptr);
    EXPECT_EQ(SDLSNDNew(), nullptr);
}

// Known samples go through SDL's own audio thread; the disk driver records the bytes
// that were really played.
TEST_F(AudioDriver, TheAudioThreadPlaysTheQueueIntoTheDevice) {
    useDisk();
    SDLSND *snd = SDLSNDNew();
    ASSERT_NE(snd, nullptr);
    Values first, second;
    for (int i = 0; i < 10000; i++) first.push_back((i % 200) * 150 - 15001);  // never 0
    for (int i = 0; i < 3000; i++) second.push_back(70000 + i);                // low bits 4464 + i
    SmpPtr a = makeSample(first);
    SmpPtr b = makeSample(second);
    SDLSNDPlaySMP(snd, a.get());
    SDLSNDPlaySMP(snd, b.get());
    ASSERT_TRUE(drained(snd));
    SDLSNDFree(&snd);

    const Bytes file = diskBytes();
    const Bytes expected = played(first) + played(second);
    size_t start = 0;
    while (start < file.size() && file[start] == 0) start++;
    ASSERT_LT(start, file.size()) << "nothing but silence was played";
    EXPECT_EQ(start % 8192, 0u) << "the first sample starts a buffer";
    ASSERT_GE(file.size(), start + expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + start));
    for (size_t i = start + expected.size(); i < file.size(); i++) {
        ASSERT_EQ(file[i], 0) << "silence after the queue ran out, byte " << i;
    }
    EXPECT_EQ(a->size, 10000);
    EXPECT_EQ(b->size, 3000);
}

// The main thread appends, remixes a queued sample under the lock and reads the play
// position while the audio thread plays; the thread sanitizer build checks for races.
TEST_F(AudioDriver, AppendingWhileTheDevicePlays) {
    useDisk();
    SDLSND *snd = SDLSNDNew();
    ASSERT_NE(snd, nullptr);
    SmpPtr mix = makeSample(Values(5000, 100));
    SmpPtr add = makeSample(Values(5000, 1));
    for (int round = 0; round < 200; round++) {
        SDLSNDPlaySMP(snd, mix.get());
        SDL_LockAudio();
        SMPAdd(mix.get(), add.get());
        SDL_UnlockAudio();
        const int32_t pos = SDLSNDPlayPosition(snd);
        EXPECT_GE(pos, 0);
        EXPECT_LT(pos, 5000);
        if (round % 20 == 0) SDL_Delay(1);
    }
    EXPECT_TRUE(drained(snd));
    SDLSNDFree(&snd);
    EXPECT_EQ(mix->data[4999], 300);
}
