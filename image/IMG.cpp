// IMG: the image type, its pixel access, its file and text forms and its drawing
// operations. Every misuse ends through IMGError.
#include "image/IMG.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "base/shared.h"

namespace {

[[maybe_unused]] const char moduleName[] = "IMG";
[[maybe_unused]] const char moduleVersion[] = "20090622";

IMGErrorHandler errorHandler = nullptr;

// Zero-filled allocation of count words (at least one, so a zero-size buffer is
// still a real buffer); refuses counts whose byte size does not fit.
uint32_t *allocWords(size_t count) {
    if (count > SIZE_MAX / sizeof(uint32_t)) IMGError();
    void *p = std::calloc(count ? count : 1, sizeof(uint32_t));
    if (!p) IMGError();
    return static_cast<uint32_t *>(p);
}

// Pixel count of a width and height, or IMGError when either is negative or the
// product does not fit in a signed 32-bit int.
size_t pixelCount(long long w, long long h) {
    if (w < 0 || h < 0 || w > INT_MAX || h > INT_MAX) IMGError();  // a header may say 2^32 - 1
    long long n = w * h;                                           // both below 2^31: the product fits in 64 bits
    if (n > INT_MAX) IMGError();
    return static_cast<size_t>(n);
}

// A usable image: not null, with a buffer, and a size that is not negative.
void check(const IMG *img) {
    if (!img || !img->pixels || img->width < 0 || img->height < 0) IMGError();
}

size_t count(const IMG *img) { return size_t(img->width) * size_t(img->height); }

}  // namespace

// ---------------------------------------------------------------- The image type

void IMGSetErrorHandler(IMGErrorHandler handler) { errorHandler = handler; }

void IMGError() {
    if (errorHandler) errorHandler();
    std::exit(-1);
}

IMG *IMGNew() {
    IMG *img = static_cast<IMG *>(std::calloc(1, sizeof(IMG)));
    if (!img) IMGError();
    img->width = 16;
    img->height = 16;
    img->pixels = static_cast<uint32_t *>(std::calloc(16 * 16, sizeof(uint32_t)));
    if (!img->pixels) {
        std::free(img);
        IMGError();
    }
    return img;
}

void IMGFree(IMG **p) {
    if (!p || !*p) IMGError();
    std::free((*p)->pixels);
    std::free(*p);
    *p = nullptr;
}

void IMGResize(IMG *img, int w, int h) {
    if (!img || !img->pixels) IMGError();
    // Sizes are checked before anything is released: a refused size leaves the
    // image as it was (and ends the process anyway).
    size_t n = pixelCount(w, h);
    uint32_t *pixels = allocWords(n);
    std::free(img->pixels);
    img->pixels = pixels;
    img->width = w;
    img->height = h;
}

void IMGClear(IMG *img) {
    check(img);
    std::memset(img->pixels, 0, count(img) * sizeof(uint32_t));
}

void IMGSetPixel(IMG *img, int x, int y, uint32_t colour) {
    check(img);
    if (x < 0 || y < 0 || x >= img->width || y >= img->height) return;
    img->pixels[size_t(x) + size_t(y) * size_t(img->width)] = colour;
}

uint32_t IMGGetPixel(IMG *img, int x, int y) {
    check(img);
    if (x < 0 || y < 0 || x >= img->width || y >= img->height) return 0;
    return img->pixels[size_t(x) + size_t(y) * size_t(img->width)];
}

IMG *IMGCopy(IMG *src) {
    check(src);
    IMG *img = IMGNew();
    IMGResize(img, src->width, src->height);
    std::memcpy(img->pixels, src->pixels, count(src) * sizeof(uint32_t));
    return img;
}

void IMGCopyPixels(IMG *src, IMG *dst) {
    check(src);
    check(dst);
    if (src->width != dst->width || src->height != dst->height) IMGError();
    std::memmove(dst->pixels, src->pixels, count(src) * sizeof(uint32_t));
}

bool IMGEqual(IMG *a, IMG *b) {
    check(a);
    check(b);
    if (a->width != b->width || a->height != b->height) return false;
    return std::memcmp(a->pixels, b->pixels, count(a) * sizeof(uint32_t)) == 0;
}

// ---------------------------------------------------------------- Files and text

