// SAM: the sound file record. Three readers (canonical PCM WAVE, the SAM format with
// its character-by-character header, headerless values), each a header reader and one
// decoder per body, all take their bytes from the record's stream through one
// ByteSource; values are appended as they arrive, so no header number ever sizes an
// allocation, and a refused file leaves the reason in the record. Three writers;
// failures are silent.
#include "audio/SAM.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "audio/SMP.h"
#include "base/shared.h"

namespace {

constexpr int wavHeaderBytes = 44;
constexpr int32_t largestNumber = INT32_MAX;

// The one way in for every byte a reader takes: the record's stream, one byte at a
// time. Once the input has ended every further read reports the end.
class ByteSource {
  public:
    explicit ByteSource(FILE *file) : file_(file) {}

    // The next byte, 0..255, or -1 at the end of the input.
    int next() {
        if (ended_) return -1;
        const int c = std::fgetc(file_);
        if (c == EOF) {
            ended_ = true;
            return -1;
        }
        return c;
    }

    // `count` bytes (1 to 4) as one word; false when the input ends first.
    bool word(int count, bool mostSignificantFirst, uint32_t &value) {
        value = 0;
        for (int i = 0; i < count; i++) {
            const int c = next();
            if (c < 0) return false;
            const int shift = 8 * (mostSignificantFirst ? count - 1 - i : i);
            value |= static_cast<uint32_t>(c) << shift;
        }
        return true;
    }

    bool ended() const { return ended_; }

  private:
    FILE *file_;
    bool ended_ = false;
};

using zorp::isDigit;
using zorp::putBytes;

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The pattern at `position` in `length` bytes, letters compared without case.
bool matchBytes(const char *bytes, size_t length, const char *pattern, long position) {
    const size_t patternLength = std::strlen(pattern);
    if (position < 0 || static_cast<size_t>(position) > length) return false;
    if (patternLength > length - static_cast<size_t>(position)) return false;
    for (size_t i = 0; i < patternLength; i++) {
        if (lowerAscii(bytes[position + i]) != lowerAscii(pattern[i])) return false;
    }
    return true;
}

uint32_t littleEndian(const uint8_t *bytes, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; i--) value = (value << 8) | bytes[i];
    return value;
}

// Appends a value to the sample; false when the sample cannot grow.
bool append(SMP *smp, int32_t value) {
    const int32_t before = smp->size;
    SMPIns(smp, value, smp->size);
    return smp->size != before;
}

void closeFile(SAM *s) {
    if (s->file) std::fclose(s->file);
    s->file = nullptr;
}

// The stream in place, or `name` opened with `mode`.
bool openFile(SAM *s, const char *mode) {
    if (s->file) return true;
    if (!s->name) return false;
    s->file = std::fopen(s->name, mode);
    return s->file != nullptr;
}

bool fail(SAM *s) {
    closeFile(s);
    SAMError();
    return false;
}

// --- refusals: constant text saying why a file was not read ---------------------------

constexpr const char *noFileName = "no file name";
constexpr const char *noMemory = "out of memory for the values";
constexpr const char *wavEmpty = "the file is empty";
constexpr const char *wavNotRiffWave = "not a RIFF WAVE file";
constexpr const char *wavShortHeader = "the file ends inside the 44-byte header";
constexpr const char *wavNoFormatFirst =
    "a chunk other than \"fmt \" of 16 bytes comes first (only the plain 44-byte header is read)";
constexpr const char *wavLongFormat = "the \"fmt \" chunk is not 16 bytes long (only the plain 44-byte header is read)";
constexpr const char *wavNoDataNext =
    "a chunk other than \"data\" follows \"fmt \" (only the plain 44-byte header is read)";
constexpr const char *samShortHeader =
    "the file ends inside the SAM header (it needs SAM, a format letter, a sign letter and three numbers)";
constexpr const char *samTooDeep = "more than 32 bits per value (at most 32 are read)";
constexpr const char *rawNoDepth = "headerless values need bits set to 8, 16, 24 or 32 beforehand";

