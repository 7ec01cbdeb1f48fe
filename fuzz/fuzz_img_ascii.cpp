// IMGFromASCII on any text (a NUL-terminated copy of the input). A non-empty image it
// returns must survive IMGToASCII and IMGFromASCII: the second text equals the first.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string text(reinterpret_cast<const char *>(data), size);
    IMG *img = nullptr;
    if (!fuzz::survivesImageError([&] { img = IMGFromASCII(text.c_str()); })) return 0;
    fuzz::expect(img && img->pixels && img->width >= 0 && img->height >= 0, "a parsed image is valid");
    if (img->width > 0 && img->height > 0) {
        char *first = IMGToASCII(img);
        IMG *again = nullptr;
        fuzz::expect(fuzz::survivesImageError([&] { again = IMGFromASCII(first); }),
                     "the text form of an image parses");
        char *second = IMGToASCII(again);
        fuzz::expect(std::strcmp(first, second) == 0, "the text form survives a round trip");
        std::free(first);
        std::free(second);
        IMGFree(&again);
    }
    IMGFree(&img);
    return 0;
}
