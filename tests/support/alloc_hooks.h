// Allocator hooks for the test programs that watch allocation. Included in exactly one
// source file of a program, it wraps malloc, calloc, realloc and free: they count
// allocations and releases while `counting` is set, note the largest request, keep the
// number of blocks handed out and not yet released, and make one call fail on request
// (the n-th calloc, or the n-th call of any of the three). Sanitizer builds bring their
// own allocator: there the wrappers are left out and allocationHooksActive is false.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/shared.h"

namespace alloctest {

constexpr bool allocationHooksActive = !ZORP_SANITIZED;
inline std::atomic<bool> counting{false};
inline std::atomic<long> allocations{0};
inline std::atomic<long> releases{0};
inline std::atomic<size_t> largestRequest{0};     // bytes of the largest request seen
inline long callocsBeforeFailure = -1;            // -1: every calloc succeeds
inline bool callocFailed = false;                 // set when a calloc was made to fail
inline std::atomic<long> liveBlocks{0};           // blocks handed out and not yet released
inline std::atomic<long> callsBeforeFailure{-1};  // of malloc, calloc and realloc; -1: none fails
inline std::atomic<bool> callFailed{false};       // set when such a call was made to fail

// Makes the n-th allocation call from now fail (n >= 1).
inline void failCall(long n) {
    callFailed = false;
    callsBeforeFailure = n - 1;
}

// Lets every call succeed again; true when the requested failure happened.
inline bool stopFailing() {
    callsBeforeFailure = -1;
    return callFailed.load();
}

[[maybe_unused]] inline bool refuseThisCall() {
    if (callsBeforeFailure.load() < 0) return false;
    if (callsBeforeFailure.fetch_sub(1) != 0) return false;
    callFailed = true;
    return true;
}

inline void noteRequest(size_t bytes) {
    if (counting.load(std::memory_order_relaxed)) allocations++;
    size_t largest = largestRequest.load(std::memory_order_relaxed);
    while (bytes > largest && !largestRequest.compare_exchange_weak(largest, bytes)) {
    }
}

}  // namespace alloctest

#if !ZORP_SANITIZED
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void __libc_free(void *block);

void *malloc(size_t size) noexcept {
    if (alloctest::refuseThisCall()) return nullptr;
    alloctest::noteRequest(size);
    void *block = __libc_malloc(size);
    if (block) alloctest::liveBlocks++;
    return block;
}
void *calloc(size_t count, size_t size) noexcept {
    if (alloctest::callocsBeforeFailure == 0) {
        alloctest::callocsBeforeFailure = -1;
        alloctest::callocFailed = true;
        return nullptr;
    }
    if (alloctest::callocsBeforeFailure > 0) alloctest::callocsBeforeFailure--;
    if (alloctest::refuseThisCall()) return nullptr;
    alloctest::noteRequest(size && count <= SIZE_MAX / size ? count * size : SIZE_MAX);
    void *block = __libc_calloc(count, size);
    if (block) alloctest::liveBlocks++;
    return block;
}
void *realloc(void *block, size_t size) noexcept {
    if (alloctest::refuseThisCall()) return nullptr;
    alloctest::noteRequest(size);
    void *moved = __libc_realloc(block, size);
    if (!block && moved) alloctest::liveBlocks++;
    if (block && size == 0 && !moved) alloctest::liveBlocks--;
    return moved;
}
void free(void *block) noexcept {
    if (block) {
        alloctest::liveBlocks--;
        if (alloctest::counting.load(std::memory_order_relaxed)) alloctest::releases++;
    }
    __libc_free(block);
}
}
#endif
