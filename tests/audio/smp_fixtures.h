// Fixtures shared by the sample tests: samples held in a unique_ptr, made from a list
// of values, and read back as one; the bytes of a written file.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/SMP.h"
#include "tests/support/owned.h"
#include "tests/support/run_program.h"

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

// The bytes of a file; none when it cannot be read.
inline Bytes fileBytes(const std::string &path) {
    const std::string text = zorptest::ReadWholeFile(path);
    return Bytes(text.begin(), text.end());
}

}  // namespace smptest