namespace {

// Frees a half-built image when a reader leaves early, for an error handler that
// returns by throwing (the default handler ends the process and needs none of this).
struct ImageGuard {
    IMG *img;
    ~ImageGuard() {
        if (img) {
            std::free(img->pixels);
            std::free(img);
        }
    }
    IMG *release() {
        IMG *p = img;
        img = nullptr;
        return p;
    }
};

struct FileGuard {
    FILE *f;
    ~FileGuard() {
        if (f) std::fclose(f);
    }
};

// A new all-0 image of w x h; the size is checked before anything is allocated.
IMG *newImage(long long w, long long h) {
    pixelCount(w, h);
    ImageGuard guard{IMGNew()};
    IMGResize(guard.img, int(w), int(h));
    return guard.release();
}

// The two sources of the PNM tokenizer. peek(text) gives the current byte, or -1 at
// the end of the input; advance() moves past it. `text` tells whether the byte is read
// as text (header and ASCII pixel numbers) or as binary pixel data.

// A file, through the buffered stream, one byte of look-ahead.
struct FileSource {
    FILE *f;
    int cur = -2;  // -2: nothing looked at yet; -1: end of file
    int peek(bool) {
        if (cur == -2) {
            int c = std::getc(f);
            cur = c == EOF ? -1 : c;
        }
        return cur;
    }
    void advance() {
        if (cur != -1) cur = -2;
    }
    // At most this many bytes are still to come (a regular file's size tells).
    size_t left() {
        struct stat status;
        const long at = std::ftell(f);
        if (fstat(fileno(f), &status) != 0 || !S_ISREG(status.st_mode) || at < 0) return SIZE_MAX;
        return status.st_size > at ? size_t(status.st_size - at) + 1 : 1;  // + the byte looked at
    }
};

// A byte buffer. With an end pointer it ends there for text and binary alike;
// without one (the one-argument IMGFromPNM) text ends at the first NUL byte and
// binary data is read by count, trusting the caller.
struct MemorySource {
    const unsigned char *p;
    const unsigned char *end;  // null: unbounded
    int peek(bool text) {
        if (end ? p >= end : text && *p == 0) return -1;
        return *p;
    }
    void advance() { p++; }
    size_t left() const { return end ? size_t(end - p) : SIZE_MAX; }
};

// The one place where the end of the input is tested: a byte that must be there.
template <class Source>
int need(Source &src, bool text) {
    int c = src.peek(text);
    if (c < 0) IMGError();  // truncated input
    return c;
}

using zorp::isDigit;

// Accumulates the decimal digits at the current position (none gives 0), stopping
// at the first non-digit or the end of the input. The value saturates at 2^32 - 1,
// so that an endless run of digits cannot wrap round to a small size.
template <class Source>
uint32_t digits(Source &src) {
    uint64_t value = 0;
    for (int c; isDigit(c = src.peek(true)); src.advance())
        value = std::min<uint64_t>(value * 10 + uint64_t(c - '0'), UINT32_MAX);
    return uint32_t(value);
}

// A pixel number: skip bytes up to a digit (the input must hold one), accumulate the
// digits and consume the terminating byte if there is one.
template <class Source>
uint32_t pixelNumber(Source &src) {
    while (!isDigit(need(src, true))) src.advance();
    uint32_t value = digits(src);
    if (src.peek(true) >= 0) src.advance();
    return value;
}

// The header of a PNM file: its type and the size of its image.
struct PNMHeader {
    int type;         // 1 to 6: the digit after 'P'
    long long width;  // as read: 0 to 2^32 - 1
    long long height;
};

// The one point where the two PNM readers' headers differ: the file reader consumes
// the byte that ends a number (and a token that is no number) with it, the memory
// reader leaves that byte to the search for the next token.
enum class NumberEnd { consumed, leftInPlace };

// Tokens between separators (bytes outside '!' to '~') and comments from '#' to the
// line's end: the magic 'P' and its type digit, then width, height and, except for
// P1 and P4, maxval, which is read and ignored. Complete as soon as all are seen.
template <class Source>
PNMHeader readPNMHeader(Source &src, NumberEnd numberEnd) {
    bool magic = false, haveWidth = false, haveHeight = false, haveMaxval = false;
    PNMHeader header{0, 0, 0};
    while (!(magic && haveWidth && haveHeight && haveMaxval)) {
        int c;
        while ((c = need(src, true)) < '!' || c > '~') src.advance();
        if (c == 'P' && !magic) {
            src.advance();
            int digit = need(src, true);
            src.advance();
            if (digit < '1' || digit > '6') IMGError();
            header.type = digit - '0';
            magic = true;
            if (header.type == 1 || header.type == 4) haveMaxval = true;
        } else if (c == '#') {
            do src.advance();
            while (need(src, true) != '\n');
            src.advance();
        } else {
            if (!isDigit(c) && numberEnd == NumberEnd::leftInPlace && haveWidth && haveHeight && haveMaxval)
                IMGError();  // a token that is never consumed, before any magic: it would loop for ever
            long long value = digits(src);
            if (numberEnd == NumberEnd::consumed && src.peek(true) >= 0) src.advance();
            if (!haveWidth) {
                header.width = value;
                haveWidth = true;
            } else if (!haveHeight) {
                header.height = value;
                haveHeight = true;
            } else {
                haveMaxval = true;
            }
        }
    }
    return header;
}

// The image a header describes, all 0. Every pixel takes at least one byte of input
// (three in P3 and P6, an eighth in P4): input too short for the header's size is
// refused before anything is allocated.
template <class Source>
IMG *imageFor(const PNMHeader &header, Source &src) {
    const long long width = header.width, height = header.height;
    if (width == 0 || height == 0) IMGError();
    pixelCount(width, height);  // at most 2^31 - 1 pixels
    const int type = header.type;
    const unsigned long long rowBytes = type == 4 ? (width + 7) / 8 : type == 3 || type == 6 ? 3ull * width : width;
    if (rowBytes * (unsigned long long)height > src.left()) IMGError();
    return newImage(width, height);
}

// One decoder per body type; each fills every pixel of the image in file order.

// P1 as IMGLoad reads it: a number per pixel, any number but 0 is white.
template <class Source>
void decodeBitmapNumbers(Source &src, IMG *img) {
    for (size_t i = 0, n = count(img); i < n; i++) img->pixels[i] = pixelNumber(src) ? 0xFFFFFFu : 0;
}

// P1 as IMGFromPNM reads it: a digit per pixel, with or without separators.
template <class Source>
void decodeBitmapDigits(Source &src, IMG *img) {
    for (size_t i = 0, n = count(img); i < n; i++) {
        int c;
        while (!isDigit(c = need(src, true))) src.advance();
        src.advance();
        img->pixels[i] = c != '0' ? 0xFFFFFFu : 0;
    }
}

// P2: a number per pixel, the same in all three channels.
template <class Source>
void decodeGreyNumbers(Source &src, IMG *img) {
    for (size_t i = 0, n = count(img); i < n; i++) img->pixels[i] = pixelNumber(src) * 0x010101u;
}

// P3 (and the text form): three numbers per pixel, combined without masking.
template <class Source>
void decodeColourNumbers(Source &src, IMG *img) {
    for (size_t i = 0, n = count(img); i < n; i++) {
        uint32_t r = pixelNumber(src), g = pixelNumber(src), b = pixelNumber(src);
        img->pixels[i] = r << 16 | g << 8 | b;
    }
}

// P4: eight pixels per byte, leftmost in the top bit; every row starts with a new byte.
template <class Source>
void decodeBitmapBytes(Source &src, IMG *img) {
    const size_t width = size_t(img->width);
    int byte = 0;
    for (size_t i = 0, n = count(img), x = 0; i < n; i++) {
        if (x % 8 == 0) {
            byte = need(src, false);
            src.advance();
        }
        img->pixels[i] = byte >> (7 - x % 8) & 1 ? 0xFFFFFFu : 0;
        if (++x == width) x = 0;
    }
}

// P5: a byte per pixel, the same in all three channels.
template <class Source>
void decodeGreyBytes(Source &src, IMG *img) {
    for (size_t i = 0, n = count(img); i < n; i++) {
        img->pixels[i] = uint32_t(need(src, false)) * 0x010101u;
        src.advance();
    }
}

// P6: three bytes per pixel, red first.
template <class Source>
void decodeColourBytes(Source &src, IMG *img) {
    for (size_t i = 0, n = count(img); i < n; i++) {
        uint32_t rgb = 0;
        for (int channel = 0; channel < 3; channel++) {
            rgb = rgb << 8 | uint32_t(need(src, false));
            src.advance();
        }
        img->pixels[i] = rgb;
    }
}

template <class Source>
using PNMDecoder = void (*)(Source &, IMG *);

// The body after a header, by the decoder of its type; the readers differ only in P1.
template <class Source>
IMG *readPNMBody(Source &src, const PNMHeader &header, PNMDecoder<Source> decodeBitmapText) {
    const PNMDecoder<Source> decoders[] = {
        decodeBitmapText,          decodeGreyNumbers<Source>, decodeColourNumbers<Source>,
        decodeBitmapBytes<Source>, decodeGreyBytes<Source>,   decodeColourBytes<Source>};
    ImageGuard guard{imageFor(header, src)};
    decoders[header.type - 1](src, guard.img);
    return guard.release();
}

// IMGFromPNM's reading: after the header exactly one byte is skipped, and a P4 image
// keeps the padding bits at the end of each row as pixels.
IMG *readPNMFromMemory(MemorySource &src) {
    PNMHeader header = readPNMHeader(src, NumberEnd::leftInPlace);
    need(src, true);
    src.advance();
    if (header.type == 4) header.width = (header.width + 7) / 8 * 8;
    return readPNMBody(src, header, decodeBitmapDigits<MemorySource>);
}

}  // namespace

