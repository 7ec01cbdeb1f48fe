// RASTER: a circular list of colours painted over an image as bars, one colour per
// row or column, from a movable position. Misuse prints "RASTER error\n" on standard
// output and the operation returns without effect.
#pragma once
#include <cstdint>

struct IMG;

struct RASTER {
    int32_t size;       // number of colours
    int32_t position;   // colour painted at row (or column) 0
    uint32_t *colours;  // size words 0x00RRGGBB; owned unless the record is static
};

RASTER *RASTERNew();                                      // 256 colours of 0; null on failure; caller owns
void RASTERFree(RASTER **p);                              // releases colours and record, sets *p to null
RASTER *RASTERCopy(RASTER *src);                          // same colours, position 0; caller owns
bool RASTEREqual(RASTER *a, RASTER *b);                   // same colours (also prints the error line when true)
char *RASTERToASCII(RASTER *r);                           // always null
RASTER *RASTERFromASCII(const char *text);                // always null
void RASTERResize(RASTER *r, int n);                      // n colours of 0, position 0
void RASTERClear(RASTER *r);                              // all colours 0
RASTER *RASTERLoad(const char *path);                     // empty raster if the file opens; else null
bool RASTERSave(RASTER *r, const char *path);             // creates an empty file
void RASTERDrawRows(RASTER *r, IMG *img);                 // row k gets colour (position + k) mod size
void RASTERBlendRows(RASTER *r, IMG *img, int alpha);     // row k blended toward its colour, alpha 0..256
void RASTERDrawColumns(RASTER *r, IMG *img);              // column k gets colour (position + k) mod size
void RASTERBlendColumns(RASTER *r, IMG *img, int alpha);  // the same for column k
void RASTERToIMG(RASTER *r, IMG *img);                    // colours 0..n-1 across every row
void RASTERStep(RASTER *r);                               // position + 1, wrapping to 0
void RASTERBlur(RASTER *r, int radius);                   // smooths the colours
void RASTERError();                                       // prints "RASTER error\n"

// Shared by the two raster families: load and save with the error hook of the family
// that calls them, and the check before painting (colours to paint, for the painting
// divides by their count, and an image with a buffer and no negative size).
RASTER *RASTERLoadWith(const char *path, void (*error)());
bool RASTERSaveWith(RASTER *r, const char *path, void (*error)());
bool RASTERCanPaint(const RASTER *r, const IMG *img);