struct CodeRefusal {
    uint32_t code;
    const char *refusal;
};

constexpr CodeRefusal wavFormatRefusals[] = {
    {0, "format 0 (unknown) is not PCM (1)"},        {2, "format 2 (ADPCM) is not PCM (1)"},
    {3, "format 3 (IEEE float) is not PCM (1)"},     {6, "format 6 (A-law) is not PCM (1)"},
    {7, "format 7 (mu-law) is not PCM (1)"},         {17, "format 17 (IMA ADPCM) is not PCM (1)"},
    {85, "format 85 (MPEG layer 3) is not PCM (1)"}, {65534, "format 65534 (extensible) is not PCM (1)"},
};
constexpr const char *wavOtherFormat = "a compressed or unknown format is not PCM (1)";

constexpr CodeRefusal wavDepthRefusals[] = {
    {0, "0 bits per value (8 or 16 are read)"},   {4, "4 bits per value (8 or 16 are read)"},
    {12, "12 bits per value (8 or 16 are read)"}, {20, "20 bits per value (8 or 16 are read)"},
    {24, "24 bits per value (8 or 16 are read)"}, {32, "32 bits per value (8 or 16 are read)"},
    {64, "64 bits per value (8 or 16 are read)"},
};
constexpr const char *wavOtherDepth = "an unusual number of bits per value (8 or 16 are read)";

template <size_t count>
const char *refusalFor(const CodeRefusal (&table)[count], uint32_t code, const char *otherwise) {
    for (const CodeRefusal &entry : table) {
        if (entry.code == code) return entry.refusal;
    }
    return otherwise;
}

// --- value decoders: every body ends up as values appended to a fresh sample ----------

// The run of digits starting with `c` (0 when c is no digit), saturated at the largest
// signed 32-bit value; the byte that ends the run is consumed.
int64_t readNumber(ByteSource &in, int c) {
    int64_t value = 0;
    while (isDigit(c)) {
        if (value <= largestNumber) value = value * 10 + (c - '0');
        c = in.next();
    }
    return value > largestNumber ? largestNumber : value;
}

// How a fixed-width value lies in the file.
struct WordLayout {
    int bytes;  // 1 to 4
    bool mostSignificantFirst;
    int signWidth;  // sign-extended from this bit; 0 for unsigned values
};

// Up to `count` fixed-width values; the end of the input ends the body early, a value
// cut short by it is dropped. False only when the sample cannot grow.
inline bool decodeWords(ByteSource &in, SMP *values, int64_t count, const WordLayout &layout) {
    uint32_t word;
    for (int64_t i = 0; i < count && in.word(layout.bytes, layout.mostSignificantFirst, word); i++) {
        int32_t value = static_cast<int32_t>(word);
        if (layout.signWidth) value = SAMSignExtend(value, layout.signWidth);
        if (!append(values, value)) return false;
    }
    return true;
}

// Up to `count` runs of decimal digits, anything between them skipped. The end of the
// input ends the body, and a run of digits that the end cuts off is dropped.
bool decodeDecimals(ByteSource &in, SMP *values, int64_t count) {
    for (int64_t i = 0; i < count; i++) {
        int c = in.next();
        while (c >= 0 && !isDigit(c)) c = in.next();
        if (c < 0) break;
        // Values carry no sign; a run too long for 32 bits stops at the largest value.
        const int64_t value = readNumber(in, c);
        if (in.ended()) break;
        if (!append(values, static_cast<int32_t>(value))) return false;
    }
    return true;
}

// Runs a decoder into a fresh sample that becomes the record's once every value is in;
// the sample held before is not freed. A sample that cannot take every value is no
// result: it is released and the record keeps what it held.
template <class Decode>
const char *decodeInto(SAM *s, Decode decode) {
    SMP *values = SMPNew();
    if (!values) return noMemory;
    if (!decode(values)) {
        SMPFree(&values);
        return noMemory;
    }
    s->smp = values;
    return nullptr;
}

