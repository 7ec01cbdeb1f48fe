// Helpers shared by every subsystem: the one random generator and the sine table.
#pragma once
#include <cstdint>

namespace zorp {

// Linear congruential generator: state starts at 1 and is never seeded, so every
// run draws the same sequence. Results lie in 0..32767.
int rand();
// Puts the generator back to its starting state (tests only).
void randReset();

// One full period of 32767*sin(2*pi*k/1024), rounded, with ten stored exceptions.
constexpr int sineTableLength = 1024;
extern const int16_t sineTable[sineTableLength];

}  // namespace zorp
