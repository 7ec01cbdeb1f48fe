// Fixtures shared by the sample tests: samples held in a unique_ptr, made from a list
// of values, and read back as one.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "audio/SMP.h"
#include "tests/support/owned.h"

namespace smptest {

using Bytes = std::vector<uint8_t>;
using Values = std::vector<int32_t>;

using SmpPtr = zorptest::SamplePtr;

inline SmpPtr makeSample(const Values &values) {
    SMP *s = SMPNew();
    for (int32_t v : values) SMPIns(s, v, s->size);
    return SmpPtr(s);
}

inline Values valuesOf(const SMP *s) { return s ? Values(s->data, s->data + s->size) : Values{}; }

}  // namespace smptest