IMG *IMGLoad(const char *path) {
    if (!path) IMGError();
    FileGuard file{std::fopen(path, "rb")};
    if (!file.f) IMGError();
    FileSource src{file.f};
    const PNMHeader header = readPNMHeader(src, NumberEnd::consumed);
    return readPNMBody(src, header, decodeBitmapNumbers<FileSource>);
}

IMG *IMGFromPNM(const unsigned char *data) {
    if (!data) IMGError();
    MemorySource src{data, nullptr};
    return readPNMFromMemory(src);
}

IMG *IMGFromPNM(const unsigned char *data, size_t size) {
    if (!data) IMGError();
    MemorySource src{data, data + size};
    return readPNMFromMemory(src);
}

bool IMGSavePPM(IMG *img, const char *path) {
    check(img);
    if (!path || img->width == 0 || img->height == 0) IMGError();
    FileGuard file{std::fopen(path, "wb")};
    if (!file.f) IMGError();
    bool ok = std::fprintf(file.f,
                           "P6\n%d %d\n"
                           "# Written by the zorpdemo image module IMG,\n"
                           "# 20081111,\n"
                           "# Copyright (c) the zorpdemo authors\n"
                           "255\n",
                           img->width, img->height) > 0;
    // One row of bytes at a time.
    const size_t w = size_t(img->width);
    unsigned char *row = static_cast<unsigned char *>(std::malloc(w * 3));
    if (!row) IMGError();
    for (int y = 0; ok && y < img->height; y++) {
        const uint32_t *p = img->pixels + size_t(y) * w;
        for (size_t x = 0; x < w; x++) {
            row[3 * x] = uint8_t(p[x] >> 16);
            row[3 * x + 1] = uint8_t(p[x] >> 8);
            row[3 * x + 2] = uint8_t(p[x]);
        }
        ok = std::fwrite(row, 1, w * 3, file.f) == w * 3;
    }
    std::free(row);
    FILE *f = file.f;
    file.f = nullptr;
    if (std::fclose(f) != 0 || !ok) IMGError();
    return true;
}

