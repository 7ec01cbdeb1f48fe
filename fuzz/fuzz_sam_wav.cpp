// SAMReadWAV over an in-memory stream placed in the record's file. A file it accepts
// has the canonical header (tags in any case); its values stay in the range of the depth, and there are
// never more than the bytes after the header can hold.
#include <cctype>
#include <cstdint>

#include "audio/SAM.h"
#include "audio/SMP.h"
#include "fuzz_common.h"

namespace {

// The header's tags compare without regard to case.
bool hasTag(const uint8_t *bytes, const char *tag) {
    for (size_t i = 0; tag[i]; i++)
        if (std::tolower(bytes[i]) != std::tolower(tag[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SAM *record = SAMNew();
    record->file = fuzz::openMemory(data, size);
    const bool read = SAMReadWAV(record);
    if (read) {
        fuzz::expect(record->file == nullptr, "the stream is closed after a read");
        fuzz::expect(size >= 44 && hasTag(data, "RIFF") && hasTag(data + 8, "WAVE") && hasTag(data + 12, "fmt") &&
                         hasTag(data + 36, "data"),
                     "only a canonical header is accepted");
        SMP *sample = record->smp;
        fuzz::expect(sample && sample->size >= 0 && sample->size <= sample->capacity, "a consistent sample");
        fuzz::expect(record->bits == 8 || record->bits == 16, "8 or 16 bits per value");
        const size_t width = size_t(record->bits / 8);
        fuzz::expect(size_t(sample->size) <= (size - 44) / width, "no more values than bytes");
        for (int32_t i = 0; i < sample->size; i++) {
            const int32_t value = sample->data[i];
            fuzz::expect(width == 1 ? value >= 0 && value <= 255 : value >= -32768 && value <= 32767,
                         "values within the depth's range");
        }
    }
    SAMFree(&record);
    return 0;
}
