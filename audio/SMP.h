// SMP: the sound sample, a growable run of signed 32-bit values (16-bit range by
// convention, 44100 to a second). Arithmetic wraps at 32 bits and never clips.
// Refusals go through the silent hook SMPError and return a neutral value.
#pragma once
#include <cstdint>
#include <cstdio>

struct SMP {
    int32_t size;      // values in use
    int32_t capacity;  // slots in data
    int32_t *data;     // capacity values, zero-filled; owned
};

SMP *SMPNew();                        // size 0, capacity 32; null if the record fails
void SMPFree(SMP **s);                // releases data and record, sets *s to null
SMP *SMPCopy(SMP *s);                 // same values; caller owns; null on refusal
bool SMPEqual(SMP *a, SMP *b);        // same size and values
char *SMPToASCII(SMP *s);             // "SMP{" text; caller frees with free()
SMP *SMPFromASCII(const char *text);  // parses the text form; caller owns; null without "SMP{"

SMP *SMPSetCapacity(SMP *s, int32_t n);                // new zeroed block of n; s, or null on refusal
void SMPSetSize(SMP *s, int32_t n);                    // grows capacity when needed; new slots read 0
int32_t SMPGet(SMP *s, int32_t index);                 // value, or 0 out of range
int32_t SMPSet(SMP *s, int32_t value, int32_t index);  // stores; returns value (0 on refusal)
void SMPIns(SMP *s, int32_t value, int32_t index);     // inserts before index (0..size), doubling when full
int32_t SMPDel(SMP *s, int32_t index);                 // removes index; returns the new size (-1 on refusal)
int32_t SMPFind(SMP *s, int32_t value, int32_t from);  // first index >= from holding value, else -1
SMP *SMPZero(SMP *s);                                  // first size values to 0
void SMPCopyRange(SMP *src, SMP *dst, int32_t count, int32_t from, int32_t to);  // overlap-safe
void SMPError();                                                                 // silent hook

void SMPInsSub(SMP *dst, SMP *src, int32_t index);   // inserts all of src before index
SMP *SMPGetSub(SMP *s, int32_t start, int32_t end);  // new sample of [start, end); caller owns
void SMPRotateLeft(SMP *s, int32_t k);               // new[i] = old[(i + k) mod size]
void SMPRotateRight(SMP *s, int32_t k);              // new[(i + k) mod size] = old[i]
void SMPReverse(SMP *s);                             // the values in the opposite order
SMP *SMPResample(SMP *s, int32_t n);                 // length n by picking values; s, or null on refusal

void SMPAdd(SMP *dst, SMP *src);                     // dst[i] += src[i] over the shorter length
void SMPMulSMP(SMP *dst, SMP *src);                  // dst[i] *= src[i] over the shorter length
void SMPMul(SMP *s, int32_t factor);                 // every value times factor
void SMPShiftRight(SMP *s, int32_t n);               // arithmetic; 32 gives 0 or -1
void SMPShiftLeft(SMP *s, int32_t n);                // 32 gives 0
int32_t SMPMin(SMP *s);                              // 0 for a null or empty sample
int32_t SMPMax(SMP *s);                              // 0 for a null or empty sample
void SMPScale(SMP *s, int32_t lo, int32_t hi);       // maps min..max linearly onto lo..hi
int32_t SMPMatches(SMP *a, SMP *b, int32_t offset);  // equal values with b laid at a[offset]
int32_t SMPBestOffset(SMP *a, SMP *b);               // offset with most matches

SMP *SMPFromRaw(FILE *file, int bits, char order, char sign);  // headerless PCM to end of file; caller owns
void SMPToRaw(SMP *s, FILE *file, int bits, char order);       // headerless PCM, clipped per depth
