// Audio costs: one callback filling a 4096-value buffer (it plays for about 93 ms),
// and one rebuild of the one-second mix from seven samples.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <vector>

#include "audio/SDLSND.h"
#include "audio/SMP.h"
#include "base/ARR.h"

namespace {

constexpr int32_t oneSecond = 44100;
constexpr int bufferBytes = 8192;

SMP *tone(int32_t size, int32_t step) {
    SMP *s = SMPNew();
    SMPSetSize(s, size);
    for (int32_t i = 0; i < size; i++) s->data[i] = ((i * step) % 65536) - 32768;
    return s;
}

// The callback on a record whose queue always holds a queued one-second sample.
void BM_SDLSNDCallback(benchmark::State &state) {
    SMP *second = tone(oneSecond, 37);
    SDLSND snd{};
    snd.queue = ARRNew();
    std::vector<uint8_t> buffer(bufferBytes);
    for (auto _ : state) {
        if (snd.queue->size < 2) ARRPush(snd.queue, second);
        SDLSNDCallback(&snd, buffer.data(), bufferBytes);
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bufferBytes);
    ARRSFree(&snd.queue);
    SMPFree(&second);
}
BENCHMARK(BM_SDLSNDCallback)->Unit(benchmark::kMicrosecond);

// Seven slots added into the mix, then the mix divided by eight.
void BM_SMPMixRebuild(benchmark::State &state) {
    SMP *mix = SMPNew();
    SMPSetSize(mix, oneSecond);
    std::array<SMP *, 7> slots;
    for (size_t k = 0; k < slots.size(); k++) slots[k] = tone(2 * oneSecond, 11 + 13 * static_cast<int32_t>(k));
    for (auto _ : state) {
        for (int k = 6; k >= 0; k--) SMPAdd(mix, slots[k]);
        SMPShiftRight(mix, 3);
        benchmark::DoNotOptimize(mix->data);
    }
    for (SMP *&slot : slots) SMPFree(&slot);
    SMPFree(&mix);
}
BENCHMARK(BM_SMPMixRebuild)->Unit(benchmark::kMicrosecond);

}  // namespace
