// Fixtures shared by the sample tests: samples held in a unique_ptr, made from a list
// of values, and read back as one.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/SMP.h"

namespace smptest {

using Bytes = std::vector<uint8_t>;
using Values = std::vector<int32_t>;

struct SmpDeleter {
    void operator()(SMP *s) const { SMPFree(&s); }
};
using SmpPtr = std::unique_ptr<SMP, SmpDeleter>;

inline SmpPtr makeSample(const Values &values) {
    SMP *s = SMPNew();
    for (int32_t v : values) SMPIns(s, v, s->size);
    return SmpPtr(s);
}

inline Values valuesOf(const SMP *s) { return s ? Values(s->data, s->data + s->size) : Values{}; }

}  // namespace smptest
