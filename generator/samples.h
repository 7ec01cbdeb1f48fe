// The 25 samples of the sound track, snd/sample-0.wav to -24.wav: drums 0 to 9, bass 10
// to 13, chords and melody 14 to 21, effects 22 to 24, all at 120 beats a minute in A
// minor, each a second or less, and the WAVE bytes they are written as.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "demo/ZORPDEMO.h"

namespace zorpgen {

class Track;

// The kinds of sample: the kick, boom, snare and clap; the other drums and cymbals; bass;
// chords and melody; effects. The contact sheet draws each kind in a colour of its own.
enum class SampleFamily { drum, percussion, bass, tune, effect };

struct SampleRecipe {
    const char *label;
    SampleFamily family;
    int length;  // values; a full second loops, a shorter sample ends in silence
    int peak;    // loudest value after levelling
    void (*render)(Track &);
};

extern const SampleRecipe sampleRecipes[bankCount];
std::string sampleFileName(int index);                        // the demo's file of sample index, "snd/sample-0.wav" ...
std::vector<int16_t> makeSample(const SampleRecipe &recipe);  // levelled to its peak; a loop has no offset
std::vector<uint8_t> wavBytes(const std::vector<int16_t> &sample);  // 16-bit mono PCM at 44100 Hz, 44-byte header

}  // namespace zorpgen
