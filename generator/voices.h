// The voices the samples are played on: the time base (44100 values a second, 120 beats a
// minute), envelopes, band-limited oscillators, noise, a state-variable filter, the track
// a sample is mixed into, and the drums and tuned instruments that play into a track.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "audio/SDLSND.h"

namespace zorpgen {

constexpr int rate = SDLSNDRate;  // the audio output's, which plays the samples as they are
constexpr int secondLength = rate;

// Position of a step when a second holds perSecond steps (120 beats a minute: 8 sixteenths).
constexpr int stepStart(int step, int perSecond = 8) { return int(int64_t(step) * rate / perSecond); }

uint32_t phaseIncrement(int64_t milliHertz);  // phase units (2^32 a period) per value
int64_t noteMilliHertz(int note);             // equal temperament from A4 = 440 Hz, by MIDI note number (A4 = 69)
// Whole hertz in thousandths, the unit every pitch here is given in.
constexpr int64_t hertz(int64_t wholeHertz) { return wholeHertz * 1000; }

int64_t falling(int64_t t, int64_t length, int power);  // 1 at t = 0 to 0 at length: (1 - t / length) ^ power
int64_t rising(int64_t t, int64_t length);              // 0 at t = 0 rising straight to 1 at length
int64_t softClip(int64_t x);                            // x - 4/27 x^3 on -1.5..1.5, flat beyond

// White noise in Q16 from a linear congruential generator; each seed its own sequence.
class Noise {
  public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    int64_t next() {  // Q16, -1..1
        state_ = state_ * 1664525u + 1013904223u;
        return int64_t(int32_t(state_) >> 15);
    }

  private:
    uint32_t state_;
};

int64_t sawWave(uint32_t phase, uint32_t increment);                    // -1..1, its step smoothed against aliasing
int64_t pulseWave(uint32_t phase, uint32_t increment, uint32_t width);  // high for width phase units

// Two-pole state-variable filter, run twice per sample: with the cutoff kept below
// 13 kHz it stays stable for every damping up to 1.75.
class Filter {
  public:
    // cutoff in thousandths of a hertz; damping from 7/4 (soft) down toward 0 (ringing).
    void run(int64_t input, int64_t cutoff, int64_t damping);
    int64_t low = 0, band = 0, high = 0;
};

// One sample being made. A loop wraps whatever runs past its end round to its start,
// so a tail rings on into the next pass and the loop point never clicks.
class Track {
  public:
    Track(int length, bool loops) : values_(size_t(length), 0), loops_(loops) {}
    int length() const { return int(values_.size()); }
    void add(int64_t index, int64_t value) {
        if (loops_)
            index %= length();
        else if (index >= length())
            return;
        values_[size_t(index)] += value;
    }
    std::vector<int64_t> &values() { return values_; }

  private:
    std::vector<int64_t> values_;
    bool loops_;
};

// Drums, one hit each from start; every seed gives its own noise. Pitches are in
// thousandths of a hertz (a kick's falls from top to bottom), levels in Q16.
void kick(Track &track, int start, int length, int64_t top, int64_t bottom, uint32_t seed);
void snare(Track &track, int start, int64_t level, uint32_t seed);
void clap(Track &track, int start, uint32_t seed);
void hat(Track &track, int start, int length, int64_t level, uint32_t seed);
void ride(Track &track, int start, int64_t level, uint32_t seed);
void tom(Track &track, int start, int64_t milliHertz, uint32_t seed);
void rimshot(Track &track, int start, uint32_t seed);
void shaker(Track &track, int start, int length, int64_t level, uint32_t seed);

// Tuned voices, by MIDI note number; bright (thousandths of a hertz) is how far a
// filter's cutoff starts above its resting point.
void bassNote(Track &track, int start, int length, int note, int64_t bright);  // a saw through a closing low-pass
void subNote(Track &track, int start, int length, int note);                   // a rounded sine
// Three detuned saws a note; the seed scatters their starting phases.
void chordHit(Track &track, int start, int length, const std::vector<int> &notes, int64_t bright, uint32_t seed);
void pluckString(Track &track, int start, int length, int note, uint32_t seed);     // noise round a one-period delay
void bell(Track &track, int start, int length, int note);                           // two sines, frequency modulation
void organHit(Track &track, int start, int length, const std::vector<int> &notes);  // five drawbars a note

}  // namespace zorpgen
