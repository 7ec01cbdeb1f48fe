// Allocator hooks for the test programs that watch allocation. Included in exactly one
// source file of a program, it wraps malloc, calloc, realloc and free: they count
// allocations and releases while `counting` is set, note the largest request, and let
// the n-th calloc fail. Sanitizer builds bring their own allocator: there the wrappers
// are left out and allocationHooksActive is false.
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
inline std::atomic<size_t> largestRequest{0};  // bytes of the largest request seen
inline long callocsBeforeFailure = -1;         // -1: every calloc succeeds
inline bool callocFailed = false;              // set when a calloc was made to fail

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
    alloctest::noteRequest(size);
    return __libc_malloc(size);
}
void *calloc(size_t count, size_t size) noexcept {
    if (alloctest::callocsBeforeFailure == 0) {
        alloctest::callocsBeforeFailure = -1;
        alloctest::callocFailed = true;
        return nullptr;
    }
    if (alloctest::callocsBeforeFailure > 0) alloctest::callocsBeforeFailure--;
    alloctest::noteRequest(size && count <= SIZE_MAX / size ? count * size : SIZE_MAX);
    return __libc_calloc(count, size);
}
void *realloc(void *block, size_t size) noexcept {
    alloctest::noteRequest(size);
    return __libc_realloc(block, size);
}
void free(void *block) noexcept {
    if (block && alloctest::counting.load(std::memory_order_relaxed)) alloctest::releases++;
    __libc_free(block);
}
}
#endif