// --- readers: a header reader that fills a small record or says why it refuses, then
// the decoder of the body. Each returns its refusal, or null when the file was read. ---

struct WAVHeader {
    int32_t chans;
    int32_t bits;
    int32_t dataSize;  // bytes; negative or past the end of the file in damaged files
};

// True when the bytes present at `offset` agree with the tag (a cut-short header may
// hold only part of it).
bool tagAgrees(const uint8_t *header, int length, const char *tag, int offset) {
    for (int i = 0; tag[i] && offset + i < length; i++) {
        if (lowerAscii(static_cast<char>(header[offset + i])) != lowerAscii(tag[i])) return false;
    }
    return true;
}

// The canonical 44-byte header: RIFF, WAVE, a 16-byte "fmt " chunk of PCM with 8 or 16
// bits per value, then "data". The fourth letter of "fmt " and the format chunk's size
// are not checked; the size only explains a refusal.
const char *readWAVHeader(ByteSource &in, WAVHeader &header) {
    uint8_t bytes[wavHeaderBytes];
    int length = 0;
    for (int c; length < wavHeaderBytes && (c = in.next()) >= 0; length++) bytes[length] = static_cast<uint8_t>(c);
    if (length == 0) return wavEmpty;
    if (!tagAgrees(bytes, length, "RIFF", 0) || !tagAgrees(bytes, length, "WAVE", 8)) return wavNotRiffWave;
    if (length < wavHeaderBytes) return wavShortHeader;
    if (!tagAgrees(bytes, length, "fmt", 12)) return wavNoFormatFirst;
    const uint32_t format = littleEndian(bytes + 20, 2);
    if (format != 1) return refusalFor(wavFormatRefusals, format, wavOtherFormat);
    const uint32_t bits = littleEndian(bytes + 34, 2);
    if (bits != 8 && bits != 16) return refusalFor(wavDepthRefusals, bits, wavOtherDepth);
    if (!tagAgrees(bytes, length, "data", 36)) return littleEndian(bytes + 16, 4) != 16 ? wavLongFormat : wavNoDataNext;
    header.chans = static_cast<int32_t>(littleEndian(bytes + 22, 2));
    header.bits = static_cast<int32_t>(bits);
    header.dataSize = static_cast<int32_t>(littleEndian(bytes + 40, 4));
    return nullptr;
}

// Little-endian values to the data size or the end of the file: 8-bit values unsigned
// as they stand, 16-bit ones signed.
const char *readWAV(SAM *s, ByteSource &in) {
    WAVHeader header{};
    if (const char *refusal = readWAVHeader(in, header)) return refusal;
    s->chans = header.chans;
    s->bits = header.bits;
    s->sign = header.bits == 8 ? 'u' : 's';
    s->order = 'l';
    const int bytesPerValue = header.bits / 8;
    const WordLayout layout{bytesPerValue, false, header.bits == 16 ? 16 : 0};
    // A negative size counts no values.
    const int64_t count = header.dataSize / bytesPerValue;
    return decodeInto(s, [&](SMP *values) { return decodeWords(in, values, count, layout); });
}

bool isFormatLetter(int c) { return c == 'a' || c == 'A' || c == 'b' || c == 'B'; }
bool isSignLetter(int c) { return c == 's' || c == 'S' || c == 'u' || c == 'U'; }
bool isSigned(char sign) { return sign == 's' || sign == 'S'; }
bool skippedInHeader(int c) { return c <= 32 || c >= 177; }

struct SAMHeader {
    char format;  // 'a'/'A' text body, 'b'/'B' binary body
    char sign;
    int64_t bits;  // the three numbers, each saturated at the largest signed 32-bit value
    int64_t count;
    int64_t chans;
};