char *IMGToASCII(IMG *img) {
    check(img);
    const size_t n = count(img);
    if (n == 0) {
        char *text = strdup("IMG{}");
        if (!text) IMGError();
        return text;
    }
    char header[64];
    int headerLength = std::snprintf(header, sizeof header, "IMG{\nP3\n%d %d\n255\n", img->width, img->height);
    if (n > (SIZE_MAX - 64) / 12) IMGError();
    const size_t size = size_t(headerLength) + 12 * n + 3;  // pixels, "}\n", NUL
    char *text = static_cast<char *>(std::calloc(size, 1));
    if (!text) IMGError();
    std::memcpy(text, header, size_t(headerLength));
    char *out = text + headerLength;
    for (size_t i = 0; i < n; i++) {
        const uint32_t v = img->pixels[i];
        const unsigned channel[3] = {v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF};
        for (unsigned c : channel) {  // "%3d "
            out[0] = c >= 100 ? char('0' + c / 100) : ' ';
            out[1] = c >= 10 ? char('0' + c / 10 % 10) : ' ';
            out[2] = char('0' + c % 10);
            out[3] = ' ';
            out += 4;
        }
        if ((i + 1) % 6 == 0) out[-1] = '\n';
    }
    out[-1] = '\n';
    out[0] = '}';
    out[1] = '\n';
    return text;
}

