// SMP: the sound sample. Values are signed 32-bit and all arithmetic wraps at 32 bits
// (done in unsigned, so it is defined); only SMPToRaw clips. Storage is zero-filled,
// so slots that were never written read as silence.
#include "audio/SMP.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/shared.h"

namespace {

// Bytes in one stored value; every memcpy, memmove and memset length is a count of values times
// this.
constexpr int32_t slotBytes = sizeof(int32_t);
constexpr int32_t defaultCapacity = 32;
constexpr int32_t rawCapacity = 1024;

// bitsOf and wrap keep the 32-bit pattern, so sums, differences and products taken on the unsigned
// form wrap modulo 2^32 instead of overflowing a signed int.
int32_t wrap(uint32_t value) { return static_cast<int32_t>(value); }
uint32_t bitsOf(int32_t value) { return static_cast<uint32_t>(value); }

// A sample whose block could not be had in SMPNew has data null; every operation that reads values
// refuses it through this test.
bool hasValues(const SMP *s) { return s && s->data; }

int32_t clip(int32_t value, int32_t lo, int32_t hi) { return value < lo ? lo : value > hi ? hi : value; }

// Appends one value, doubling the capacity when full; false when it cannot grow.
bool append(SMP *s, int32_t value) {
    // SMPIns reports failure only through the silent hook, so success is read from the size having
    // grown by one.
    const int32_t before = s->size;
    SMPIns(s, value, s->size);
    return s->size != before;
}

// Decimal digits of a value's magnitude; 0 has one digit.
size_t digitCount(int64_t value) {
    // Example: -120 gives 3; the minus sign is counted by the caller.
    uint64_t magnitude = value < 0 ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
    size_t digits = 1;
    while (magnitude >= 10) {
        magnitude /= 10;
        digits++;
    }
    return digits;
}

using zorp::isDigit;

// A zero-filled block of n values; null, after the error hook, when it cannot be had.
int32_t *newBlock(int32_t n) {
    // calloc zero-fills, which is what makes unwritten slots read as silence after any growth.
    int32_t *block = static_cast<int32_t *>(std::calloc(static_cast<size_t>(n), slotBytes));
    if (!block) SMPError();
    return block;
}

// The sample's values rotated so that new[i] = old[(i + shift) mod size], with the
// block handed to s; the sample stays as it was when the new block cannot be had.
void rotate(SMP *s, int64_t shift) {
    // Both callers refuse an empty sample, so size is at least 1 and the modulus below is defined.
    const int32_t size = s->size;
    int32_t *rotated = newBlock(size);
    if (!rotated) return;
    // Brings any shift, negative included, into 0..size-1. Example: size 5, shift -7: -7 % 5 is
    // -2, plus 5 is 3, so new[i] = old[(i + 3) mod 5], the same as rotating left by 3.
    const int64_t start = ((shift % size) + size) % size;
    for (int32_t i = 0; i < size; i++) rotated[i] = s->data[(i + start) % size];
    std::free(s->data);
    s->data = rotated;
    // The new block holds exactly size values, so capacity shrinks to size and the next insert
    // must grow again.
    s->capacity = size;
}

using zorp::putBytes;

}  // namespace

// Empty, so a refusal shows only in the returned value or in the sample being left unchanged.
void SMPError() {}

SMP *SMPNew() {
    // calloc leaves size, capacity and data at zero; if the block request below fails, the record
    // is still returned, with data null and capacity 0.
    SMP *s = static_cast<SMP *>(std::calloc(1, sizeof(SMP)));
    if (!s) return nullptr;
    SMPSetCapacity(s, defaultCapacity);
    return s;
}

void SMPFree(SMP **s) {
    // A null handle or a null record is refused and nothing is freed.
    if (!s || !*s) return SMPError();
    std::free((*s)->data);
    std::free(*s);
    *s = nullptr;
}

