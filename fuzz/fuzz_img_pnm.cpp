// IMGFromPNM on any byte buffer, bounded by its size: it must never read outside the
// buffer, and an image it returns has a positive size.
#include <cstdint>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    IMG *img = nullptr;
    if (!fuzz::survivesImageError([&] { img = IMGFromPNM(data, size); })) return 0;
    fuzz::expect(img && img->pixels && img->width > 0 && img->height > 0, "a read image has a size");
    IMGFree(&img);
    return 0;
}
