// RASTER: a circular list of colours painted over an image as horizontal or vertical
// bars from a scroll position, stepped and blurred by the demo every frame. Every
// misuse prints "RASTER error\n" on standard output and the operation does nothing.
#include "image/RASTER.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "image/IMG.h"

namespace {

[[maybe_unused]] constexpr char moduleName[] = "RASTER";
[[maybe_unused]] constexpr char moduleVersion[] = "20081114";

constexpr int newColourCount = 256;

// Zero-filled colour array of n words (at least one, so that an empty raster still
// has an array); null on failure.
uint32_t *allocColours(int n) { return static_cast<uint32_t *>(std::calloc(n > 0 ? size_t(n) : 1, sizeof(uint32_t))); }

// A raster with colours to paint: painting, blurring and the image copy divide by
// its size.
bool hasColours(const RASTER *r) { return r && r->colours && r->size > 0; }

// Index of the colour painted at row or column 0: position brought into 0..size-1,
// so that a position left outside the list by its owner still reads inside it.
int startIndex(const RASTER *r) {
    int start = r->position % r->size;
    return start < 0 ? start + r->size : start;
}

// Hands each of count rows or columns, from 0, its colour: the list read from the
// start index, wrapping at its end.
template <typename Paint>
void paintLines(const RASTER *r, int count, Paint paint) {
    int index = startIndex(r);
    for (int k = 0; k < count; k++) {
        paint(k, r->colours[index]);
        if (++index == r->size) index = 0;
    }
}

// The three channels of a colour, or sums of them.
struct Channels {
    long long red, green, blue;
};

Channels operator+(Channels a, Channels b) { return {a.red + b.red, a.green + b.green, a.blue + b.blue}; }
Channels operator-(Channels a, Channels b) { return {a.red - b.red, a.green - b.green, a.blue - b.blue}; }
Channels operator*(long long k, Channels a) { return {k * a.red, k * a.green, k * a.blue}; }

Channels channelsOf(uint32_t colour) { return {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF}; }

// Running channel sums of the colours before a blur: prefix[i] is the sum of colours
// 0..i-1. Any run of neighbours then costs two reads, whatever the radius.
class BlurSums {
  public:
    BlurSums(const Channels *prefix, int size) : prefix_(prefix), size_(size) {}

    // Colours first..last-1, 0 <= first <= last <= size.
    Channels range(int first, int last) const { return prefix_[last] - prefix_[first]; }

    // count colours from index start on (0 <= start < size), wrapping past the end
    // to the start as often as count asks.
    Channels cyclic(int start, long long count) const {
        Channels sum = {0, 0, 0};
        if (count >= size_) {  // whole laps of the list
            sum = (count / size_) * prefix_[size_];
            count %= size_;
        }
        const int rest = int(count);
        if (start + rest <= size_) return sum + range(start, start + rest);
        return sum + range(start, size_) + range(0, start + rest - size_);
    }

  private:
    const Channels *prefix_;
    int size_;
};

// Division of a channel sum by the blur's divisor d, truncated. A sum n is at most
// 255 d. With m = ceil(2^32 / d) = (2^32 + e) / d, 0 <= e < d, (n m) >> 32 is the
// floor of n / d + n e / (d 2^32), and n e < 255 d^2 <= 2^32 keeps the second term
// below 1 / d: the product gives exactly n / d for every d up to 4104, which covers
// radii up to 2051. Longer radii divide. The demo blurs its list every frame, and a
// division per channel takes the blur twice as long.
class ChannelDivisor {
  public:
    explicit ChannelDivisor(long long d)
        : divisor_(d), reciprocal_(d <= largestByProduct ? ((uint64_t(1) << 32) + uint64_t(d) - 1) / uint64_t(d) : 0) {}
    uint32_t operator()(long long n) const {
        return reciprocal_ ? uint32_t((uint64_t(n) * reciprocal_) >> 32) : uint32_t(n / divisor_);
    }