SMP *SMPCopy(SMP *s) {
    if (!hasValues(s)) {
        SMPError();
        return nullptr;
    }
    SMP *copy = SMPNew();
    if (!copy) return nullptr;
    // An empty source skips this and the copy keeps SMPNew's 32 slots; otherwise the copy gets
    // exactly size slots.
    if (s->size > 0 && !SMPSetCapacity(copy, s->size)) {
        SMPFree(&copy);
        return nullptr;
    }
    // Catches a copy whose SMPNew block failed, which the empty-source path would otherwise let
    // through.
    if (!copy->data) {
        SMPFree(&copy);
        return nullptr;
    }
    std::memcpy(copy->data, s->data, static_cast<size_t>(s->size) * slotBytes);
    copy->size = s->size;
    return copy;
}

bool SMPEqual(SMP *a, SMP *b) {
    // Two null or blockless samples compare unequal; the loop runs from the end, which does not
    // change the result.
    if (!hasValues(a) || !hasValues(b) || a->size != b->size) return false;
    for (int32_t i = a->size - 1; i >= 0; i--) {
        if (a->data[i] != b->data[i]) return false;
    }
    return true;
}

char *SMPToASCII(SMP *s) {
    if (!s) {
        SMPError();
        return nullptr;
    }
    // "SMP{", the line feed after the count, "}\n" and the zero take 8; each value
    // takes its digits, a minus sign and a line feed.
    size_t length = digitCount(s->size) + 8;
    // Example: size 2 with values 5 and -12 reserves 1 + 8 + 3 + 4 = 16 bytes for
    // "SMP{2\n5\n-12\n}\n" and its zero, which need 15; each non-negative value leaves a byte
    // spare.
    for (int32_t i = 0; i < s->size; i++) length += digitCount(s->data[i]) + 2;
    char *text = static_cast<char *>(std::calloc(length, 1));
    if (!text) return nullptr;
    if (s->size == 0) {
        std::snprintf(text, length, "SMP{}\n");
        return text;
    }
    char *end = text + length;
    // snprintf returns the characters written, so at always points at the zero ending the text so
    // far.
    char *at = text + std::snprintf(text, length, "SMP{%ld\n", static_cast<long>(s->size));
    for (int32_t i = 0; i < s->size; i++) {
        at += std::snprintf(at, end - at, "%ld\n", static_cast<long>(s->data[i]));
    }
    std::snprintf(at, end - at, "}\n");
    return text;
}

SMP *SMPFromASCII(const char *text) {
    if (!text) {
        SMPError();
        return nullptr;
    }
    const char *at = std::strstr(text, "SMP");
    if (!at) return nullptr;
    at = std::strchr(at, '{');
    if (!at) return nullptr;
    // Skips to the first digit; a '}' met first leaves count 0 and gives an empty sample, and a
    // minus sign before the count is skipped, not read.
    at++;
    while (*at && *at != '}' && !isDigit(*at)) at++;

    // The count, saturated just above the largest size a sample can have.
    int64_t count = 0;
    while (isDigit(*at)) {
        // Past INT32_MAX the digits are still consumed but no longer added, so count cannot
        // overflow.
        if (count <= INT32_MAX) count = count * 10 + (*at - '0');
        at++;
    }
    SMP *s = SMPNew();
    if (!s) return nullptr;
    if (count == 0) return s;

    // Each value needs at least one character. A count the rest of the text can hold
    // sizes the sample; a larger one is not believed, and the values are appended as
    // they are found until the text ends.
    const bool believed = count <= static_cast<int64_t>(std::strlen(at));
    if (believed && !SMPSetCapacity(s, static_cast<int32_t>(count))) {
        SMPFree(&s);
        return nullptr;
    }
    int32_t read = 0;
    for (; read < count; read++) {
        while (*at && *at != '-' && !isDigit(*at)) at++;
        if (!*at) break;
        const bool negative = *at == '-';
        if (negative) at++;
        uint32_t magnitude = 0;
        // The magnitude wraps modulo 2^32 on long digit runs; a '-' with no digits after it reads
        // as 0.
        for (; isDigit(*at); at++) magnitude = magnitude * 10 + static_cast<uint32_t>(*at - '0');
        // Negation is done unsigned: "-5" gives 0u - 5, whose bit pattern wrap turns back into -5.
        const int32_t value = wrap(negative ? 0u - magnitude : magnitude);
        if (believed) {
            s->data[read] = value;
        } else if (!append(s, value)) {
            break;
        }
    }
    // A believed count stands even when the text ends early: the missing values read 0.
    s->size = believed ? static_cast<int32_t>(count) : read;
    return s;
}

