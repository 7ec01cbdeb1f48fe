// SMPFromRaw over an in-memory stream. The first byte chooses the depth, the byte
// order and the sign (and, with bit 3 set, an argument that must be refused); the
// rest is the stream. Every value is checked against the format's definition.
#include <cstdint>
#include <cstdio>

#include "audio/SMP.h"
#include "fuzz_common.h"

namespace {

int32_t expectedValue(const uint8_t *bytes, int bits, char order, char sign) {
    if (bits == 8) return sign == 's' ? int32_t(int8_t(bytes[0])) * 256 : int32_t(bytes[0]) * 256 - 32768;
    const uint16_t word = order == 'b' ? uint16_t(bytes[0] << 8 | bytes[1]) : uint16_t(bytes[1] << 8 | bytes[0]);
    return sign == 's' ? int32_t(int16_t(word)) : int32_t(word) - 32768;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const uint8_t *body = data + 1;
    const size_t bodySize = size - 1;
    int bits = choice & 1 ? 16 : 8;
    char order = choice & 2 ? 'b' : 'l';
    char sign = choice & 4 ? 's' : 'u';
    const bool refused = choice & 8;
    if (refused) {  // one argument out of its set
        switch (choice >> 4 & 3) {
            case 0:
                bits = 24;
                break;
            case 1:
                order = 'm';
                break;
            case 2:
                sign = 'x';
                break;
            case 3:
                bits = 0;
                break;
        }
    }
    FILE *file = fuzz::openMemory(body, bodySize);
    SMP *sample = SMPFromRaw(file, bits, order, sign);
    std::fclose(file);
    if (refused) {
        fuzz::expect(sample == nullptr, "a bad argument is refused");
        return 0;
    }
    fuzz::expect(sample != nullptr, "a raw stream always reads");
    const size_t width = size_t(bits / 8);
    fuzz::expect(size_t(sample->size) == bodySize / width, "one value per complete group of bytes");
    fuzz::expect(sample->size <= sample->capacity, "size within capacity");
    for (int32_t i = 0; i < sample->size; i++)
        fuzz::expect(sample->data[i] == expectedValue(body + size_t(i) * width, bits, order, sign),
                     "each value as the format defines it");
    SMPFree(&sample);
    return 0;
}