  private:
    static constexpr long long largestByProduct = 4104;
    long long divisor_;
    uint64_t reciprocal_;
};

// Each channel sum over the divisor, truncated, packed as 0x00RRGGBB.
uint32_t packAverage(Channels sum, const ChannelDivisor &divide) {
    return divide(sum.red) << 16 | divide(sum.green) << 8 | divide(sum.blue);
}

// The running sums live here for the demo's list and anything up to this size;
// longer lists take a buffer for the call.
constexpr int blurScratchColours = 1024;
std::array<Channels, blurScratchColours + 1> blurScratch;

}  // namespace

void RASTERError() { std::fputs("RASTER error\n", stdout); }

RASTER *RASTERNew() {
    RASTER *r = static_cast<RASTER *>(std::calloc(1, sizeof(RASTER)));
    if (!r) {
        RASTERError();
        return nullptr;
    }
    r->colours = allocColours(newColourCount);
    if (!r->colours) {
        std::free(r);
        RASTERError();
        return nullptr;
    }
    r->size = newColourCount;
    return r;
}

void RASTERFree(RASTER **p) {
    if (!p || !*p) return RASTERError();
    std::free((*p)->colours);
    std::free(*p);
    *p = nullptr;
}

char *RASTERToASCII(RASTER *) { return nullptr; }

RASTER *RASTERFromASCII(const char *) { return nullptr; }

bool RASTEREqual(RASTER *a, RASTER *b) {
    if (!a || !b) {
        RASTERError();
        return false;
    }
    if (a->size != b->size) return false;
    if (a->size > 0) {
        if (!a->colours || !b->colours) {
            RASTERError();
            return false;
        }
        if (std::memcmp(a->colours, b->colours, size_t(a->size) * sizeof(uint32_t)) != 0) return false;
    }
    RASTERError();  // an equal answer also writes the line
    return true;
}

RASTER *RASTERCopy(RASTER *src) {
    if (!src || src->size < 0 || (src->size > 0 && !src->colours)) {
        RASTERError();
        return nullptr;
    }
    RASTER *r = RASTERNew();
    if (!r) return nullptr;
    RASTERResize(r, src->size);
    if (r->size != src->size) {  // the resize failed and said so
        RASTERFree(&r);
        return nullptr;
    }
    if (src->size > 0) std::memcpy(r->colours, src->colours, size_t(src->size) * sizeof(uint32_t));
    return r;
}

void RASTERResize(RASTER *r, int n) {
    if (!r || n < 0) return RASTERError();
    uint32_t *colours = allocColours(n);
    if (!colours) return RASTERError();
    std::free(r->colours);
    r->colours = colours;
    r->size = n;
    r->position = 0;
}

void RASTERClear(RASTER *r) {
    if (!r || !r->colours) return RASTERError();
    if (r->size > 0) std::memset(r->colours, 0, size_t(r->size) * sizeof(uint32_t));
}

RASTER *RASTERLoadWith(const char *path, void (*error)()) {
    if (!path) {
        error();
        return nullptr;
    }
    FILE *file = std::fopen(path, "rb");
    if (!file) {
        error();
        return nullptr;
    }
    // There is no raster file format: an openable file gives an empty raster.
    RASTER *r = RASTERNew();
    if (r) RASTERResize(r, 0);
    std::fclose(file);
    if (r && r->size != 0) RASTERFree(&r);  // the resize failed and said so
    return r;
}

bool RASTERSaveWith(RASTER *r, const char *path, void (*error)()) {
    if (!r || !r->colours || !path || r->size == 0) {
        error();
        return false;
    }
    FILE *file = std::fopen(path, "wb");
    if (!file) {
        error();
        return false;
    }
    std::fclose(file);  // left empty: there is nothing to write
    return true;
}

bool RASTERCanPaint(const RASTER *r, const IMG *img) {
    return hasColours(r) && img && img->pixels && img->width >= 0 && img->height >= 0;
}

RASTER *RASTERLoad(const char *path) { return RASTERLoadWith(path, RASTERError); }

bool RASTERSave(RASTER *r, const char *path) { return RASTERSaveWith(r, path, RASTERError); }