SMP *SMPSetCapacity(SMP *s, int32_t n) {
    // n below 1 is refused, so a capacity of 0 is reached only through SMPNew.
    if (!s || n < 1) {
        SMPError();
        return nullptr;
    }
    int32_t *block = newBlock(n);
    if (!block) return nullptr;
    // Shrinking cuts size to n and drops the values past it; growing keeps them, and the new slots
    // read 0.
    if (s->size > n) s->size = n;
    if (s->data) std::memcpy(block, s->data, static_cast<size_t>(s->size) * slotBytes);
    std::free(s->data);
    s->data = block;
    s->capacity = n;
    return s;
}

void SMPSetSize(SMP *s, int32_t n) {
    if (!s) return SMPError();
    if (n < 0) n = 0;
    // Within capacity only size changes and no block is made; past it the block becomes exactly n,
    // and on failure size stays as it was.
    if (n > s->capacity && !SMPSetCapacity(s, n)) return;
    s->size = n;
}

int32_t SMPGet(SMP *s, int32_t index) {
    if (!hasValues(s) || index < 0 || index >= s->size) {
        SMPError();
        return 0;
    }
    return s->data[index];
}

int32_t SMPSet(SMP *s, int32_t value, int32_t index) {
    if (!hasValues(s) || index < 0 || index >= s->size) {
        SMPError();
        return 0;
    }
    s->data[index] = value;
    return value;
}

void SMPIns(SMP *s, int32_t value, int32_t index) {
    if (!s || index < 0 || index > s->size) return SMPError();
    if (s->size >= s->capacity) {
        if (s->capacity == INT32_MAX) return SMPError();
        // Example: capacity 0 grows to 32, 32 to 64, and anything above INT32_MAX / 2 to
        // INT32_MAX, so the doubling cannot overflow.
        const int32_t grown = s->capacity == 0              ? defaultCapacity
                              : s->capacity > INT32_MAX / 2 ? INT32_MAX
                                                            : 2 * s->capacity;
        if (!SMPSetCapacity(s, grown)) return;
    }
    // memmove because the ranges overlap; index equal to size moves nothing and appends.
    std::memmove(s->data + index + 1, s->data + index, static_cast<size_t>(s->size - index) * slotBytes);
    s->data[index] = value;
    s->size++;
}

int32_t SMPDel(SMP *s, int32_t index) {
    if (!hasValues(s) || index < 0 || index >= s->size) {
        SMPError();
        return -1;
    }
    std::memmove(s->data + index, s->data + index + 1, static_cast<size_t>(s->size - index - 1) * slotBytes);
    s->size--;
    return s->size;
}

int32_t SMPFind(SMP *s, int32_t value, int32_t from) {
    if (!hasValues(s)) {
        SMPError();
        return -1;
    }
    // A negative from starts at 0; a from at or past size finds nothing.
    for (int32_t i = from < 0 ? 0 : from; i < s->size; i++) {
        if (s->data[i] == value) return i;
    }
    return -1;
}

SMP *SMPZero(SMP *s) {
    if (!s) {
        SMPError();
        return nullptr;
    }
    if (s->data) std::memset(s->data, 0, static_cast<size_t>(s->size) * slotBytes);
    return s;
}

void SMPCopyRange(SMP *src, SMP *dst, int32_t count, int32_t from, int32_t to) {
    if (!hasValues(src) || !hasValues(dst) || from < 0 || to < 0) return SMPError();
    // The sums are taken in 64 bits so a large count or offset cannot wrap past the check; a
    // negative count passes it and then changes nothing.
    if (int64_t{from} + count > src->size || int64_t{to} + count > dst->size) return SMPError();
    if (count <= 0) return;
    // src may be dst, with the ranges overlapping.
    std::memmove(dst->data + to, src->data + from, static_cast<size_t>(count) * slotBytes);
}

