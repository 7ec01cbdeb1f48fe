// SAMRead by name: the input after the first byte is written to a scratch file whose
// ending the first byte chooses, so that every reader and every fallback is reached.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "audio/SAM.h"
#include "audio/SMP.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    constexpr const char *endings[] = {"input.wav", "input.WAV", "input.sam", "input.raw",
                                       "input.SaM", "input.txt", "input",     "input.wave"};
    const std::string path = fuzz::writeScratchFile(endings[data[0] & 7], data + 1, size - 1);
    SAM *record = SAMNew();
    record->name = strdup(path.c_str());
    if (SAMRead(record)) {
        fuzz::expect(record->refusal == nullptr, "a read that succeeded gives no reason");
        fuzz::expect(record->file == nullptr, "the file is closed after a read");
        SMP *sample = record->smp;
        fuzz::expect(sample && sample->size >= 0 && sample->size <= sample->capacity, "a consistent sample");
    } else {
        fuzz::expect(record->refusal && *record->refusal, "a refused file has a reason");
    }
    SAMFree(&record);
    return 0;
}
