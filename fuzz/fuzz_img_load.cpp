// IMGLoad on any file: the input is written to a scratch file and loaded. A loaded
// image must have a positive size and come back equal through IMGSavePPM and IMGLoad
// when it has no top-byte bits (P6 files keep every channel byte).
#include <cstdint>
#include <string>

#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string path = fuzz::writeScratchFile("input.pnm", data, size);
    IMG *img = nullptr;
    if (!fuzz::survivesImageError([&] { img = IMGLoad(path.c_str()); })) return 0;
    fuzz::expect(img && img->pixels && img->width > 0 && img->height > 0, "a loaded image has a size");
    const size_t count = size_t(img->width) * size_t(img->height);
    for (size_t i = 0; i < count; i++) {
        if (img->pixels[i] >> 24) {  // a sample above 255 spilled: no PPM file holds it
            IMGFree(&img);
            return 0;
        }
    }
    const std::string copyPath = fuzz::scratchFolder() + "/copy.ppm";
    IMG *copy = nullptr;
    const bool roundTrip = fuzz::survivesImageError([&] {
        IMGSavePPM(img, copyPath.c_str());
        copy = IMGLoad(copyPath.c_str());
    });
    fuzz::expect(roundTrip, "IMGSavePPM then IMGLoad succeeds");
    fuzz::expect(IMGEqual(img, copy), "IMGSavePPM then IMGLoad gives an equal image");
    IMGFree(&copy);
    IMGFree(&img);
    return 0;
}