IMG *IMGFromASCII(const char *text) {
    if (!text) IMGError();
    const char *p = std::strstr(text, "IMG");
    if (!p) IMGError();
    p = std::strchr(p + 3, '{');
    if (!p) IMGError();
    p = std::strstr(p + 1, "P3\n");
    if (!p) IMGError();
    MemorySource src{reinterpret_cast<const unsigned char *>(p + 3), nullptr};
    // Width, height and maxval: the digits at the current position, then exactly one
    // more character, which must be there (not the end of the text).
    long long width = digits(src);
    need(src, true);
    src.advance();
    long long height = digits(src);
    need(src, true);
    src.advance();
    digits(src);
    need(src, true);
    src.advance();
    // Every pixel takes three numbers of a digit or more: a size the rest of the text
    // cannot hold is refused before the image is allocated.
    if (3ull * pixelCount(width, height) > std::strlen(reinterpret_cast<const char *>(src.p))) IMGError();
    ImageGuard guard{newImage(width, height)};
    decodeColourNumbers(src, guard.img);
    return guard.release();
}

// ---------------------------------------------------------------- Drawing

namespace {

inline uint32_t average(uint32_t p, uint32_t q) { return ((p >> 1) & 0x7F7F7F) + ((q >> 1) & 0x7F7F7F); }

// What a destination word q becomes under a source word p; a source word 0 is
// transparent and leaves q.
inline uint32_t copied(uint32_t p, uint32_t q) { return p ? p : q; }
inline uint32_t blended(uint32_t p, uint32_t q) { return p ? average(p, q) : q; }

// Whether two images' buffers share any word. Then the order in which words are read
// and written shows, and the drawing goes word by word from the top left.
bool sharePixels(const IMG *a, const IMG *b) {
    const uintptr_t aStart = uintptr_t(a->pixels), bStart = uintptr_t(b->pixels);
    return aStart < bStart + count(b) * sizeof(uint32_t) && bStart < aStart + count(a) * sizeof(uint32_t);
}

// The w x h rectangle of words at s (rows sw apart) drawn onto d (rows dw apart).
template <uint32_t (*rule)(uint32_t, uint32_t)>
void drawRows(const uint32_t *s, long long sw, uint32_t *d, long long dw, long long w, long long h, bool overlapping) {
    for (long long row = 0; row < h; row++, s += sw, d += dw) {
        if (overlapping) {
            for (long long i = 0; i < w; i++) d[i] = rule(s[i], d[i]);
        } else {
            zorp::combineWords<rule>(s, d, size_t(w));
        }
    }
}

}  // namespace

void IMGBlit(IMG *src, IMG *dst, int sx_, int sy_, int dx_, int dy_, int w_, int h_) {
    check(src);
    check(dst);
    // 64-bit arithmetic, so that no sum of two arguments can overflow.
    long long sx = sx_, sy = sy_, dx = dx_, dy = dy_, w = w_, h = h_;
    const long long dw = dst->width, dh = dst->height, sw = src->width, sh = src->height;
    if (dx >= dw || dx + w < 0 || dy >= dh || dy + h < 0) return;
    if (sx >= sw || sx + w < 0 || sy >= sh || sy + h < 0) return;
    if (dx < 0) {
        w += dx;
        sx -= dx;
        dx = 0;
    }
    if (dy < 0) {
        h += dy;
        sy -= dy;
        dy = 0;
    }
    if (dx + w > dw) w = dw - dx;
    if (dy + h > dh) h = dh - dy;
    if (sx < 0) {
        w += sx;
        dx -= sx;
        sx = 0;
    }
    if (sy < 0) {
        h += sy;
        dy -= sy;
        sy = 0;
    }
    // The source's right and bottom edges clip too.
    if (sx + w > sw) w = sw - sx;
    if (sy + h > sh) h = sh - sy;
    if (w <= 0 || h <= 0) return;
    drawRows<copied>(src->pixels + sx + sy * sw, sw, dst->pixels + dx + dy * dw, dw, w, h, sharePixels(src, dst));
}

