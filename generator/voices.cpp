// The synthesis: pitches, envelopes and oscillators in integer arithmetic, the filter,
// and the drums and tuned voices that every sample recipe plays.
#include "generator/voices.h"

#include <algorithm>
#include <array>

#include "generator/maths.h"

namespace zorpgen {

// A phase is a 32-bit fraction of a turn, so the increment is frequency * 2^32 / rate; milliHertz
// needs rate * 1000 as the divisor. At 44100 Hz, 440 Hz gives 42852281. The shift needs milliHertz
// below 2^31.
uint32_t phaseIncrement(int64_t milliHertz) { return uint32_t((milliHertz << 32) / (int64_t(rate) * 1000)); }

int64_t noteMilliHertz(int note) {
    constexpr int64_t semitone[12] = {65536, 69433, 73562,  77936,  82570,  87480,
                                      92682, 98193, 104032, 110218, 116772, 123715};
    const int offset = note - 69;
    // Octaves are floored, so negative offsets round down. Note 60 has offset -9, octave -1 and
    // index 3, giving 440000 * 77936 >> 16 = 523251, halved to 261625 milliHertz.
    const int octave = offset >= 0 ? offset / 12 : -((11 - offset) / 12);
    const int64_t within = 440000 * semitone[offset - octave * 12] >> 16;
    return octave >= 0 ? within << octave : within >> -octave;
}

// Gives ((length - t) / length) to the given power in Q16: unity before the start and 0 from
// length on. The two guards mean a length of 0 never divides.
int64_t falling(int64_t t, int64_t length, int power) {
    if (t <= 0) return unity;
    if (t >= length) return 0;
    return powerQ16((length - t) * unity / length, power);
}
int64_t rising(int64_t t, int64_t length) {
    if (t <= 0) return 0;
    if (t >= length) return unity;
    return t * unity / length;
}

int64_t softClip(int64_t x) {
    x = clamp(x, -3 * unity / 2, 3 * unity / 2);
    // A cubic, x - 4x³/27, on input clamped to ±1.5. At 1.5 it gives 1.0 with a slope of 0, so
    // loud input flattens smoothly at about unity.
    return x - ((((x * x) >> 16) * x >> 16) * 4 / 27);
}

// A saw with its step smoothed over one sample each side (polynomial band limiting).
int64_t sawWave(uint32_t phase, uint32_t increment) {
    // phase >> 15 runs from 0 to 2 * unity, so the ramp spans -unity to unity. step is the
    // increment as a Q16 fraction of a turn, at least 1. Within one step either side of the wrap,
    // a quadratic softens the jump.
    int64_t value = int64_t(phase >> 15) - unity;
    const int64_t step = std::max<int64_t>(increment >> 16, 1);
    const int64_t position = phase >> 16;
    if (position < step) {
        const int64_t t = position * unity / step;
        value -= 2 * t - (t * t >> 16) - unity;
    } else if (position > unity - step) {
        const int64_t t = (position - unity) * unity / step;
        value -= (t * t >> 16) + 2 * t + unity;
    }
    return value;
}
int64_t pulseWave(uint32_t phase, uint32_t increment, uint32_t width) {
    // Two saws a width apart subtract to a pulse whose duty cycle is width / 2^32; halving brings
    // it back to about ±unity.
    return (sawWave(phase, increment) - sawWave(phase + width, increment)) / 2;
}

void Filter::run(int64_t input, int64_t cutoff, int64_t damping) {
    // A state-variable filter, run twice per sample. The coefficient is 2 sin(pi * cutoff / (2 *
    // rate)): a quarter of the phase increment is that angle for the doubled rate. damping acts as
    // 1 / Q. low, band and high keep their values between calls.
    const int64_t f = 2 * sine(phaseIncrement(clamp(cutoff, hertz(20), hertz(13000))) / 4);
    for (int pass = 0; pass < 2; pass++) {
        low += f * band >> 16;
        high = input - low - (damping * band >> 16);
        band += f * high >> 16;
    }
}

// ---- drums

void kick(Track &track, int start, int length, int64_t top, int64_t bottom, uint32_t seed) {
    Noise noise(seed);
    uint32_t phase = 0;
    for (int t = 0; t < length; t++) {
        // The pitch falls from top to bottom along a cubic over the first quarter. The body is a
        // sine driven 1.5 times into softClip with a squared decay. The click is noise dying over
        // 160 values after a 4-value ramp, at a quarter level from the shift of 18.
        const int64_t pitch = bottom + ((top - bottom) * falling(t, length / 4, 3) >> 16);
        phase += phaseIncrement(pitch);
        const int64_t body = softClip(sine(phase) * 3 / 2) * falling(t, length, 2) >> 16;
        const int64_t click = (noise.next() * falling(t, 160, 2) >> 16) * rising(t, 4) >> 18;
        track.add(start + t, body + click);
    }
}

void snare(Track &track, int start, int64_t level, uint32_t seed) {
    Noise noise(seed);
    Filter colour;
    uint32_t low = 0, high = 0;
    const int length = rate / 4;
    for (int t = 0; t < length; t++) {
        low += phaseIncrement(hertz(180) + hertz(60) * falling(t, 600, 2) / unity);
        high += phaseIncrement(hertz(330));
        const int64_t tone = (sine(low) + sine(high) / 2) * falling(t, 3500, 2) >> 16;
        colour.run(noise.next(), hertz(5200), unity);
        const int64_t rattle = (colour.band + colour.high / 2) * falling(t, length, 3) >> 16;
        track.add(start + t, (tone * 7 / 10 + rattle) * rising(t, 8) / unity * level >> 16);
    }
}

void clap(Track &track, int start, uint32_t seed) {
    Noise noise(seed);
    Filter body;
    constexpr int burst = 400;  // 9 ms between the hands of the clap
    const int length = rate / 4;
    for (int t = 0; t < length; t++) {
        body.run(noise.next(), hertz(1200), unity * 6 / 10);
        // For the first 1200 values, each 400-value burst restarts a squared decay; a fourth-power
        // decay covers the rest. With a negative t, falling returns unity, so the tail's value
        // does no harm before it is replaced.
        int64_t envelope = falling(t - 3 * burst, length - 3 * burst, 4);
        if (t < 3 * burst) envelope = falling(t % burst, burst, 2);
        track.add(start + t, body.band * envelope / unity * rising(t % burst, 6) >> 16);
    }
}

namespace {

// Six square waves at unrelated pitches, high-passed: a metallic cymbal colour.
int64_t metal(std::array<uint32_t, 6> &phases, const std::array<int64_t, 6> &milliHertz) {
    int64_t sum = 0;
    for (size_t i = 0; i < phases.size(); i++) {
        phases[i] += phaseIncrement(milliHertz[i]);
        // The first half of each turn counts +unity and the second -unity; dividing the sum by six
        // keeps it within ±unity.
        sum += phases[i] < 0x80000000u ? unity : -unity;
    }
    return sum / 6;
}
constexpr std::array<int64_t, 6> metalHertz = {hertz(205) + 300, hertz(304) + 400, hertz(369) + 600,
                                               hertz(522) + 700, hertz(540),       hertz(800)};

}  // namespace

void hat(Track &track, int start, int length, int64_t level, uint32_t seed) {
    Noise noise(seed);
    Filter bright, soft;
    std::array<uint32_t, 6> phases{};
    for (int t = 0; t < length; t++) {
        const int64_t source = metal(phases, metalHertz) + noise.next() / 2;
        // bright's high-pass output at 7500 Hz feeds soft, and soft's low-pass output is what is
        // added, with a cubic decay and a 10-value attack.
        bright.run(source, hertz(7500), unity * 9 / 10);
        soft.run(bright.high, hertz(13000), unity * 3 / 2);  // takes the fizz off the top
        track.add(start + t, soft.low * falling(t, length, 3) / unity * rising(t, 10) / unity * level >> 16);
    }
}

void ride(Track &track, int start, int64_t level, uint32_t seed) {
    Noise noise(seed);
    Filter bright;
    std::array<uint32_t, 6> phases{};
    const int length = rate * 7 / 10;
    for (int t = 0; t < length; t++) {
        const int64_t source = metal(phases, metalHertz) + noise.next() / 4;
        bright.run(source, hertz(5500), unity / 3);
        // The ping's phase is t times the increment; the cast keeps the low 32 bits, the phase
        // modulo a turn. It is a 3200 Hz sine fading over 3000 values at a quarter level.
        const int64_t ping = sine(uint32_t(int64_t(t) * phaseIncrement(hertz(3200)))) * falling(t, 3000, 2) >> 18;
        track.add(start + t, ((bright.band + bright.high) / 2 + ping) * falling(t, length, 2) / unity * rising(t, 10) /
                                     unity * level >>
                                 16);
    }
}

void tom(Track &track, int start, int64_t milliHertz, uint32_t seed) {
    Noise noise(seed);
    uint32_t phase = 0;
    const int length = rate * 3 / 10;
    for (int t = 0; t < length; t++) {
        // The pitch starts 1.6 times higher and glides down to milliHertz over the first third of
        // the note.
        phase += phaseIncrement(milliHertz + milliHertz * 6 / 10 * falling(t, length / 3, 2) / unity);
        const int64_t body = sine(phase) * falling(t, length, 2) >> 16;
        const int64_t skin = (noise.next() * falling(t, 900, 2) >> 16) / 6;
        track.add(start + t, (body + skin) * rising(t, 6) >> 16);
    }
}

void rimshot(Track &track, int start, uint32_t seed) {
    Noise noise(seed);
    Filter crack;
    uint32_t wood = 0, shell = 0;
    const int length = rate / 10;
    for (int t = 0; t < length; t++) {
        wood += phaseIncrement(hertz(1720));
        shell += phaseIncrement(hertz(470));
        crack.run(noise.next(), hertz(3000), unity / 2);
        const int64_t tone = (sine(wood) * falling(t, 1400, 2) + sine(shell) * falling(t, 2600, 2)) >> 16;
        track.add(start + t, (tone + crack.band * falling(t, 700, 2) / unity) * rising(t, 4) >> 16);
    }
}

void shaker(Track &track, int start, int length, int64_t level, uint32_t seed) {
    Noise noise(seed);
    Filter grain;
    const int attack = length / 3;
    for (int t = 0; t < length; t++) {
        grain.run(noise.next(), hertz(9000), unity * 7 / 10);
        const int64_t envelope = t < attack ? powerQ16(rising(t, attack), 2) : falling(t - attack, length - attack, 2);
        track.add(start + t, grain.band * envelope / unity * level >> 16);
    }
}

// ---- tuned voices

// A saw bass note through a resonant low-pass whose cutoff falls from bright to dark.
void bassNote(Track &track, int start, int length, int note, int64_t bright) {
    Filter tone;
    uint32_t saw = 0, sub = 0;
    const uint32_t increment = phaseIncrement(noteMilliHertz(note));
    // The note sounds for length values and releases over 400 more, so it writes length + 400
    // values.
    for (int t = 0; t < length + 400; t++) {
        saw += increment;
        sub += increment / 2;
        // The cutoff starts at 180 Hz plus bright and falls back to 180 Hz along a cubic. A
        // damping of unity / 2 gives the filter its resonance.
        tone.run(sawWave(saw, increment) + sine(sub) / 2, hertz(180) + bright * falling(t, length, 3) / unity,
                 unity / 2);
        const int64_t gate = t < length ? rising(t, 80) : falling(t - length, 400, 1);
        track.add(start + t, softClip(tone.low) * gate >> 16);
    }
}

void subNote(Track &track, int start, int length, int note) {
    uint32_t phase = 0;
    const uint32_t increment = phaseIncrement(noteMilliHertz(note));
    for (int t = 0; t < length + 600; t++) {
        phase += increment;
        const int64_t gate = t < length ? rising(t, 220) : falling(t - length, 600, 2);
        // phase * 2 wraps mod 2^32 to the octave above, added at a quarter level. The 5/4 drive
        // pushes the sum into softClip.
        const int64_t tone = softClip((sine(phase) + sine(phase * 2) / 4) * 5 / 4);
        track.add(start + t, tone * gate >> 16);
    }
}

// A supersaw chord: three detuned saws per note.
void chordHit(Track &track, int start, int length, const std::vector<int> &notes, int64_t bright, uint32_t seed) {
    Noise scatter(seed);
    std::vector<uint32_t> phases;
    std::vector<uint32_t> increments;
    for (int note : notes) {
        for (int spread : {-7, 0, 6}) {
            const int64_t milliHertz = noteMilliHertz(note);
            // spread is in thousandths, so each note gets saws 0.7 percent flat, in tune and 0.6
            // percent sharp.
            increments.push_back(phaseIncrement(milliHertz + milliHertz * spread / 1000));
            phases.push_back(uint32_t(scatter.next()) << 14);
        }
    }
    Filter tone;
    for (int t = 0; t < length; t++) {
        int64_t sum = 0;
        for (size_t i = 0; i < phases.size(); i++) {
            phases[i] += increments[i];
            sum += sawWave(phases[i], increments[i]);
        }
        // The sum is divided by the number of saws, so notes must not be empty, then doubled. The
        // low-pass cutoff falls from 500 Hz plus bright to 500 Hz.
        tone.run(sum / int64_t(phases.size()) * 2, hertz(500) + bright * falling(t, length, 2) / unity, unity * 3 / 4);
        track.add(start + t, tone.low * falling(t, length, 2) / unity * rising(t, 60) >> 16);
    }
}

void pluckString(Track &track, int start, int length, int note, uint32_t seed) {
    Noise noise(seed);
    // The averaging adds half a sample of delay, so the truncated length tunes it.
    const int delay = int(int64_t(rate) * 1000 / noteMilliHertz(note));
    std::vector<int64_t> line(size_t(delay), 0);
    Filter soften;
    for (auto &value : line) {
        soften.run(noise.next(), hertz(3500), unity);
        value = soften.low;
    }
    int64_t previous = 0;
    for (int t = 0; t < length; t++) {
        const size_t at = size_t(t % delay);
        const int64_t out = line[at];
        // Each pass averages a value with the one before it, taking off the highs. Using 1018 /
        // 2048 instead of a half loses about 0.6 percent more each time round, so the string dies
        // away.
        line[at] = (out + previous) * 1018 / 2048;
        previous = out;
        track.add(start + t, out * rising(t, 20) / unity * falling(t, length, 1) >> 16);
    }
}

// Two sines, the modulator at 3.5 times the carrier: a bell.
void bell(Track &track, int start, int length, int note) {
    uint32_t carrier = 0, modulator = 0;
    const int64_t milliHertz = noteMilliHertz(note);
    for (int t = 0; t < length; t++) {
        carrier += phaseIncrement(milliHertz);
        modulator += phaseIncrement(milliHertz * 7 / 2);
        // The modulation depth, in phase units out of 2^32, falls from 1200000000 to 300000000
        // over the first third of the note.
        const int64_t depth = 300000000 + int64_t(900000000) * falling(t, length / 3, 2) / unity;
        const int64_t tone = sine(carrier + uint32_t((sine(modulator) * depth) >> 16));
        track.add(start + t, tone * falling(t, length, 3) / unity * rising(t, 30) >> 16);
    }
}

void organHit(Track &track, int start, int length, const std::vector<int> &notes) {
    constexpr int harmonics[5] = {1, 2, 3, 4, 6};
    constexpr int64_t drawbar[5] = {unity, unity * 7 / 10, unity / 2, unity * 3 / 10, unity / 5};
    // Each harmonic of each note is a separate pass over the track, adding its sine at its drawbar
    // level with a 300-value release after length.
    for (int note : notes) {
        const int64_t milliHertz = noteMilliHertz(note);
        for (int h = 0; h < 5; h++) {
            uint32_t phase = 0;
            const uint32_t increment = phaseIncrement(milliHertz * harmonics[h]);
            for (int t = 0; t < length + 300; t++) {
                phase += increment;
                const int64_t gate = t < length ? rising(t, 90) : falling(t - length, 300, 1);
                // The 6 Hz tremolo takes its phase from start + t, so all partials wobble
                // together, between 7/8 and 9/8 of unity.
                const int64_t wobble = unity - sine(uint32_t(int64_t(start + t) * phaseIncrement(hertz(6)))) / 8;
                track.add(start + t, sine(phase) * drawbar[h] / unity * gate / unity * wobble >> 18);
            }
        }
    }
}

}  // namespace zorpgen
