// The recipes of the 25 samples: which voices play which notes on which sixteenths, a
// few voices made here for one sample alone, and the levelling of each rendered sample
// and the WAVE file it becomes.
#include "generator/samples.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/shared.h"
#include "generator/maths.h"
#include "generator/voices.h"

namespace zorpgen {

namespace {

void renderKick(Track &track) {
    // Hits on steps 0 and 4, each rate * 2 / 5 samples long.
    for (int step : {0, 4}) kick(track, stepStart(step), rate * 2 / 5, hertz(170), hertz(48), 1);
}

void renderBoom(Track &track) {  // a long low kick on a broken pattern
    // Each hit lasts half of rate, longer than the three steps to the next hit, so consecutive
    // hits overlap.
    for (int step : {0, 3, 6}) kick(track, stepStart(step), rate / 2, hertz(120), hertz(41), 2);
}

// One hit on step 4, halfway through the eight steps, at full level.
void renderSnare(Track &track) { snare(track, stepStart(4), unity, 3); }

void renderClap(Track &track) { clap(track, stepStart(4), 4); }

void renderHats(Track &track) {
    // Every step gets a hit; the even steps play at half the level of the odd ones, and each
    // passes its own number 5 + step.
    for (int step = 0; step < 8; step++)
        hat(track, stepStart(step), rate / 22, step % 2 == 0 ? unity / 2 : unity, uint32_t(5 + step));
}

void renderOpenHat(Track &track) {
    // Each hit lasts stepStart(2) - 200 samples, so the one on step 2 ends 200 samples before step
    // 4.
    for (int step : {2, 6}) hat(track, stepStart(step), stepStart(2) - 200, unity, uint32_t(20 + step));
}

void renderShaker(Track &track) {
    // Sixteen hits on the sixteenth division, each one sixteenth long, the even ones at six tenths
    // of full level.
    for (int step = 0; step < 16; step++)
        shaker(track, stepStart(step, 16), stepStart(1, 16), step % 2 == 0 ? unity * 6 / 10 : unity,
               uint32_t(30 + step));
}

void renderRide(Track &track) {
    // Steps 0, 2, 4 and 6; those at 2 and 6 are full, those at 0 and 4 at seven tenths.
    for (int step = 0; step < 8; step += 2) ride(track, stepStart(step), step % 4 == 2 ? unity : unity * 7 / 10, 50);
}

void renderToms(Track &track) {
    // Three toms falling in pitch, 196, 147 and 110 Hz, on steps 2, 3 and 7.
    tom(track, stepStart(2), hertz(196), 60);
    tom(track, stepStart(3), hertz(147), 61);
    tom(track, stepStart(7), hertz(110), 62);
}

void renderRimshot(Track &track) {
    for (int step : {3, 6}) rimshot(track, stepStart(step), uint32_t(70 + step));
}

// A1 = MIDI 33. The bass lines keep to the notes of A minor and mostly to the root.
void renderBass(Track &track) {
    // 33 is A1, 45 the A an octave up, 43 the G below it; each note lasts three quarters of a
    // step, and steps 0 and 4 pass 2400 Hz instead of 1400 Hz.
    constexpr int noteNumbers[8] = {33, 33, 45, 33, 33, 45, 43, 45};
    for (int step = 0; step < 8; step++)
        bassNote(track, stepStart(step), stepStart(1) * 3 / 4, noteNumbers[step],
                 step % 4 == 0 ? hertz(2400) : hertz(1400));
}

void renderSubBass(Track &track) {
    // Starts 0, 3, 4, 6 and 7 with lengths of 3, 1, 2, 1 and 1 steps fill the eight steps, each
    // note ending 600 samples before the next begins.
    subNote(track, stepStart(0), stepStart(3) - 600, 33);
    subNote(track, stepStart(3), stepStart(1) - 600, 45);
    subNote(track, stepStart(4), stepStart(2) - 600, 33);
    subNote(track, stepStart(6), stepStart(1) - 600, 36);
    subNote(track, stepStart(7), stepStart(1) - 600, 40);
}

// A squelching resonant line: one filter runs through all eight notes.
void renderAcid(Track &track) {
    constexpr int noteNumbers[8] = {33, 45, 36, 33, 40, 33, 43, 45};
    constexpr bool accented[8] = {true, false, false, true, false, false, true, false};
    // One filter for the whole line, so its state carries from each note into the next.
    Filter squelch;
    // The phase is never reset, so the wave runs on without a jump where the pitch changes.
    uint32_t phase = 0;
    for (int t = 0; t < secondLength; t++) {
        // The step t lies in; for example t = rate / 4 gives step 2, and indexing the eight-note
        // tables needs t below rate.
        const int step = int(int64_t(t) * 8 / rate);
        const int into = t - stepStart(step);
        const uint32_t increment = phaseIncrement(noteMilliHertz(noteNumbers[step]));
        phase += increment;
        // Accented steps 0, 3 and 6 add a 2600 Hz sweep to the 220 Hz floor, the others 1100 Hz,
        // scaled by falling over one step from the step's start.
        const int64_t sweep = accented[step] ? hertz(2600) : hertz(1100);
        squelch.run(sawWave(phase, increment), hertz(220) + sweep * falling(into, stepStart(1), 2) / unity, unity / 6);
        // Each note is shaped within its own step: a 60-sample rise at the start, and a fall that
        // begins seven tenths in and takes the last three tenths.
        const int64_t gate = rising(into, 60) * falling(into - stepStart(1) * 7 / 10, stepStart(1) * 3 / 10, 1) >> 16;
        track.add(t, softClip(squelch.low * 3 / 4) * gate >> 16);
    }
}

// Held voices have whole-hertz frequencies and whole-hertz beats, so that every one of
// them comes back to its starting phase after exactly one second: they are rendered
// for two seconds and the second one kept, the filters having settled.
void renderReese(Track &track) {
    Filter tone;
    uint32_t a = 0, b = 0, sub = 0;
    // 54 and 56 Hz beat at 2 Hz over a 55 Hz sine; all whole hertz, so each phase is back at its
    // start after one second.
    const uint32_t ia = phaseIncrement(hertz(54)), ib = phaseIncrement(hertz(56)), is = phaseIncrement(hertz(55));
    for (int t = 0; t < 2 * secondLength; t++) {
        a += ia, b += ib, sub += is;
        // A 2 Hz sine a quarter turn back is minus the cosine, lowest at t = 0, so the cutoff
        // swings between 140 and 980 Hz.
        const int64_t wobble = sine(uint32_t(int64_t(t) * phaseIncrement(hertz(2))) - quarterTurn);
        tone.run(sawWave(a, ia) + sawWave(b, ib), hertz(560) + hertz(420) * wobble / unity, unity / 3);
        if (t >= secondLength) track.add(t - secondLength, softClip(tone.low / 2 + sine(sub) / 2));
    }
}

void renderPad(Track &track) {
    // A minor ninth, A2 E3 G3 B3 C4, rounded to whole hertz (a few cents at most).
    constexpr int64_t chordHertz[5] = {110, 165, 196, 247, 262};
    // Scattered starting phases, or all ten saws would jump together once a second.
    std::array<uint32_t, 10> phases{};
    Noise scatter(100);
    for (uint32_t &phase : phases) phase = uint32_t(scatter.next()) << 15;
    Filter tone;
    for (int t = 0; t < 2 * secondLength; t++) {
        int64_t sum = 0;
        for (size_t i = 0; i < phases.size(); i++) {
            // Saw i plays chordHertz[i / 2] one hertz flat for even i and one sharp for odd i: i =
            // 2 and 3 give 164 and 166 Hz.
            const uint32_t increment = phaseIncrement(hertz(chordHertz[i / 2] + (i % 2 == 0 ? -1 : 1)));
            phases[i] += increment;
            sum += sawWave(phases[i], increment);
        }
        // A 1 Hz sweep that starts at its lowest, taking the cutoff from 500 Hz up to 2100 Hz and
        // back once per loop.
        const int64_t sweep = sine(uint32_t(int64_t(t) * phaseIncrement(hertz(1))) - quarterTurn);
        // The ten saws are divided by four before filtering.
        tone.run(sum / 4, hertz(1300) + hertz(800) * sweep / unity, unity);
        if (t >= secondLength) track.add(t - secondLength, tone.low);
    }
}

void renderStab(Track &track) {
    // An A minor chord, A3 C4 E4 A4, on steps 2 and 6, each a quarter of rate long.
    for (int step : {2, 6})
        chordHit(track, stepStart(step), rate / 4, {57, 60, 64, 69}, hertz(5000), uint32_t(80 + step));
}

// Sixteen notes a second up and down the chord, each with echoes three sixteenths on.
void renderArp(Track &track) {
    constexpr int noteNumbers[16] = {69, 72, 76, 81, 76, 72, 69, 72, 76, 81, 84, 81, 76, 72, 76, 81};
    // The notes go into a looping track of their own first, so that the echoes below copy the
    // finished pass.
    Track dry(secondLength, true);
    for (int step = 0; step < 16; step++) {
        const uint32_t increment = phaseIncrement(noteMilliHertz(noteNumbers[step]));
        // A fresh filter and phase for every note, so each starts from the same state.
        Filter tone;
        uint32_t phase = 0;
        // Two sixteenths long, so each note overlaps the next by one.
        const int length = stepStart(1, 16) * 2;
        for (int t = 0; t < length; t++) {
            phase += increment;
            tone.run(pulseWave(phase, increment, 0x40000000u),
                     hertz(1200) + hertz(5000) * falling(t, length, 2) / unity, unity);
            dry.add(stepStart(step, 16) + t, tone.low * falling(t, length, 2) / unity * rising(t, 30) >> 16);
        }
    }
    // Gains run 65536, 29491, 13270, 5971: each is gain * 45 / 100 of the last, rounded down.
    int64_t gain = unity;
    for (int echo = 0; echo < 4; echo++, gain = gain * 45 / 100) {
        // Copies start at 0, 1, 2 and 3 times stepStart(3); the echoes land past the second's end
        // by delay samples.
        const int delay = echo * stepStart(3);
        for (int i = 0; i < secondLength; i++) track.add(i + delay, dry.values()[size_t(i)] * gain >> 16);
    }
}

// The chord as a fast arpeggio, fifty notes a second, with a swelling pulse width.
void renderChip(Track &track) {
    constexpr int noteNumbers[3] = {69, 72, 76};
    // Two beats of half the sample each; every beat restarts the phase and envelopes.
    constexpr int beatLength = secondLength / 2;
    for (int beat = 0; beat < 2; beat++) {
        uint32_t phase = 0;
        for (int t = 0; t < beatLength; t++) {
            // The note changes every rate / 50 samples, cycling A4 C5 E5.
            const int note = noteNumbers[(t / (rate / 50)) % 3];
            const uint32_t increment = phaseIncrement(noteMilliHertz(note));
            phase += increment;
            // Width grows from 0x20000000 (an eighth of the 2^32 phase range) to just under
            // 0x60000000 (three eighths) across the beat.
            const uint32_t width = 0x20000000u + uint32_t(int64_t(t) * 0x40000000 / beatLength);
            // A floor of a quarter plus three quarters that falls across the beat, faded in over
            // 40 samples.
            const int64_t level = (unity / 4 + falling(t, beatLength, 2) * 3 / 4) * rising(t, 40) / unity;
            // Fades the last 300 samples of each beat so every beat ends quietly.
            const int64_t release = falling(t - (beatLength - 300), 300, 1);
            track.add(beat * beatLength + t, pulseWave(phase, increment, width) * level / unity * release >> 16);
        }
    }
}

// A gliding lead, E5 (held) G5 A5 G5 E5 D5, with delayed vibrato and a rest at the end.
void renderLead(Track &track) {
    struct Note {
        int step, length, note;
    };
    // Start steps and MIDI notes: 76 is E5, 79 G5, 81 A5, 74 D5.
    constexpr Note melody[] = {{0, 2, 76}, {2, 1, 79}, {3, 1, 81}, {4, 1, 79}, {5, 1, 76}, {6, 1, 74}};
    Filter tone;
    uint32_t phase = 0, vibrato = 0;
    int64_t pitch = noteMilliHertz(76);
    // The gate closes 800 samples before step 7 and the loop runs 1200 samples past that for the
    // release.
    const int end = stepStart(7) - 800;
    for (int t = 0; t < end + 1200; t++) {
        int64_t target = pitch;
        int into = 0;
        // The target is the latest note already started at t, and into counts samples since that
        // start.
        for (const Note &n : melody)
            if (t >= stepStart(n.step)) target = noteMilliHertz(n.note), into = t - stepStart(n.step);
        // An exponential glide with a time constant of about 300 samples; the integer step is 0
        // once within 299 millihertz, so pitch can settle just short of the target.
        pitch += (target - pitch) / 300;  // glide
        vibrato += phaseIncrement(hertz(6));
        // Vibrato depth reaches pitch / 160 as rising(into, 6000) grows, so each note starts
        // without it.
        const int64_t bent = pitch + (pitch * sine(vibrato) / unity) * rising(into, 6000) / unity / 160;
        const uint32_t increment = phaseIncrement(bent);
        phase += increment;
        tone.run((sawWave(phase, increment) + pulseWave(phase, increment, 0x60000000u)) / 2, hertz(3600),
                 unity * 3 / 4);
        // A 200-sample attack from t = 0, then a 1200-sample fall once t reaches end.
        const int64_t gate = t < end ? rising(t, 200) : falling(t - end, 1200, 2);
        const int64_t accent = unity * 6 / 10 + falling(into, stepStart(1), 2) * 4 / 10;  // each note leans in
        track.add(t, (tone.low * gate >> 16) * accent >> 16);
    }
}

void renderBell(Track &track) {
    // A5 for a full rate, then E6 and C6 for three quarters of rate each.
    bell(track, stepStart(0), rate, 81);
    bell(track, stepStart(3), rate * 3 / 4, 88);
    bell(track, stepStart(5), rate * 3 / 4, 84);
}

void renderPluck(Track &track) {
    // A3 E4 A4 E4 C4 E4 A4 C5; at three quarters of rate each, a note rings across the next five
    // steps.
    constexpr int noteNumbers[8] = {57, 64, 69, 64, 60, 64, 69, 72};
    for (int step = 0; step < 8; step++)
        pluckString(track, stepStart(step), rate * 3 / 4, noteNumbers[step], uint32_t(90 + step));
}

void renderOrgan(Track &track) {
    // Hits on steps 0, 2, 3, 5 and 7, each six tenths of a step, on A3 C4 E4 G4.
    constexpr bool hits[8] = {true, false, true, true, false, true, false, true};
    for (int step = 0; step < 8; step++)
        if (hits[step]) organHit(track, stepStart(step), stepStart(1) * 6 / 10, {57, 60, 64, 67});
}

void renderZap(Track &track) {  // two laser shots, half a second
    for (int shot = 0; shot < 2; shot++) {
        uint32_t phase = 0;
        const int length = rate / 5;
        for (int t = 0; t < length; t++) {
            // 140 Hz plus a 3200 Hz drop shaped by falling over the shot.
            const int64_t pitch = hertz(140) + hertz(3200) * falling(t, length, 4) / unity;
            const uint32_t increment = phaseIncrement(pitch);
            phase += increment;
            const int64_t level = falling(t, length, 1) * rising(t, 20) >> 16;
            // The second shot starts at stepStart(2) and lasts rate / 5, ending inside the half
            // second the recipe gives ZAP.
            track.add(shot * stepStart(2) + t, pulseWave(phase, increment, 0x50000000u) * level >> 16);
        }
    }
}

// Filtered noise rising in pitch and loudness into the loop point, then cut off.
void renderRiser(Track &track) {
    Noise noise(110);
    Filter sweep;
    // fade is the last rate / 50 samples, where the level drops to nothing at the loop point.
    const int fade = rate / 50;
    for (int t = 0; t < secondLength; t++) {
        // rise spans everything before the fade; the cutoff climbs with its square and the level
        // with its cube.
        const int64_t rise = rising(t, secondLength - fade);
        sweep.run(noise.next(), hertz(300) + hertz(7000) * powerQ16(rise, 2) / unity, unity / 3);
        const int64_t level = powerQ16(rise, 3) * falling(t - (secondLength - fade), fade, 1) >> 16;
        track.add(t, sweep.band * level >> 16);
    }
}

// The name, said by a robot three times: a buzz through two moving vowel formants.
void renderZorp(Track &track) {
    for (int word = 0; word < 3; word++) {
        Filter low, high;
        uint32_t phase = 0;
        const int length = rate / 5;
        for (int t = 0; t < length; t++) {
            const uint32_t increment =
                phaseIncrement(hertz(110) - hertz(30) * rising(t, length) / unity + hertz(word * 14));
            phase += increment;
            const int64_t buzz = sawWave(phase, increment);
            const int64_t opened = rising(t, length);
            low.run(buzz, hertz(280) + hertz(480) * falling(opened, unity, 1) * opened / unity / unity * 4, unity / 5);
            // The upper formant falls from 2300 Hz to 800 Hz as opened goes from 0 to unity.
            high.run(buzz, hertz(2300) - hertz(1500) * opened / unity, unity / 4);
            const int64_t level = rising(t, 200) * falling(t - length * 3 / 4, length / 4, 2) >> 16;
            // Words start two steps apart and last rate / 5, so the third ends within the three
            // quarters of a second the recipe gives.
            track.add(word * stepStart(2) + t, (low.band + high.band / 2) * level >> 16);
        }
    }
}

}  // namespace

// The array order is the file order: dataFiles numbers each sample by its index here, KICK 0 to
// ZORP 24. Only ZAP and ZORP are not a second long, so makeSample treats them as one-shots.
constexpr SampleRecipe sampleRecipes[bankCount] = {
    {"KICK", SampleFamily::drum, secondLength, 32000, renderKick},
    {"BOOM", SampleFamily::drum, secondLength, 32000, renderBoom},
    {"SNARE", SampleFamily::drum, secondLength, 32000, renderSnare},
    {"CLAP", SampleFamily::drum, secondLength, 31000, renderClap},
    {"HATS", SampleFamily::percussion, secondLength, 29000, renderHats},
    {"OPEN HAT", SampleFamily::percussion, secondLength, 29000, renderOpenHat},
    {"SHAKER", SampleFamily::percussion, secondLength, 28000, renderShaker},
    {"RIDE", SampleFamily::percussion, secondLength, 29000, renderRide},
    {"TOMS", SampleFamily::percussion, secondLength, 32000, renderToms},
    {"RIMSHOT", SampleFamily::percussion, secondLength, 30000, renderRimshot},
    {"BASS", SampleFamily::bass, secondLength, 32000, renderBass},
    {"SUB BASS", SampleFamily::bass, secondLength, 32000, renderSubBass},
    {"ACID", SampleFamily::bass, secondLength, 32000, renderAcid},
    {"REESE", SampleFamily::bass, secondLength, 32000, renderReese},
    {"STAB", SampleFamily::tune, secondLength, 32000, renderStab},
    {"PAD", SampleFamily::tune, secondLength, 32000, renderPad},
    {"ARP", SampleFamily::tune, secondLength, 32000, renderArp},
    {"CHIP", SampleFamily::tune, secondLength, 30000, renderChip},
    {"LEAD", SampleFamily::tune, secondLength, 32000, renderLead},
    {"BELL", SampleFamily::tune, secondLength, 32000, renderBell},
    {"PLUCK", SampleFamily::tune, secondLength, 32000, renderPluck},
    {"ORGAN", SampleFamily::tune, secondLength, 32000, renderOrgan},
    {"ZAP", SampleFamily::effect, secondLength / 2, 30000, renderZap},
    {"RISER", SampleFamily::effect, secondLength, 32000, renderRiser},
    {"ZORP", SampleFamily::effect, secondLength * 3 / 4, 32000, renderZorp},
};

std::string sampleFileName(int index) {
    char name[64];
    // snprintf fills the index into sampleFileFormat and cuts the name at 63 characters.
    std::snprintf(name, sizeof name, sampleFileFormat, index);
    return name;
}

// Renders a recipe, removes any offset from a loop, and scales the loudest value to
// the recipe's peak.
std::vector<int16_t> makeSample(const SampleRecipe &recipe) {
    // The track loops only when the recipe is exactly one second long.
    Track track(recipe.length, recipe.length == secondLength);
    recipe.render(track);
    std::vector<int64_t> &values = track.values();
    // A loop's mean is subtracted so it has no offset; integer division rounds the mean toward
    // zero.
    if (recipe.length == secondLength) {
        int64_t sum = 0;
        for (int64_t value : values) sum += value;
        const int64_t mean = sum / int64_t(values.size());
        for (int64_t &value : values) value -= mean;
    }
    // Starting at 1 makes a silent track divide by 1, not 0, and come out all zeros.
    int64_t loudest = 1;
    for (int64_t value : values) loudest = std::max(loudest, value < 0 ? -value : value);
    std::vector<int16_t> sample;
    sample.reserve(values.size());
    // The loudest value lands on ±peak: with loudest 200000 and peak 32000, a value of 100000
    // becomes 16000.
    for (int64_t value : values) sample.push_back(int16_t(value * recipe.peak / loudest));
    return sample;
}

std::vector<uint8_t> wavBytes(const std::vector<int16_t> &sample) {
    const uint32_t dataBytes = uint32_t(sample.size() * 2);
    std::vector<uint8_t> bytes;
    auto tag = [&](const char *text) { bytes.insert(bytes.end(), text, text + 4); };
    tag("RIFF");
    // The RIFF size counts everything after its own eight bytes: "WAVE", the 24-byte fmt chunk and
    // the 8-byte data header make 36, plus the data.
    zorp::appendBytes(bytes, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    zorp::appendBytes(bytes, 16, 4);
    zorp::appendBytes(bytes, 1, 2);  // PCM
    zorp::appendBytes(bytes, 1, 2);  // mono
    zorp::appendBytes(bytes, rate, 4);
    zorp::appendBytes(bytes, rate * 2, 4);  // bytes per second
    zorp::appendBytes(bytes, 2, 2);         // bytes per value
    zorp::appendBytes(bytes, 16, 2);        // bits per value
    tag("data");
    zorp::appendBytes(bytes, dataBytes, 4);
    // Through uint16_t, so negative values are written as their two's complement bits.
    for (int16_t value : sample) zorp::appendBytes(bytes, uint16_t(value), 2);
    return bytes;
}

}  // namespace zorpgen
