// RASTERV: a second set of raster operations on the RASTER record, with its own
// error line "RASTERV error\n" and a row-walking draw through an image span blend.
#pragma once
#include "image/RASTER.h"

char *RASTERVToASCII(RASTER *r);                   // always null
RASTER *RASTERVFromASCII(const char *text);        // always null
RASTER *RASTERVLoad(const char *path);             // empty raster if the file opens; else null
bool RASTERVSave(RASTER *r, const char *path);     // creates an empty file
void RASTERVToIMG(RASTER *r, IMG *img);            // colours 0..n-1 across every row
void RASTERVDraw(RASTER *r, IMG *img, int alpha);  // each row blended toward its colour
void RASTERVStep(RASTER *r);                       // position + 1, wrapping to 0
void RASTERVError();                               // prints "RASTERV error\n"