// The SAM header, one character at a time: the magic "SAM", a format letter, a sign
// letter and three numbers in any arrangement that tells them apart, with comments
// from '#' to the line's end. Complete as soon as all six have been seen.
const char *readSAMHeader(ByteSource &in, SAMHeader &header) {
    bool magic = false;
    char format = 0;
    char sign = 0;
    int64_t numbers[3] = {0, 0, 0};
    int numbersSeen = 0;
    while (!(magic && format && sign && numbersSeen >= 3)) {
        int c = in.next();
        if (c < 0) return samShortHeader;
        if (skippedInHeader(c)) continue;
        if (c == '#') {
            do {
                c = in.next();
                if (c < 0) return samShortHeader;
            } while (c != '\n');
            continue;
        }
        if (!magic && (c == 's' || c == 'S')) {
            c = in.next();
            if (c == 'a' || c == 'A') {
                c = in.next();
                if (c == 'm' || c == 'M') magic = true;
            }
            if (c < 0) return samShortHeader;
            continue;
        }
        if (!format && isFormatLetter(c)) {
            format = static_cast<char>(c);
            continue;
        }
        if (!sign && isSignLetter(c)) {
            sign = static_cast<char>(c);
            continue;
        }
        const int64_t number = readNumber(in, c);
        if (numbersSeen < 3) numbers[numbersSeen] = number;
        numbersSeen++;
    }
    if (numbers[0] > 32) return samTooDeep;
    header = SAMHeader{format, sign, numbers[0], numbers[1], numbers[2]};
    return nullptr;
}

// A text body of decimal runs, or a binary body of 1 to 4 bytes a value (as many as
// the bits need), most significant first.
const char *readSAM(SAM *s, ByteSource &in) {
    SAMHeader header{};
    if (const char *refusal = readSAMHeader(in, header)) return refusal;
    s->format = header.format;
    s->sign = header.sign;
    s->bits = static_cast<int32_t>(header.bits);
    s->chans = static_cast<int32_t>(header.chans);
    s->order = 'm';
    if (header.format == 'a' || header.format == 'A') {
        return decodeInto(s, [&](SMP *values) { return decodeDecimals(in, values, header.count); });
    }
    const int bytesPerValue = header.bits <= 8 ? 1 : header.bits <= 16 ? 2 : header.bits <= 24 ? 3 : 4;
    const WordLayout layout{bytesPerValue, true, isSigned(header.sign) ? 8 * bytesPerValue : 0};
    return decodeInto(s, [&](SMP *values) { return decodeWords(in, values, header.count, layout); });
}

// No header: the record's bits, order and sign, set beforehand, describe every value.
const char *readRaw(SAM *s, ByteSource &in) {
    if (s->bits != 8 && s->bits != 16 && s->bits != 24 && s->bits != 32) return rawNoDepth;
    const WordLayout layout{s->bits / 8, s->order != 'l' && s->order != 'L', isSigned(s->sign) ? s->bits : 0};
    return decodeInto(s, [&](SMP *values) { return decodeWords(in, values, INT64_MAX, layout); });
}

using Reader = const char *(*)(SAM *, ByteSource &);

// Opens `name` unless a stream is in place, runs the reader and closes the stream; the
// record's refusal tells why a read failed. A failed attempt keeps the stream open only
// when asked, so SAMRead can try again.
bool runReader(SAM *s, Reader reader, bool keepStreamOnFailure) {
    if (!s) {
        SAMError();
        return false;
    }
    if (!openFile(s, "rb")) {
        s->refusal = s->name ? std::strerror(errno) : noFileName;
        return fail(s);
    }
    ByteSource in(s->file);
    s->refusal = reader(s, in);
    if (!s->refusal) {
        closeFile(s);
        return true;
    }
    if (keepStreamOnFailure) {
        SAMError();
        return false;
    }
    return fail(s);
}

struct ReaderForEnding {
    const char *ending;
    Reader reader;
};
// A "raw" name goes to the WAVE reader, not the headerless one, on purpose: a WAVE
// file under that name is read with its header, and the headerless reader, which takes
// any bytes as values, still comes last among the fallbacks.
constexpr ReaderForEnding readersByEnding[] = {{"wav", readWAV}, {"sam", readSAM}, {"raw", readWAV}};
constexpr Reader fallbackReaders[] = {readWAV, readSAM, readRaw};

