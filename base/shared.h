// Helpers shared by every subsystem: the one random generator, the sine table, the
// digit test and byte writers of the file readers and writers, the word loop of the
// per-frame pixel copies, and which sanitizer a build runs under.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Which sanitizer this build runs under, each 0 or 1, for code that must step aside for
// one (an allocator of its own, a shadow of the address space, a loader that runs
// before the sanitizer). GCC says so through __SANITIZE_*__, Clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZORP_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define ZORP_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZORP_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define ZORP_THREAD_SANITIZER 1
#endif
#if __has_feature(memory_sanitizer)
#define ZORP_MEMORY_SANITIZER 1
#endif
#endif
#ifndef ZORP_ADDRESS_SANITIZER
#define ZORP_ADDRESS_SANITIZER 0
#endif
#ifndef ZORP_THREAD_SANITIZER
#define ZORP_THREAD_SANITIZER 0
#endif
#ifndef ZORP_MEMORY_SANITIZER
#define ZORP_MEMORY_SANITIZER 0
#endif
// A sanitizer that brings its own allocator.
#define ZORP_SANITIZED (ZORP_ADDRESS_SANITIZER || ZORP_THREAD_SANITIZER || ZORP_MEMORY_SANITIZER)

namespace zorp {

// Linear congruential generator: state starts at 1 and is never seeded, so every
// run draws the same sequence. Results lie in 0..32767.
int rand();
// Puts the generator back to its starting state (tests only).
void randReset();

// One full period of 32767*sin(2*pi*k/1024), rounded, with ten stored exceptions.
constexpr int sineTableLength = 1024;
extern const int16_t sineTable[sineTableLength];

// The monotonic clock (CLOCK_MONOTONIC) in nanoseconds: for deadlines and intervals,
// never for the time of day.
constexpr int64_t nanosecondsPerSecond = 1000000000;
int64_t monotonicNanoseconds();
inline double monotonicSeconds() { return double(monotonicNanoseconds()) / double(nanosecondsPerSecond); }

// '0' to '9', for a byte (0..255 or -1 at the end of input) or a character, whatever
// the locale.
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }

// A command line's number: the text is all decimal digits (no sign, no blanks) and its
// value lies from lowest to highest (lowest >= 0); then true, with the value.
bool wholeNumber(const char *text, long lowest, long highest, long *value);

// The low `count` bytes (1 to 4) of a value appended to a byte container, least
// significant first unless told otherwise.
template <class Bytes>
void appendBytes(Bytes &out, uint32_t value, int count, bool mostSignificantFirst = false) {
    for (int i = 0; i < count; i++) {
        const int shift = 8 * (mostSignificantFirst ? count - 1 - i : i);
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// The same bytes written to a stream.
inline void putBytes(FILE *file, uint32_t value, int count, bool mostSignificantFirst = false) {
    struct Stream {
        FILE *file;
        void push_back(unsigned char byte) { std::fputc(byte, file); }
    } stream{file};
    appendBytes(stream, value, count, mostSignificantFirst);
}

namespace detail {
constexpr size_t wordBlock = 4;  // one 16-byte vector register

template <uint32_t (*rule)(uint32_t, uint32_t)>
inline void combineBlock(const uint32_t *__restrict from, uint32_t *__restrict to) {
    for (size_t i = 0; i < wordBlock; i++) to[i] = rule(from[i], to[i]);
}
}  // namespace detail

// to[i] = rule(from[i], to[i]) for every i below count; the two ranges must not
// overlap. At -O2 the compiler vectorises only loops of a length it knows, so the
// words go in blocks of four, which become vector code, and the last ones singly.
template <uint32_t (*rule)(uint32_t, uint32_t)>
inline void combineWords(const uint32_t *from, uint32_t *to, size_t count) {
    size_t i = 0;
    for (; i + detail::wordBlock <= count; i += detail::wordBlock) detail::combineBlock<rule>(from + i, to + i);
    for (; i < count; i++) to[i] = rule(from[i], to[i]);
}

}  // namespace zorp
