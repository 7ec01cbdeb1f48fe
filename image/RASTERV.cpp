// RASTERV: a second family of operations on the RASTER record, with its own error
// line "RASTERV error\n" and a draw that blends each image row toward its colour.
// Rasters for it are made, copied and released with the RASTER operations.
#include "image/RASTERV.h"

#include <cstdio>

#include "image/IMG.h"

namespace {

[[maybe_unused]] constexpr char RASTERV_NAME[] = "RASTERV";
[[maybe_unused]] constexpr char RASTERV_VERSION[] = "20081114";

bool hasColours(const RASTER *r) { return r && r->colours && r->size > 0; }

bool usableImage(const IMG *img) {
    return img && img->pixels && img->width >= 0 && img->height >= 0;
}

}  // namespace

void RASTERVError() { std::fputs("RASTERV error\n", stdout); }

char *RASTERVToASCII(RASTER *) { return nullptr; }

RASTER *RASTERVFromASCII(const char *) { return nullptr; }

RASTER *RASTERVLoad(const char *path) {
    if (!path) {
        RASTERVError();
        return nullptr;
    }
    FILE *file = std::fopen(path, "rb");
    if (!file) {
        RASTERVError();
        return nullptr;
    }
    // There is no raster file format: an openable file gives an empty raster.
    RASTER *r = RASTERNew();
    if (r) RASTERResize(r, 0);
    std::fclose(file);
    if (r && r->size != 0) RASTERFree(&r);  // the resize failed and said so
    return r;
}

bool RASTERVSave(RASTER *r, const char *path) {
    if (!r || !r->colours || !path || r->size == 0) {
        RASTERVError();
        return false;
    }
    FILE *file = std::fopen(path, "wb");
    if (!file) {
        RASTERVError();
        return false;
    }
    std::fclose(file);  // left empty: there is nothing to write
    return true;
}

void RASTERVToIMG(RASTER *r, IMG *img) {
    if (!hasColours(r) || !usableImage(img)) return RASTERVError();
    RASTERToIMG(r, img);  // the same copy; its checks pass after ours
}

void RASTERVDraw(RASTER *r, IMG *img, int alpha) {
    if (!hasColours(r) || !usableImage(img)) return RASTERVError();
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