// --- writers ----------------------------------------------------------------------------

bool isBinaryFormat(char format) { return format == 'b' || format == 'B'; }
bool isTextFormat(char format) { return format == 'a' || format == 'A'; }

// Smallest and largest value; 0 and 0 for an empty sample.
void valueRange(SMP *smp, int32_t &lowest, int32_t &highest) {
    lowest = smp->size > 0 ? SMPMin(smp) : 0;
    highest = smp->size > 0 ? SMPMax(smp) : 0;
}

struct Depth {
    int bits;
    int32_t lowest, highest;
};
constexpr Depth depths[] = {{8, -128, 127}, {16, -32768, 32767}, {24, -8388608, 8388607}, {32, INT32_MIN, INT32_MAX}};

// The smallest depth of the first `candidates` that holds every value; 0 if none does.
int depthFor(SMP *smp, int candidates) {
    int32_t lowest, highest;
    valueRange(smp, lowest, highest);
    for (int i = 0; i < candidates; i++) {
        if (lowest >= depths[i].lowest && highest <= depths[i].highest) return depths[i].bits;
    }
    return 0;
}

// Opens the stream for a writer that has something to write, and finishes it.
bool beginWriting(SAM *s) {
    if (!s->smp) return fail(s);
    if (!openFile(s, "wb")) return fail(s);
    return true;
}

bool finishWriting(SAM *s) {
    closeFile(s);
    return true;
}

}  // namespace

void SAMError() {}

SAM *SAMNew() {
    SAM *s = static_cast<SAM *>(std::calloc(1, sizeof(SAM)));
    if (!s) std::exit(-1);
    return s;
}

void SAMFree(SAM **s) {
    if (!s || !*s) return SAMError();
    closeFile(*s);
    std::free((*s)->name);
    if ((*s)->smp) SMPFree(&(*s)->smp);
    std::free(*s);
    *s = nullptr;
}

SAM *SAMCopy(SAM *s) {
    if (!s) SAMError();
    return nullptr;
}

bool SAMEqual(SAM *a, SAM *b) {
    if (!a || !b) {
        SAMError();
        return false;
    }
    return true;
}

char *SAMToASCII(SAM *s) {
    if (!s) SAMError();
    return nullptr;
}

SAM *SAMFromASCII(const char *) { return nullptr; }

bool SAMRead(SAM *s) {
    if (!s) {
        SAMError();
        return false;
    }
    // A stream the caller put in place is read again from where it stood for each
    // attempt, as a file opened by name would be. One that cannot seek gets one try.
    const long placedAt = s->file ? std::ftell(s->file) : -1;
    const bool retryPlaced = placedAt >= 0;
    // When every reader refuses, the first one tried (the one the ending chose) says why.
    const char *firstRefusal = nullptr;
    auto attempt = [&](Reader reader) {
        if (retryPlaced) {
            std::clearerr(s->file);
            std::fseek(s->file, placedAt, SEEK_SET);
        }
        const bool read = runReader(s, reader, retryPlaced);
        if (!read && !firstRefusal) firstRefusal = s->refusal;
        return read;
    };
    for (const ReaderForEnding &choice : readersByEnding) {
        if (!SAMHasExt(s->name, choice.ending)) continue;
        if (attempt(choice.reader)) return true;
        break;
    }
    for (Reader reader : fallbackReaders) {
        if (attempt(reader)) return true;
    }
    closeFile(s);
    s->refusal = firstRefusal;
    return false;
}

bool SAMReadWAV(SAM *s) { return runReader(s, readWAV, false); }

bool SAMReadSAM(SAM *s) { return runReader(s, readSAM, false); }

bool SAMReadRaw(SAM *s) { return runReader(s, readRaw, false); }