void IMGBlend(IMG *src, IMG *dst, int x_, int y_) {
    check(src);
    check(dst);
    long long x = x_, y = y_;
    const long long dw = dst->width, dh = dst->height;
    long long w = src->width, h = src->height, sx = 0, sy = 0;
    if (x + w <= 0 || y + h <= 0 || x >= dw || y >= dh) return;
    if (x < 0) {
        sx = -x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy = -y;
        h += y;
        y = 0;
    }
    if (x + w >= dw) w = dw - x;
    if (y + h >= dh) h = dh - y;
    const long long sw = src->width;
    drawRows<blended>(src->pixels + sx + sy * sw, sw, dst->pixels + x + y * dw, dw, w, h, sharePixels(src, dst));
}

namespace {

constexpr size_t blockWords = 16;  // words per block of the whole-image loops

// Whole-image loops run faster on the wider vector registers of processors that have
// them: such a function is built twice and the loader picks the build that fits. Not
// under the thread sanitizer, which is not running yet when the loader picks.
#if defined(__x86_64__) && defined(__GNUC__) && !ZORP_THREAD_SANITIZER
#define WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define WIDE_VECTORS
#endif

// One byte of a pixel word less its amount, stopping at 0.
inline unsigned char lessByte(unsigned char value, unsigned char amount) {
    return static_cast<unsigned char>((value > amount ? value : amount) - amount);
}

// Every byte of the n words loses the same byte of `amounts`, stopping at 0. The
// fixed-length blocks over the bytes become unsigned byte max and subtract on vector
// registers.
WIDE_VECTORS void darkenWords(uint32_t *p, size_t n, uint32_t amounts) {
    constexpr size_t blockBytes = blockWords * 4;
    unsigned char amount[blockBytes];
    for (size_t j = 0; j < blockWords; j++) std::memcpy(amount + 4 * j, &amounts, 4);  // byte order of the words
    unsigned char *bytes = reinterpret_cast<unsigned char *>(p);
    const size_t byteCount = n * 4;
    size_t i = 0;
    for (; i + blockBytes <= byteCount; i += blockBytes)
        for (size_t j = 0; j < blockBytes; j++) bytes[i + j] = lessByte(bytes[i + j], amount[j]);
    for (; i < byteCount; i++) bytes[i] = lessByte(bytes[i], amount[i % blockBytes]);
}

}  // namespace

void IMGDarken(IMG *img, int k) {
    check(img);
    // Every byte of a word loses its own amount, stopping at 0: k8 in the three
    // channels and 255 in the top byte, which therefore always ends at 0. The same
    // words as the per-pixel fade through IMGGetPixel and IMGSetPixel, in any order.
    const uint32_t k8 = uint32_t(k) & 0xFF;
    darkenWords(img->pixels, count(img), 0xFF000000u | (k8 * 0x010101u));
}

void IMGRotateWords(IMG *img, int n) {
    check(img);
    // A negative n rotates right by -n (left by n modulo 32).
    unsigned b = unsigned(((n % 32) + 32) % 32);
    if (b == 0) return;
    uint32_t *p = img->pixels;
    for (size_t i = 0, c = count(img); i < c; i++) p[i] = (p[i] << b) | (p[i] >> (32 - b));
}

void IMGReplaceColour(IMG *img, uint32_t from, uint32_t to) {
    check(img);
    uint32_t *p = img->pixels;
    for (size_t i = 0, c = count(img); i < c; i++)
        if (p[i] == from) p[i] = to;
}

void IMGAnd(IMG *mask, IMG *img) {
    check(mask);
    check(img);
    size_t n = count(mask);
    if (count(img) < n) IMGError();  // never read or write past img's buffer
    for (size_t i = n; i-- > 0;) img->pixels[i] &= mask->pixels[i];
}