void RASTERDrawRows(RASTER *r, IMG *img) {
    if (!RASTERCanPaint(r, img)) return RASTERError();
    paintLines(r, img->height, [img](int y, uint32_t colour) { IMGFillRow(img, y, colour); });
}

void RASTERBlendRows(RASTER *r, IMG *img, int alpha) {
    if (!RASTERCanPaint(r, img)) return RASTERError();
    paintLines(r, img->height, [img, alpha](int y, uint32_t colour) { IMGBlendRow(img, y, colour, alpha); });
}

void RASTERDrawColumns(RASTER *r, IMG *img) {
    if (!RASTERCanPaint(r, img)) return RASTERError();
    if (img->height == 0) return;
    // Row 0 takes the colours one by one; every other row is a copy of it.
    const size_t width = size_t(img->width);
    uint32_t *firstRow = img->pixels;
    paintLines(r, img->width, [firstRow](int x, uint32_t colour) { firstRow[x] = colour; });
    uint32_t *row = firstRow + width;
    for (int y = 1; y < img->height; y++, row += width) {
        std::memcpy(row, firstRow, width * sizeof(uint32_t));
    }
}

void RASTERBlendColumns(RASTER *r, IMG *img, int alpha) {
    if (!RASTERCanPaint(r, img)) return RASTERError();
    paintLines(r, img->width, [img, alpha](int x, uint32_t colour) { IMGBlendColumn(img, x, colour, alpha); });
}

void RASTERToIMG(RASTER *r, IMG *img) {
    if (!RASTERCanPaint(r, img)) return RASTERError();
    const size_t width = size_t(img->width);
    const size_t n = std::min(size_t(r->size), width);
    uint32_t *row = img->pixels;
    for (int y = 0; y < img->height; y++, row += width) {
        std::memcpy(row, r->colours, n * sizeof(uint32_t));
    }
}

void RASTERStep(RASTER *r) {
    if (!r || !r->colours) return RASTERError();
    const long long next = (long long)r->position + 1;
    r->position = next >= r->size ? 0 : int(next);
}

// New colour i: per channel, twice colour i plus its radius neighbours on each side,
// over 2 * radius + 2, truncated. The right neighbours (i + n) wrap past the end to
// the start; the left ones |i - n| are mirrored at index 0, so for n > i they run
// 1, 2, 3, ... from the start, wrapping in their turn when the radius is longer than
// the list. All sums come from the running sums of the old colours, so the colours
// can be overwritten in place, and a radius of any size costs the same.
void RASTERBlur(RASTER *r, int radius) {
    if (!hasColours(r) || radius <= 0) return RASTERError();
    const int size = r->size;
    Channels *prefix = blurScratch.data();
    if (size > blurScratchColours) {
        prefix = static_cast<Channels *>(std::calloc(size_t(size) + 1, sizeof(Channels)));
        if (!prefix) return RASTERError();
    }
    prefix[0] = {0, 0, 0};
    for (int i = 0; i < size; i++) prefix[i + 1] = prefix[i] + channelsOf(r->colours[i]);

    const BlurSums sums(prefix, size);
    const ChannelDivisor divisor(2 * (long long)radius + 2);
    for (int i = size - 1; i >= 0; i--) {
        if (i >= radius && i + radius < size) {  // every neighbour inside the list as it stands
            r->colours[i] = packAverage(sums.range(i - radius, i + radius + 1) + sums.range(i, i + 1), divisor);
            continue;
        }
        Channels sum = 2 * sums.range(i, i + 1);
        sum = sum + sums.cyclic(i + 1 == size ? 0 : i + 1, radius);
        const int leftInside = std::min(i, radius);  // colours i-1 down to i-leftInside
        sum = sum + sums.range(i - leftInside, i);
        if (radius > i) sum = sum + sums.cyclic(size == 1 ? 0 : 1, (long long)radius - i);
        r->colours[i] = packAverage(sum, divisor);
    }
    if (prefix != blurScratch.data()) std::free(prefix);
}
