// Integer maths shared by everything the generator draws and synthesises: Q16 fixed
// point, the sine table and its inverse, square roots and powers. No floating point
// decides a single bit, so every build on every machine writes the same bytes.
#pragma once
#include <array>
#include <cstdint>

namespace zorpgen {

constexpr int64_t unity = 1 << 16;  // Q16: the unit of every gain, envelope and signal

// sin over one period of 2^32 phase units, in Q16, interpolated from a 4096-entry table
// that an integer Taylor series fills, so no floating point decides a single bit.
class SineTable {
  public:
    static constexpr int tablePeriod = 4096;

    SineTable();

    int64_t operator()(uint32_t phase) const {
        const uint32_t index = phase >> 20;
        const int64_t fraction = (phase >> 4) & 0xFFFF;
        return table_[index] + (((table_[index + 1] - table_[index]) * fraction) >> 16);
    }

  private:
    std::array<int64_t, tablePeriod + 1> table_{};
};

extern const SineTable sine;

constexpr uint32_t quarterTurn = 1u << 30;

int64_t arcSine(int64_t value);       // the phase in -quarterTurn..quarterTurn whose sine is value (Q16, -1..1)
uint64_t squareRoot(uint64_t value);  // rounded down
int64_t powerQ16(int64_t base, int exponent);  // base (Q16) to a whole power, in Q16
int64_t clamp(int64_t value, int64_t low, int64_t high);

}  // namespace zorpgen