void SMPInsSub(SMP *dst, SMP *src, int32_t index) {
    if (!dst || !src || index < 0 || index > dst->size) return SMPError();
    const int32_t oldSize = dst->size;
    const int32_t added = src->size;
    const int64_t total = int64_t{oldSize} + added;
    // Summed in 64 bits, so two large sizes are refused rather than wrapping.
    if (total > INT32_MAX) return SMPError();
    // Returns before SMPSetCapacity, which would refuse a capacity of 0.
    if (total == 0) return;
    // Always makes a new block of exactly total slots, even when the old one had room.
    if (!SMPSetCapacity(dst, static_cast<int32_t>(total))) return;
    dst->size = static_cast<int32_t>(total);
    std::memmove(dst->data + index + added, dst->data + index, static_cast<size_t>(oldSize - index) * slotBytes);
    if (added == 0) return;
    if (src != dst) {
        std::memcpy(dst->data + index, src->data, static_cast<size_t>(added) * slotBytes);
        return;
    }
    // Inserting a sample into itself: its values from index on now sit `added` slots
    // higher. The reads (below index, or from index + added on) never meet the writes.
    for (int32_t k = 0; k < added; k++) dst->data[index + k] = dst->data[k < index ? k : k + added];
}

SMP *SMPGetSub(SMP *s, int32_t start, int32_t end) {
    // start > end is checked before clamping; other out-of-range bounds are clamped instead, end
    // to size and start to 0.
    if (!hasValues(s) || start > end) {
        SMPError();
        return nullptr;
    }
    if (end > s->size) end = s->size;
    if (start < 0) start = 0;
    SMP *sub = SMPNew();
    // An empty range gives a new empty sample with 32 slots, not null.
    if (!sub || start >= end) return sub;
    if (!SMPSetCapacity(sub, end - start)) {
        SMPFree(&sub);
        return nullptr;
    }
    std::memcpy(sub->data, s->data + start, static_cast<size_t>(end - start) * slotBytes);
    sub->size = end - start;
    return sub;
}

void SMPRotateLeft(SMP *s, int32_t k) {
    if (!hasValues(s) || s->size == 0) return SMPError();
    rotate(s, k);
}

void SMPRotateRight(SMP *s, int32_t k) {
    if (!hasValues(s) || s->size == 0) return SMPError();
    // Negated in 64 bits so that k = INT32_MIN does not overflow.
    rotate(s, -int64_t{k});
}

void SMPReverse(SMP *s) {
    if (!hasValues(s)) return SMPError();
    for (int32_t low = 0, high = s->size - 1; low < high; low++, high--) {
        const int32_t value = s->data[low];
        s->data[low] = s->data[high];
        s->data[high] = value;
    }
}

SMP *SMPResample(SMP *s, int32_t n) {
    // A length equal to the current size is refused and s is left unchanged.
    if (!s || n <= 0 || n == s->size) {
        SMPError();
        return nullptr;
    }
    int32_t *block = newBlock(n);
    if (!block) return nullptr;
    const int64_t oldSize = s->size;
    if (oldSize == 0 || !s->data) {
        // Nothing to pick from: n values of silence.
    } else if (n < oldSize) {
        // Output slot k takes source value (k + 1) * oldSize / n; the last slot stays 0.
        int64_t accumulator = n - oldSize;
        // Example: 4 values down to 2: the accumulator goes -2, 0, 2 and is positive at i = 2, so
        // slot 0 takes value 2, as (0 + 1) * 4 / 2 = 2.
        int32_t out = 0;
        for (int32_t i = 0; i < oldSize; i++) {
            if (accumulator > 0) {
                accumulator -= oldSize;
                if (out < n) block[out++] = s->data[i];
            }
            accumulator += n;
        }
    } else {
        // Output slot i takes source value ((i + 1) * oldSize - 1) / n.
        int64_t accumulator = oldSize - n;
        // Example: 2 values up to 4: slots take sources 0, 0, 1, 1, as ((i + 1) * 2 - 1) / 4
        // gives.
        int32_t source = 0;
        for (int32_t i = 0; i < n; i++) {
            if (accumulator > 0) {
                accumulator -= n;
                if (source < oldSize - 1) source++;
            }
            block[i] = s->data[source];
            accumulator += oldSize;
        }
    }
    // The old block is freed only after the new one is filled; capacity becomes exactly n.
    std::free(s->data);
    s->data = block;
    s->size = n;
    s->capacity = n;
    return s;
}

