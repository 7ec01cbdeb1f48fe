// The generator's integer maths: the sine table, filled by an integer Taylor series, the
// arc sine found by bisection on it, integer square roots and Q16 powers.
#include "generator/maths.h"

#include <algorithm>

namespace zorpgen {

// The quarter period is computed in Q30 and the other three quarters are mirrored from it, so the
// table is exactly odd and symmetric about each quarter turn.
SineTable::SineTable() {
    constexpr int quarterPeriod = tablePeriod / 4;
    constexpr int64_t halfPiQ30 = 1686629713;  // pi / 2 * 2^30
    std::array<int64_t, quarterPeriod + 1> quarter{};
    for (int k = 0; k <= quarterPeriod; k++) {
        const int64_t x = halfPiQ30 * k / quarterPeriod;
        const int64_t xSquared = (x * x) >> 30;
        int64_t term = x;
        int64_t sum = x;
        for (int n = 1; n <= 6; n++) {
            // Each term is the previous one times -x²/((2n)(2n+1)), so n = 6 reaches the x^13/13!
            // term.
            term = -((term * xSquared) >> 30) / ((2 * n) * (2 * n + 1));
            sum += term;
        }
        // Q30 to Q16, rounded to nearest: half of 2^14 is added before the shift.
        quarter[k] = (sum + (1 << 13)) >> 14;
    }
    for (int k = 0; k < tablePeriod; k++) {
        const int half = k % (tablePeriod / 2);
        const int64_t value = quarter[half <= quarterPeriod ? half : tablePeriod / 2 - half];
        table_[k] = k < tablePeriod / 2 ? value : -value;
    }
    // operator() reads index + 1 for indices up to 4095, so this extra entry repeats entry 0 for
    // the wrap.
    table_[tablePeriod] = table_[0];
}

const SineTable sine;

int64_t arcSine(int64_t value) {
    int64_t low = -int64_t(quarterTurn);
    int64_t high = quarterTurn;
    while (high - low > 1) {
        const int64_t middle = (low + high) / 2;
        // Negative phases cast to the last half-period, where the table is negative, so sine rises
        // across the whole search and low keeps the largest phase not above value.
        if (sine(uint32_t(middle)) <= value)
            low = middle;
        else
            high = middle;
    }
    return low;
}

// Digit by digit: for 10, bit starts at 4, keeping 4 leaves root 4 and rest 6, then bit 1 gives
// root 3.
uint64_t squareRoot(uint64_t value) {
    uint64_t root = 0;
    uint64_t bit = uint64_t(1) << 62;
    while (bit > value) bit >>= 2;
    while (bit != 0) {
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return root;
}

int64_t powerQ16(int64_t base, int exponent) {
    // Exponent 0 returns unity; every product is shifted back by 16, so each step rounds down.
    int64_t result = unity;
    for (; exponent > 0; exponent >>= 1) {
        if (exponent & 1) result = (result * base) >> 16;
        base = (base * base) >> 16;
    }
    return result;
}

int64_t clamp(int64_t value, int64_t low, int64_t high) { return std::min(std::max(value, low), high); }

}  // namespace zorpgen