void IMGFillRow(IMG *img, int y, uint32_t colour) {
    check(img);
    if (y < 0 || y >= img->height) return;
    uint32_t *row = img->pixels + size_t(y) * size_t(img->width);
    const size_t w = size_t(img->width);
    size_t x = 0;
    for (; x + blockWords <= w; x += blockWords)  // fixed-length blocks: vector stores
        for (size_t j = 0; j < blockWords; j++) row[x + j] = colour;
    for (; x < w; x++) row[x] = colour;
}

void IMGFillColumn(IMG *img, int x, uint32_t colour) {
    check(img);
    if (x < 0 || x >= img->width) return;
    const size_t w = size_t(img->width);
    uint32_t *p = img->pixels + x;
    for (int y = 0; y < img->height; y++, p += w) *p = colour;
}

namespace {

// One pixel moved toward colour by alpha out of 256, each channel kept in its place
// in the word (32-bit products).
inline uint32_t blendPixel(uint32_t c, uint32_t colour, uint32_t alpha, uint32_t a) {
    uint32_t r = (((c & 0xFF0000u) * a + (colour & 0xFF0000u) * alpha) >> 8) & 0xFF0000u;
    uint32_t g = (((c & 0xFF00u) * a + (colour & 0xFF00u) * alpha) >> 8) & 0xFF00u;
    uint32_t b = ((c & 0xFFu) * a + (colour & 0xFFu) * alpha) >> 8;
    return r | g | b;
}

}  // namespace

void IMGBlendRow(IMG *img, int y, uint32_t colour, int alpha) {
    check(img);
    IMGBlendSpan(img, y, 0, img->width, colour, alpha);
}

void IMGBlendSpan(IMG *img, int y, int x0, int x1, uint32_t colour, int alpha) {
    check(img);
    if (y < 0 || y >= img->height) return;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, img->width);
    if (x0 >= x1) return;
    const uint32_t al = uint32_t(alpha), a = uint32_t(256 - (long long)alpha);
    uint32_t *row = img->pixels + size_t(y) * size_t(img->width);
    for (int x = x0; x < x1; x++) row[x] = blendPixel(row[x], colour, al, a);
}

void IMGBlendColumn(IMG *img, int x, uint32_t colour, int alpha) {
    check(img);
    if (x < 0 || x >= img->width) return;
    const uint32_t al = uint32_t(alpha), a = uint32_t(256 - (long long)alpha);
    const size_t w = size_t(img->width);
    uint32_t *p = img->pixels + x;
    for (int y = 0; y < img->height; y++, p += w) *p = blendPixel(*p, colour, al, a);
}

int *IMGStepTable(int a, int b) {
    // |INT_MIN| has no int value: such a table (2^31 + 1 steps) is refused.
    if (a == INT_MIN || b == INT_MIN) IMGError();
    a = std::abs(a);
    b = std::abs(b);
    const int big = std::max(a, b), small = std::min(a, b);
    int *counter = static_cast<int *>(std::calloc(size_t(small) + 1, sizeof(int)));
    if (!counter) IMGError();
    int err = big, k = 0;
    for (long long step = 0; step <= big; step++) {
        counter[k] += 1;
        err -= small;
        if (err <= 0) {
            err += big;
            k += 1;
        }
    }
    return counter;
}

namespace {

// For one axis: map[j] = the old index that new index j takes (IMGScale).
// firstOfGroup selects the row exception when shrinking.
void scaleMap(int n, int m, bool firstOfGroup, int *map) {
    if (n == 0 || m == 0) return;
    int *t = IMGStepTable(n, m);
    if (n >= m) {
        int j = 0;
        for (int i = 0; i < m; i++)
            for (int r = 0; r < t[i]; r++) map[j++] = i;
    } else {
        int start = 0;
        for (int j = 0; j < n; j++) {
            map[j] = firstOfGroup ? start : start + t[j] - 1;
            start += t[j];
        }
    }
    std::free(t);
}

}  // namespace

