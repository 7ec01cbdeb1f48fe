// The random sample mix: one try per call that fires one time in 1023 and rebuilds
// every value as (old + the seven slots) >> 3, and the per-frame tick that keeps at
// most eight references to the mix queued, or none without an audio output.
#include "tests/demo/demo_harness.h"

using namespace demotest;

namespace {

class SoundMix : public DemoTest {};

bool mixEquals(const std::vector<int32_t> &values) { return std::equal(values.begin(), values.end(), mix->data); }

TEST_F(SoundMix, EveryTryDrawsOnceAndAFiringTryRebuildsEveryValueFromTheSlots) {
    // Slots that show the arithmetic: one sample twice, a one-value sample followed by
    // silence, a long sample of which only the first second counts, empty slots.
    SMP *const chosen[slotCount] = {bank[3], nullptr, bank[3], nullptr, bank[23], nullptr, bank[0]};
    for (int slot = 0; slot < slotCount; slot++) slots[slot] = chosen[slot];
    for (int i = 0; i < mixLength; i++) mix->data[i] = (i * 7919) % 65536 - 32768;  // negative and odd values

    int slotSample[slotCount];
    for (int slot = 0; slot < slotCount; slot++) slotSample[slot] = SlotSample(slots[slot]);
    std::vector<int32_t> model(mix->data, mix->data + mixLength);

    zorp::randReset();
    ReferenceRandom random;
    int fired = 0, tries = 0;
    while (fired < 3) {
        ReferenceRandom peek = random;
        const bool fires = peek.next() % 1023 == 0;
        ModelSoundTry(random, slotSample, model);
        SoundTrigger();
        tries++;
        if (!fires && tries % 97 != 0) continue;  // a sample of the quiet tries is compared in full
        fired += fires;
        SCOPED_TRACE("try " + std::to_string(tries));
        for (int slot = 0; slot < slotCount; slot++)
            ASSERT_EQ(slots[slot], slotSample[slot] < 0 ? nullptr : bank[slotSample[slot]]) << "slot " << slot;
        ASSERT_TRUE(mixEquals(model));
    }
    EXPECT_EQ(zorp::rand(), random.next()) << "a try draws one number, a firing one three";
}

TEST_F(SoundMix, ASilentMixWithOneSampleInTwoSlotsPlaysItAtTwiceTheWeight) {
    // Run the generator up to the first try that fires, and learn what it will choose.
    zorp::randReset();
    ReferenceRandom random;
    while (ReferenceRandom(random).next() % 1023 != 0) {
        random.next();
        zorp::rand();
    }
    ReferenceRandom peek = random;
    peek.next();
    const int sample = peek.next() % bankCount;
    const int slot = peek.next() % slotCount;

    for (SMP *&entry : slots) entry = nullptr;
    slots[(slot + 1) % slotCount] = bank[sample];
    std::fill(mix->data, mix->data + mixLength, 0);
    SoundTrigger();

    ASSERT_EQ(slots[slot], bank[sample]);
    int mismatches = 0;
    for (int i = 0; i < mixLength; i++) mismatches += mix->data[i] != (2 * SampleValue(sample, i)) >> 3;
    EXPECT_EQ(mismatches, 0);
}

TEST_F(SoundMix, TheTickKeepsAtMostEightReferencesToTheMixQueued) {
    if (!audio) GTEST_SKIP() << "no audio output on this machine";
    MuteAudio(true);  // nothing is played away while the ticks run
    for (int tick = 0; tick < 20; tick++) {
        const int before = QueuedEntries();
        SoundTick();
        EXPECT_EQ(QueuedEntries(), std::min(before + 1, 8)) << "tick " << tick;
    }
    SDL_LockAudio();
    const int entries = int(audio->queue->size);
    int others = 0;
    for (int i = 0; i < entries; i++) others += ARRGet(audio->queue, i) != mix;
    SDL_UnlockAudio();
    MuteAudio(false);
    EXPECT_EQ(entries, 8);
    EXPECT_EQ(others, 0) << "every entry is the one mix";
}

TEST_F(SoundMix, WithoutAnAudioOutputTheTickQueuesNothingAndStillTries) {
    SDLSND *const kept = audio;
    const int queued = QueuedEntries();
    audio = nullptr;
    zorp::randReset();
    ReferenceRandom random;
    int slotSample[slotCount];
    for (int slot = 0; slot < slotCount; slot++) slotSample[slot] = SlotSample(slots[slot]);
    std::vector<int32_t> model(mix->data, mix->data + mixLength);
    for (int tick = 0; tick < 3000; tick++) {
        SoundTick();
        ModelSoundTry(random, slotSample, model);
    }
    audio = kept;
    EXPECT_EQ(QueuedEntries(), queued);
    EXPECT_TRUE(mixEquals(model));
    EXPECT_EQ(zorp::rand(), random.next());
}

}  // namespace