void SMPAdd(SMP *dst, SMP *src) {
    if (!hasValues(dst) || !hasValues(src)) return SMPError();
    const int32_t count = dst->size < src->size ? dst->size : src->size;
    // Example: 2147483647 + 1 wraps to -2147483648 rather than clipping; values of dst past the
    // shorter length stay as they were.
    for (int32_t i = 0; i < count; i++) dst->data[i] = wrap(bitsOf(dst->data[i]) + bitsOf(src->data[i]));
}

void SMPMulSMP(SMP *dst, SMP *src) {
    if (!hasValues(dst) || !hasValues(src)) return SMPError();
    const int32_t count = dst->size < src->size ? dst->size : src->size;
    for (int32_t i = 0; i < count; i++) dst->data[i] = wrap(bitsOf(dst->data[i]) * bitsOf(src->data[i]));
}

void SMPMul(SMP *s, int32_t factor) {
    if (!hasValues(s)) return SMPError();
    for (int32_t i = 0; i < s->size; i++) s->data[i] = wrap(bitsOf(s->data[i]) * bitsOf(factor));
}

void SMPShiftRight(SMP *s, int32_t n) {
    // Shifting a 32-bit value by 32 is undefined in C++, so 32 is done as 31, which leaves 0 for
    // non-negative values and -1 for negative ones.
    if (!hasValues(s) || n < 0 || n > 32) return SMPError();
    // Arithmetic shifts, towards minus infinity; 32 shifts every bit out but the sign.
    const int32_t bits = n == 32 ? 31 : n;
    // Example: -5 >> 1 gives -3.
    for (int32_t i = 0; i < s->size; i++) s->data[i] >>= bits;
}

void SMPShiftLeft(SMP *s, int32_t n) {
    if (!hasValues(s) || n < 0 || n > 32) return SMPError();
    // The shift is done unsigned so negative values and bits shifted into the sign are defined; 32
    // is written as 0 directly because that shift is undefined.
    for (int32_t i = 0; i < s->size; i++) s->data[i] = n == 32 ? 0 : wrap(bitsOf(s->data[i]) << n);
}

int32_t SMPMin(SMP *s) {
    if (!hasValues(s) || s->size == 0) {
        SMPError();
        return 0;
    }
    return *std::min_element(s->data, s->data + s->size);
}

int32_t SMPMax(SMP *s) {
    if (!hasValues(s) || s->size == 0) {
        SMPError();
        return 0;
    }
    return *std::max_element(s->data, s->data + s->size);
}

void SMPScale(SMP *s, int32_t lo, int32_t hi) {
    if (!hasValues(s) || s->size == 0) return SMPError();
    const int32_t lowest = SMPMin(s);
    const int32_t highest = SMPMax(s);
    // Equal extremes would make the divisor below 0.
    if (lowest == highest) return SMPError();
    // 16.16 fixed point in wrapping 32-bit arithmetic; a quotient that does not fit
    // (the most negative value divided by -1) wraps like the rest.
    const int32_t numerator = wrap((bitsOf(hi) - bitsOf(lo)) << 16);
    const int32_t divisor = wrap(bitsOf(highest) - bitsOf(lowest));
    // Example: values 0, 10, 20 onto 0..100: numerator 100 << 16 = 6553600, divisor 20, factor
    // 327680 (5.0 in 16.16); 10 gives 3276800, and >> 16 gives 50. The division truncates towards
    // zero.
    const int32_t factor = divisor == -1 ? wrap(0u - bitsOf(numerator)) : numerator / divisor;
    for (int32_t i = 0; i < s->size; i++) {
        const int32_t product = wrap((bitsOf(s->data[i]) - bitsOf(lowest)) * bitsOf(factor));
        s->data[i] = wrap(bitsOf(lo) + bitsOf(product >> 16));
    }
}

