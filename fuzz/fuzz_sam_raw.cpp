// SAMReadRaw over an in-memory stream placed in the record's file. The first byte
// chooses bits (8, 16, 24, 32, or 12, which must be refused), the order and the sign;
// every value read is checked against the format's definition.
#include <cstdint>

#include "audio/SAM.h"
#include "audio/SMP.h"
#include "fuzz_common.h"

namespace {

int32_t expectedValue(const uint8_t *bytes, int width, char order, char sign) {
    uint32_t word = 0;
    for (int k = 0; k < width; k++) word = word << 8 | bytes[order == 'm' ? k : width - 1 - k];
    const int bits = 8 * width;
    if (sign == 's' && bits < 32 && (word >> (bits - 1) & 1)) word |= ~0u << bits;
    return int32_t(word);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    constexpr int depths[] = {8, 16, 24, 32, 12, 8, 16, 32};
    const uint8_t choice = data[0];
    const uint8_t *body = data + 1;
    const size_t bodySize = size - 1;
    SAM *record = SAMNew();
    record->bits = depths[choice & 7];
    record->order = choice & 8 ? 'm' : 'l';
    record->sign = choice & 16 ? 's' : 'u';
    record->file = fuzz::openMemory(body, bodySize);
    const bool read = SAMReadRaw(record);
    if (record->bits % 8 != 0) {
        fuzz::expect(!read, "a depth other than 8, 16, 24 or 32 is refused");
    } else {
        fuzz::expect(read, "a headerless stream always reads");
        fuzz::expect(record->file == nullptr, "the stream is closed after a read");
        const int width = record->bits / 8;
        SMP *sample = record->smp;
        fuzz::expect(sample && size_t(sample->size) == bodySize / size_t(width), "one value per complete group");
        for (int32_t i = 0; i < sample->size; i++)
            fuzz::expect(
                sample->data[i] == expectedValue(body + size_t(i) * size_t(width), width, record->order, record->sign),
                "each value as the format defines it");
    }
    SAMFree(&record);
    return 0;
}
