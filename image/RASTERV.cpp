// RASTERV: a second family of operations on the RASTER record, with its own error
// line "RASTERV error\n" and a draw that blends each image row toward its colour.
// Rasters for it are made, copied and released with the RASTER operations.
#include "image/RASTERV.h"

#include <cstdio>

#include "image/IMG.h"

namespace {

[[maybe_unused]] constexpr char moduleName[] = "RASTERV";
[[maybe_unused]] constexpr char moduleVersion[] = "20081114";

}  // namespace

void RASTERVError() { std::fputs("RASTERV error\n", stdout); }

char *RASTERVToASCII(RASTER *) { return nullptr; }

RASTER *RASTERVFromASCII(const char *) { return nullptr; }

RASTER *RASTERVLoad(const char *path) { return RASTERLoadWith(path, RASTERVError); }

bool RASTERVSave(RASTER *r, const char *path) { return RASTERSaveWith(r, path, RASTERVError); }

void RASTERVToIMG(RASTER *r, IMG *img) {
    if (!RASTERCanPaint(r, img)) return RASTERVError();
    RASTERToIMG(r, img);  // the same copy; its checks pass after ours
}

void RASTERVDraw(RASTER *r, IMG *img, int alpha) {
    if (!RASTERCanPaint(r, img)) return RASTERVError();
    int index = r->position % r->size;
    if (index < 0) index += r->size;
    for (int k = 0; k < img->height; k++) {
        IMGBlendSpan(img, k, 0, img->width, r->colours[index], alpha);
        if (++index == r->size) index = 0;
    }
}

void RASTERVStep(RASTER *r) {
    if (!r || !r->colours) return RASTERVError();
    RASTERStep(r);  // the same wrap; its checks pass after ours
}