bool SAMWrite(SAM *s) {
    if (!s) {
        SAMError();
        return false;
    }
    if (!s->file && !s->name) return fail(s);
    // The writer opens the file once it knows it has something to write, so a refused
    // write leaves an existing file as it was.
    if (SAMHasExt(s->name, "wav")) return SAMWritePlain(s);
    if (SAMHasExt(s->name, "raw")) return SAMWriteBinary(s);
    return SAMWriteSAM(s);
}

bool SAMWriteSAM(SAM *s) {
    if (!s) {
        SAMError();
        return false;
    }
    if (!beginWriting(s)) return false;
    FILE *file = s->file;
    std::fputs("SAM\n", file);
    if (isBinaryFormat(s->format)) std::fputs("binary\n", file);
    if (isTextFormat(s->format)) std::fputs("ASCII\n", file);
    std::fputs("signed\nbits 16\nlittle endian\nchanels 1\n", file);
    std::fprintf(file, "%li\n", static_cast<long>(s->smp->size));
    const SMP *smp = s->smp;
    if (isBinaryFormat(s->format)) {
        for (int32_t i = 0; i < smp->size; i++) {
            std::fputc(smp->data[i] & 0xFF, file);
            std::fputc((smp->data[i] >> 8) & 0xFF, file);
        }
    } else if (isTextFormat(s->format)) {
        for (int32_t i = 0; i < smp->size; i++) std::fprintf(file, "%d\n", smp->data[i]);
    } else {
        return fail(s);  // no body for an unknown format: the header stands alone
    }
    return finishWriting(s);
}

bool SAMWritePlain(SAM *s) {
    if (!s) {
        SAMError();
        return false;
    }
    if (!s->smp) return fail(s);
    const int depth = depthFor(s->smp, 2);  // 8 or 16 bits; wider values are refused
    if (depth == 0) return fail(s);
    if (!beginWriting(s)) return false;
    FILE *file = s->file;
    std::fprintf(file, "%d\n", depth);
    for (int32_t i = 0; i < s->smp->size; i++) putBytes(file, static_cast<uint32_t>(s->smp->data[i]), depth / 8, true);
    return finishWriting(s);
}

bool SAMWriteBinary(SAM *s) {
    if (!s) {
        SAMError();
        return false;
    }
    if (!beginWriting(s)) return false;
    FILE *file = s->file;
    const int depth = depthFor(s->smp, 4);
    std::fprintf(file, "SAM\nbinary\n%li\n%d\n", static_cast<long>(s->smp->size), depth);
    for (int32_t i = 0; i < s->smp->size; i++) putBytes(file, static_cast<uint32_t>(s->smp->data[i]), depth / 8, true);
    return finishWriting(s);
}

int32_t SAMSignExtend(int32_t value, int width) {
    if (width < 1 || width > 32) {
        SAMError();
        return value;
    }
    if (width == 32) return value;
    uint32_t bits = static_cast<uint32_t>(value);
    if (bits & (1u << (width - 1))) bits |= ~0u << width;
    return static_cast<int32_t>(bits);
}

bool SAMHasExt(const char *name, const char *ending) {
    if (!name || !ending) {
        SAMError();
        return false;
    }
    return SAMMatchAt(name, ending, SAMStrLen(name) - SAMStrLen(ending));
}

bool SAMMatchAt(const char *text, const char *pattern, int position) {
    if (!text || !pattern || position < 0) return false;
    return matchBytes(text, std::strlen(text), pattern, position);
}

int SAMStrLen(const char *text) {
    if (!text) {
        SAMError();
        return -1;
    }
    return static_cast<int>(std::strlen(text));
}

SAM *SAMSetSMP(SAM *s, SMP *smp) {
    if (!s || !smp) {
        SAMError();
        return nullptr;
    }
    s->smp = smp;
    return s;
}

int SAMSignedWidth(int32_t value) {
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    int shifts = 0;
    while (magnitude != 0) {
        magnitude >>= 1;
        shifts++;
    }
    const int width = shifts + 1;
    std::printf("%d\n%d\n", value, width);
    return width;
}
