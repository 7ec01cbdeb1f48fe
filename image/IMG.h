// IMG: the RGB image every subsystem draws into. Pixels are 32-bit words 0x00RRGGBB,
// row by row with no gap between rows; a word of 0 is black and transparent.
// Every misuse or exhausted resource ends the process through IMGError (status -1).
#pragma once
#include <cstddef>
#include <cstdint>

struct IMG {
    int32_t width;
    int32_t height;
    uint32_t *pixels;  // width * height words, never null in a live record; owned
};

// Type and pixels
IMG *IMGNew();                                              // 16 x 16, all 0; caller owns
void IMGFree(IMG **p);                                      // releases *p, sets it to null; null p or *p is fatal
IMG *IMGCopy(IMG *src);                                     // same size and words; caller owns
bool IMGEqual(IMG *a, IMG *b);                              // same size and every word equal
char *IMGToASCII(IMG *img);                                 // "IMG{" plain PPM text; caller frees with free()
IMG *IMGFromASCII(const char *text);                        // parses the text form; caller owns
void IMGResize(IMG *img, int w, int h);                     // new all-0 buffer of w x h
void IMGClear(IMG *img);                                    // every pixel 0
void IMGSetPixel(IMG *img, int x, int y, uint32_t colour);  // ignored outside the image
uint32_t IMGGetPixel(IMG *img, int x, int y);               // 0 outside the image
void IMGCopyPixels(IMG *src, IMG *dst);                     // same width and height required
[[noreturn]] void IMGError();                               // the module's error hook: exit status -1, no message

// The hook that IMGError runs before ending the process. A build that must survive
// image errors (a fuzzer) installs one that does not return; null restores the default.
using IMGErrorHandler = void (*)();
void IMGSetErrorHandler(IMGErrorHandler handler);

// Files and memory
IMG *IMGLoad(const char *path);                           // PNM P1..P6 file; caller owns
IMG *IMGFromPNM(const unsigned char *data);               // PNM in memory; text ends at the first NUL
IMG *IMGFromPNM(const unsigned char *data, size_t size);  // PNM in memory of size bytes
bool IMGSavePPM(IMG *img, const char *path);              // binary P6; true (failures are fatal)

// Drawing; a source word of 0 is not drawn where an operation is transparent
void IMGBlit(IMG *src, IMG *dst, int sx, int sy, int dx, int dy, int w, int h);  // transparent copy
void IMGBlend(IMG *src, IMG *dst, int x, int y);                                 // transparent half-and-half blend
void IMGDarken(IMG *img, int k);       // every channel minus (k & 0xFF), stopping at 0; the top byte to 0
void IMGRotateWords(IMG *img, int n);  // every word rotated left by n bits
void IMGReplaceColour(IMG *img, uint32_t from, uint32_t to);  // every word equal to from becomes to
void IMGAnd(IMG *mask, IMG *img);                      // img word i &= mask word i; img smaller than mask is fatal
void IMGFillRow(IMG *img, int y, uint32_t colour);     // row y in colour; a row outside the image is ignored
void IMGFillColumn(IMG *img, int x, uint32_t colour);  // column x in colour; outside the image ignored
void IMGBlendRow(IMG *img, int y, uint32_t colour, int alpha);     // alpha 0..256 toward colour; outside ignored
void IMGBlendColumn(IMG *img, int x, uint32_t colour, int alpha);  // as IMGBlendRow, for column x
void IMGBlendSpan(IMG *img, int y, int x0, int x1, uint32_t colour, int alpha);  // columns x0..x1-1 of row y, clipped
IMG *IMGScale(IMG *src, int w, int h);                                           // nearest neighbour; caller owns
// Every pixel of the width x height words becomes a scale x scale block at target,
// whose rows lie targetPitch bytes apart and hold width * scale words; the caller
// gives room and sizes, nothing is checked. This is the scaled show's, the video
// writer's and the PNG writer's enlargement: between two layouts of the same words it
// costs about a twentieth of swscale's point scaler.
void IMGBlocks(const uint32_t *pixels, int width, int height, int scale, uint8_t *target, int targetPitch);
int *IMGStepTable(int a, int b);                     // Bresenham step counts; caller frees with free()
IMG *IMGRotate(IMG *src, int angle);                 // turned about its centre; caller owns
int *IMGLinePoints(int x0, int y0, int x1, int y1);  // [2n, x0, y0, ...]; caller frees with free()