IMG *IMGScale(IMG *src, int w, int h) {
    check(src);
    if (w < 0 || h < 0) IMGError();
    ImageGuard guard{newImage(w, h)};
    IMG *img = guard.img;
    const int sw = src->width, sh = src->height;
    // No source pixel to take: the result stays all 0.
    if (w == 0 || h == 0 || sw == 0 || sh == 0) return guard.release();
    int *xs = static_cast<int *>(std::calloc(size_t(w), sizeof(int)));
    int *ys = static_cast<int *>(std::calloc(size_t(h), sizeof(int)));
    if (!xs || !ys) {
        std::free(xs);
        std::free(ys);
        IMGError();
    }
    scaleMap(w, sw, false, xs);
    scaleMap(h, sh, w >= sw && h < sh, ys);
    uint32_t *d = img->pixels;
    for (int y = 0; y < h; y++, d += w) {
        if (y > 0 && ys[y] == ys[y - 1]) {
            std::memcpy(d, d - w, size_t(w) * sizeof(uint32_t));
            continue;
        }
        const uint32_t *s = src->pixels + size_t(ys[y]) * size_t(sw);
        for (int x = 0; x < w; x++) d[x] = s[xs[x]];
    }
    std::free(xs);
    std::free(ys);
    return guard.release();
}

IMG *IMGRotate(IMG *src, int angle) {
    check(src);
    // Products in 64 bits: the same results as 32-bit ones wherever those do not
    // overflow, and no overflow for large images.
    const long long sw = src->width, sh = src->height;
    const long long rw = sw * 92667 >> 16, rh = sh * 92667 >> 16;
    IMG *img = newImage(rw, rh);
    const int len = zorp::sineTableLength;
    auto wrap = [](long long i) { return int(((i % len) + len) % len); };
    const long long b = zorp::sineTable[wrap(-(long long)angle)];
    const long long c = zorp::sineTable[wrap(-(long long)angle - 256)];
    const long long cxs = sw / 2, cys = sh / 2, cxd = rw / 2, cyd = rh / 2;
    for (long long y = rh - 1; y >= 0; y--) {
        const long long ey = y - cyd;
        uint32_t *row = img->pixels + y * rw;
        for (long long x = rw - 1; x >= 0; x--) {
            const long long ex = x - cxd;
            const long long u = ((ex * c) >> 15) - ((ey * b) >> 15);
            const long long v = ((ex * b) >> 15) + ((ey * c) >> 15);
            const long long qx = cxs + u, qy = cys + v;
            row[x] = qx >= 0 && qy >= 0 && qx < sw && qy < sh ? src->pixels[qx + qy * sw] : 0;
        }
    }
    return img;
}

int *IMGLinePoints(int x0, int y0, int x1, int y1) {
    const long long dx = (long long)x1 - x0, dy = (long long)y1 - y0;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const long long n = std::max(adx, ady) + 1;
    if (2 * n > INT_MAX) IMGError();  // element 0 could not hold the count
    int *points = static_cast<int *>(std::calloc(size_t(2 * n + 1), sizeof(int)));
    if (!points) IMGError();
    points[0] = int(2 * n);
    long long x = x0, y = y0;
    int *out = points + 1;
    // No sideways step when the shorter extent is 0. Only the case of
    // two neighbours along an axis differs (err starts at 0 there); it gives the two
    // end points.
    if (adx > ady) {
        long long err = adx / 2;
        for (long long i = 0; i < n; i++) {
            *out++ = int(x);
            *out++ = int(y);
            x += sx;
            err -= ady;
            if (err <= 0 && ady > 0) {
                err += adx;
                y += sy;
            }
        }
    } else {
        long long err = ady / 2;
        for (long long i = 0; i < n; i++) {
            *out++ = int(x);
            *out++ = int(y);
            y += sy;
            err -= adx;
            if (err <= 0 && adx > 0) {
                err += ady;
                x += sx;
            }
        }
    }
    return points;
}

void IMGBlocks(const uint32_t *pixels, int width, int height, int scale, uint8_t *target, int targetPitch) {
    const size_t rowBytes = size_t(width) * size_t(scale) * 4;
    for (int y = 0; y < height; y++) {
        const uint32_t *from = pixels + size_t(y) * size_t(width);
        uint8_t *firstRow = target + size_t(y) * size_t(scale) * size_t(targetPitch);
        uint32_t *to = reinterpret_cast<uint32_t *>(firstRow);
        for (int x = 0; x < width; x++)
            for (int copy = 0; copy < scale; copy++) *to++ = from[x];
        for (int copy = 1; copy < scale; copy++)
            std::memcpy(firstRow + size_t(copy) * size_t(targetPitch), firstRow, rowBytes);
    }
}
