// SAMReadSAM over an in-memory stream placed in the record's file. A file it accepts
// yields a consistent sample in most-significant-first order, and the stream is closed.
#include <cstdint>

#include "audio/SAM.h"
#include "audio/SMP.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SAM *record = SAMNew();
    record->file = fuzz::openMemory(data, size);
    if (SAMReadSAM(record)) {
        fuzz::expect(record->file == nullptr, "the stream is closed after a read");
        fuzz::expect(record->order == 'm', "order is most significant first");
        SMP *sample = record->smp;
        fuzz::expect(sample && sample->size >= 0 && sample->size <= sample->capacity, "a consistent sample");
        fuzz::expect(size_t(sample->size) <= size, "no more values than bytes");
        if (record->format == 'a' || record->format == 'A')
            for (int32_t i = 0; i < sample->size; i++)
                fuzz::expect(sample->data[i] >= 0, "a text body has no minus sign");
    }
    SAMFree(&record);
    return 0;
}
