// SMPFromASCII on any text (a NUL-terminated copy of the input). A sample it returns
// must be consistent and survive SMPToASCII and SMPFromASCII unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "audio/SMP.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    SMP *sample = SMPFromASCII(text.c_str());
    if (!sample) return 0;
    fuzz::expect(sample->size >= 0 && sample->size <= sample->capacity, "size within capacity");
    fuzz::expect(sample->size == 0 || sample->data, "values have storage");
    char *form = SMPToASCII(sample);
    fuzz::expect(form != nullptr, "a parsed sample has a text form");
    SMP *again = SMPFromASCII(form);
    fuzz::expect(again && SMPEqual(sample, again), "the text form survives a round trip");
    std::free(form);
    SMPFree(&again);
    SMPFree(&sample);
    return 0;
}
