// SAM: a sound file record. Reads RIFF WAVE, the SAM format and headerless values
// into an SMP, and writes three formats. Failures give false through the silent
// hook SAMError; only a failed allocation of the record itself ends the process.
#pragma once
#include <cstdint>
#include <cstdio>

struct SMP;

struct SAM {
    SMP *smp;             // the sample read or to be written; owned
    char *name;           // file name; owned (heap text or null)
    FILE *file;           // open stream while an operation runs; a caller may place one here
    int32_t chans;        // channel count
    int32_t bits;         // bits per value
    char sign;            // 's' two's complement, 'u' unsigned
    char format;          // SAM body: 'a'/'A' text, 'b'/'B' binary
    char order;           // 'l' least significant byte first, 'm' most significant first
    const char *refusal;  // why the last read failed: constant text, or the C library's text for an
                          // error in opening the file; null after a read that succeeded
};

SAM *SAMNew();                        // zeroed record; exits with -1 if it cannot be had
void SAMFree(SAM **s);                // closes file, frees name, smp and record; sets *s to null
SAM *SAMCopy(SAM *s);                 // always null
bool SAMEqual(SAM *a, SAM *b);        // true when both are non-null
char *SAMToASCII(SAM *s);             // always null
SAM *SAMFromASCII(const char *text);  // always null

bool SAMRead(SAM *s);  // reader chosen by the name's ending, then fallbacks;
                       // on failure `refusal` is that first reader's reason
// The writers open `name` (or use a `file` placed there), write and close it. False
// when there is no sample, the file cannot be opened, or (SAMWritePlain) a value needs
// more than 16 bits; a sample refused before opening leaves an existing file as it was.
bool SAMWrite(SAM *s);    // ".wav": SAMWritePlain; ".raw": SAMWriteBinary; else SAMWriteSAM
bool SAMReadWAV(SAM *s);  // canonical 44-byte PCM WAVE
bool SAMReadSAM(SAM *s);  // SAM text header, text or binary body
bool SAMReadRaw(SAM *s);  // headerless, driven by bits, sign and order
// The SAM header (16-bit signed little-endian mono, the count), then the body in
// `format`: 'b'/'B' two bytes a value, 'a'/'A' a line a value; another format writes
// the header alone and gives false.
bool SAMWriteSAM(SAM *s);
bool SAMWritePlain(SAM *s);   // the depth (8 or 16) on a line, then each value big-endian
bool SAMWriteBinary(SAM *s);  // "SAM", "binary", the count and the narrowest depth, then big-endian values

int32_t SAMSignExtend(int32_t value, int width);                       // from bit width-1 upward
bool SAMHasExt(const char *name, const char *ending);                  // case-insensitive ending
bool SAMMatchAt(const char *text, const char *pattern, int position);  // pattern at text + position, any case
int SAMStrLen(const char *text);                                       // -1 for null
SAM *SAMSetSMP(SAM *s, SMP *smp);                                      // stores smp; null on refusal
int SAMSignedWidth(int32_t value);                                     // bits to hold value signed; prints two lines
void SAMError();                                                       // silent hook