int32_t SMPMatches(SMP *a, SMP *b, int32_t offset) {
    if (!hasValues(a) || !hasValues(b)) {
        SMPError();
        return 0;
    }
    // Allowed offsets overlap b with a by at least one slot: from 1 - b->size, b's last value on
    // a[0], to a->size - 1, b's first value on a's last.
    if (int64_t{offset} < 1 - int64_t{b->size} || offset > a->size - 1) {
        SMPError();
        return 0;
    }
    const int32_t aStart = offset > 0 ? offset : 0;
    const int32_t bStart = offset < 0 ? -offset : 0;
    const int32_t aLeft = a->size - aStart;
    const int32_t bLeft = b->size - bStart;
    // Example: a of 5, b of 3, offset -1: aStart 0, bStart 1, overlap min(5, 2) = 2, comparing
    // a[0] with b[1] and a[1] with b[2].
    const int32_t overlap = aLeft < bLeft ? aLeft : bLeft;
    int32_t matches = 0;
    for (int32_t k = 0; k < overlap; k++) {
        if (a->data[aStart + k] == b->data[bStart + k]) matches++;
    }
    return matches;
}

int32_t SMPBestOffset(SMP *a, SMP *b) {
    if (!hasValues(a) || !hasValues(b)) {
        SMPError();
        return 0;
    }
    int32_t best = 0;
    // Returned when no offset matches, one below the smallest offset tried.
    int32_t bestOffset = -b->size;
    for (int32_t offset = 1 - b->size; offset < a->size; offset++) {
        const int32_t matches = SMPMatches(a, b, offset);
        // The strict comparison keeps the earliest offset among equal counts.
        if (matches > best) {
            best = matches;
            bestOffset = offset;
        }
    }
    return bestOffset;
}

SMP *SMPFromRaw(FILE *file, int bits, char order, char sign) {
    if (!file || (bits != 8 && bits != 16) || (order != 'b' && order != 'l') || (sign != 's' && sign != 'u')) {
        SMPError();
        return nullptr;
    }
    SMP *s = SMPNew();
    if (!s) return nullptr;
    if (!SMPSetCapacity(s, rawCapacity)) {
        SMPFree(&s);
        return nullptr;
    }
    for (;;) {
        const int first = std::fgetc(file);
        if (first == EOF) break;
        int32_t value;
        if (bits == 8) {
            // Scales bytes to the 16-bit range: signed 0x80 gives -32768; unsigned 0 gives -32768,
            // 128 gives 0, 255 gives 32512.
            value = sign == 's' ? static_cast<int8_t>(first) * 256 : first * 256 - 32768;
        } else {
            const int second = std::fgetc(file);
            if (second == EOF) break;  // half a value is dropped
            const int word = order == 'b' ? (first << 8) | second : (second << 8) | first;
            // Unsigned words are centred: 0x8000 gives 0 and 0 gives -32768.
            value = sign == 's' ? static_cast<int16_t>(word) : word - 32768;
        }
        // If the sample cannot grow, reading stops and the values read so far are returned.
        if (!append(s, value)) break;
    }
    return s;
}

void SMPToRaw(SMP *s, FILE *file, int bits, char order) {
    if (!hasValues(s) || !file) return SMPError();
    // Any order letter other than 'b' writes the least significant byte first.
    const bool mostSignificantFirst = order == 'b';
    for (int32_t i = 0; i < s->size; i++) {
        const int32_t value = s->data[i];
        switch (bits) {
            case 8:
                // One byte, so order does not apply; the stored value itself is clipped, with no
                // scaling.
                putBytes(file, bitsOf(clip(value, -128, 127)), 1, false);
                break;
            case 24:
                putBytes(file, bitsOf(clip(value, -8388608, 8388607)), 3, mostSignificantFirst);
                break;
            case 32:
                // Only INT32_MIN is changed, to -INT32_MAX; every other value is written in full.
                putBytes(file, bitsOf(value == INT32_MIN ? -INT32_MAX : value), 4, mostSignificantFirst);
                break;
            default:
                // 16 and any depth not listed write two bytes, so no bits value is refused;
                // negative values go out as two's complement, -1 giving FF FF.
                putBytes(file, bitsOf(clip(value, -32768, 32767)), 2, mostSignificantFirst);
                break;
        }
    }
}
