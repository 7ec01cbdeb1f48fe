// SAM: the sound file record. Three readers (canonical PCM WAVE, the SAM format with
// its character-by-character header, headerless values) all take their bytes from the
// record's stream through one ByteSource; values are appended as they arrive, so no
// header number ever sizes an allocation. Three writers; failures are silent.
#include "audio/SAM.h"

#include <cstdlib>
#include <cstring>

#include "audio/SMP.h"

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

bool isDigit(int c) { return c >= '0' && c <= '9'; }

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

// Appends a value to the record's sample; false when the sample cannot grow.
bool append(SMP *smp, int32_t value) {
    const int32_t before = smp->size;
    SMPIns(smp, value, smp->size);
    return smp->size != before;
}

// A sample that could not take every value is no result: it is released and the
// record gets back the sample it held before.
bool abandon(SAM *s, SMP *smp, SMP *previous) {
    SMPFree(&smp);
    s->smp = previous;
    return false;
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

// --- readers: each takes its bytes from the source and fills the record on success ---

bool readWAV(SAM *s, ByteSource &in) {
    uint8_t header[wavHeaderBytes];
    for (uint8_t &byte : header) {
        const int c = in.next();
        if (c < 0) return false;
        byte = static_cast<uint8_t>(c);
    }
    const char *text = reinterpret_cast<const char *>(header);
    struct Tag {
        const char *letters;
        long offset;
    };
    constexpr Tag tags[] = {{"RIFF", 0}, {"WAVE", 8}, {"fmt", 12}, {"data", 36}};
    for (const Tag &tag : tags) {
        if (!matchBytes(text, wavHeaderBytes, tag.letters, tag.offset)) return false;
    }
    if (littleEndian(header + 20, 2) != 1) return false;  // PCM only
    const int32_t chans = static_cast<int32_t>(littleEndian(header + 22, 2));
    const int32_t bits = static_cast<int32_t>(littleEndian(header + 34, 2));
    if (bits != 8 && bits != 16) return false;
    const int32_t dataSize = static_cast<int32_t>(littleEndian(header + 40, 4));

    SMP *smp = SMPNew();
    if (!smp) return false;
    SMP *const previous = s->smp;
    s->smp = smp;
    s->chans = chans;
    s->bits = bits;
    s->sign = bits == 8 ? 'u' : 's';
    s->order = 'l';
    // A negative size counts no values; a size past the end of the file stops there.
    const int bytesPerValue = bits / 8;
    const int32_t count = dataSize / bytesPerValue;
    for (int32_t i = 0; i < count; i++) {
        uint32_t word;
        if (!in.word(bytesPerValue, false, word)) break;
        const int32_t value = bits == 8 ? static_cast<int32_t>(word) : SAMSignExtend(static_cast<int32_t>(word), 16);
        if (!append(smp, value)) return abandon(s, smp, previous);
    }
    return true;
}

bool isFormatLetter(int c) { return c == 'a' || c == 'A' || c == 'b' || c == 'B'; }
bool isSignLetter(int c) { return c == 's' || c == 'S' || c == 'u' || c == 'U'; }
bool isSigned(char sign) { return sign == 's' || sign == 'S'; }
bool skippedInHeader(int c) { return c <= 32 || c >= 177; }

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

bool readSAM(SAM *s, ByteSource &in) {
    bool magic = false;
    char format = 0;
    char sign = 0;
    int64_t numbers[3] = {0, 0, 0};  // bits, value count, channels
    int numbersSeen = 0;
    while (!(magic && format && sign && numbersSeen >= 3)) {
        int c = in.next();
        if (c < 0) return false;
        if (skippedInHeader(c)) continue;
        if (c == '#') {
            do {
                c = in.next();
                if (c < 0) return false;
            } while (c != '\n');
            continue;
        }
        if (!magic && (c == 's' || c == 'S')) {
            c = in.next();
            if (c == 'a' || c == 'A') {
                c = in.next();
                if (c == 'm' || c == 'M') magic = true;
            }
            if (c < 0) return false;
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
    const int64_t bits = numbers[0];
    const int64_t count = numbers[1];
    if (bits > 32) return false;

    SMP *smp = SMPNew();
    if (!smp) return false;
    SMP *const previous = s->smp;
    s->smp = smp;
    s->format = format;
    s->sign = sign;
    s->bits = static_cast<int32_t>(bits);
    s->chans = static_cast<int32_t>(numbers[2]);
    s->order = 'm';
    if (format == 'a' || format == 'A') {
        for (int64_t i = 0; i < count; i++) {
            int c = in.next();
            while (c >= 0 && !isDigit(c)) c = in.next();
            if (c < 0) break;
            // Values carry no sign; a run too long for 32 bits stops at the largest value.
            const int64_t value = readNumber(in, c);
            if (in.ended()) break;  // digits cut off by the end may be a partial number
            if (!append(smp, static_cast<int32_t>(value))) return abandon(s, smp, previous);
        }
        return true;
    }
    const int bytesPerValue = bits <= 8 ? 1 : bits <= 16 ? 2 : bits <= 24 ? 3 : 4;
    for (int64_t i = 0; i < count; i++) {
        uint32_t word;
        if (!in.word(bytesPerValue, true, word)) break;
        int32_t value = static_cast<int32_t>(word);
        if (isSigned(sign)) value = SAMSignExtend(value, 8 * bytesPerValue);
        if (!append(smp, value)) return abandon(s, smp, previous);
    }
    return true;
}

bool readRaw(SAM *s, ByteSource &in) {
    if (s->bits != 8 && s->bits != 16 && s->bits != 24 && s->bits != 32) return false;
    SMP *smp = SMPNew();
    if (!smp) return false;
    SMP *const previous = s->smp;
    s->smp = smp;
    const int bytesPerValue = s->bits / 8;
    const bool mostSignificantFirst = s->order != 'l' && s->order != 'L';
    uint32_t word;
    while (in.word(bytesPerValue, mostSignificantFirst, word)) {
        int32_t value = static_cast<int32_t>(word);
        if (isSigned(s->sign)) value = SAMSignExtend(value, s->bits);
        if (!append(smp, value)) return abandon(s, smp, previous);
    }
    return true;
}

using Reader = bool (*)(SAM *, ByteSource &);

// Opens `name` unless a stream is in place, runs the reader and closes the stream. A
// failed attempt keeps the stream open only when asked, so SAMRead can try again.
bool runReader(SAM *s, Reader reader, bool keepStreamOnFailure) {
    if (!s) {
        SAMError();
        return false;
    }
    if (!openFile(s, "rb")) return fail(s);
    ByteSource in(s->file);
    if (reader(s, in)) {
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
constexpr ReaderForEnding readersByEnding[] = {{"wav", readWAV}, {"sam", readSAM}, {"raw", readWAV}};
constexpr Reader fallbackReaders[] = {readWAV, readSAM, readRaw};

// --- writers ----------------------------------------------------------------------------

bool isBinaryFormat(char format) { return format == 'b' || format == 'B'; }
bool isTextFormat(char format) { return format == 'a' || format == 'A'; }

void putBytes(FILE *file, uint32_t value, int count) {
    for (int i = count - 1; i >= 0; i--) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), file);
}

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
    auto attempt = [&](Reader reader) {
        if (retryPlaced) {
            std::clearerr(s->file);
            std::fseek(s->file, placedAt, SEEK_SET);
        }
        return runReader(s, reader, retryPlaced);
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
    for (int32_t i = 0; i < s->smp->size; i++) putBytes(file, static_cast<uint32_t>(s->smp->data[i]), depth / 8);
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
    for (int32_t i = 0; i < s->smp->size; i++) putBytes(file, static_cast<uint32_t>(s->smp->data[i]), depth / 8);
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
