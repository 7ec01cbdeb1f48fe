// Sound files: the WAVE, SAM and headerless readers (on whole, damaged and cut-short
// files), the reader choice with its fallbacks, the three writers byte for byte, and
// the helpers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/SAM.h"
#include "audio/SMP.h"
#include "base/shared.h"
#include "tests/audio/smp_fixtures.h"
#include "tests/support/owned.h"

using namespace smptest;
using zorptest::SoundFilePtr;

namespace {

// The string's characters become bytes with no terminating zero, so "fmt " gives four bytes, its
// trailing space included.
Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

// Takes the left side by value and appends the right, so tags, size fields and bodies chain with +
// without changing either argument.
Bytes operator+(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using zorp::appendBytes;

// A chunk: its four-letter tag, its size and its body.
Bytes chunk(const char *tag, const Bytes &body) {
    // The size written after the tag counts only the body, not the eight bytes of tag and size.
    Bytes out = bytesOf(tag);
    // appendBytes puts the low byte first, the order the WAVE reader reads back; the sixteen-bit
    // mono test below relies on this.
    appendBytes(out, static_cast<uint32_t>(body.size()), 4);
    return out + body;
}

// A RIFF file of the given form ("WAVE" unless told) and chunks, in their order.
Bytes riffWave(const Bytes &chunks, const char *form = "WAVE") {
    Bytes out = bytesOf("RIFF");
    // The RIFF size covers the four-byte form tag plus the chunks but not "RIFF" and the size
    // field itself, e.g. a canonical file of 44 header bytes and 4 data bytes carries 40.
    appendBytes(out, static_cast<uint32_t>(4 + chunks.size()), 4);
    return out + bytesOf(form) + chunks;
}

// The body of a "fmt " chunk: 16 bytes, and `extra` after them when given.
Bytes formatBody(int audioFormat, int chans, int bits, const Bytes &extra = {}) {
    Bytes out;
    appendBytes(out, audioFormat, 2);
    appendBytes(out, chans, 2);
    // The sample rate is always 44100; only the format, channels and bits vary between cases.
    appendBytes(out, 44100, 4);
    // Byte rate and block size use integer division, so 12 bits mono gives 66150 bytes a second
    // and a block of 1 byte.
    appendBytes(out, 44100 * chans * bits / 8, 4);
    appendBytes(out, chans * bits / 8, 2);
    appendBytes(out, bits, 2);
    // Any extra bytes lengthen the chunk past 16, which the reader refuses for PCM, e.g. two zero
    // bytes make it 18.
    return out + extra;
}

// A canonical 44-byte PCM WAVE header followed by `data`; the size field, when given,
// may lie.
Bytes wave(int chans, int bits, const Bytes &data, int64_t dataSizeField = -1, int audioFormat = 1) {
    // Tags and sizes add up to 44 header bytes: 12 for RIFF, size and WAVE, 8 plus 16 for "fmt ",
    // 8 for the data tag and size, so "data" starts at offset 36.
    Bytes dataChunk = bytesOf("data");
    appendBytes(dataChunk,
                static_cast<uint32_t>(dataSizeField == -1 ? static_cast<int64_t>(data.size()) : dataSizeField), 4);
    return riffWave(chunk("fmt ", formatBody(audioFormat, chans, bits)) + dataChunk + data);
}

// The record's refusal after a read: the expected reason, or none when null.
void expectRefusal(const SAM *s, const char *expected, const std::string &what) {
    // A null expectation means a successful read must have cleared any earlier reason.
    if (!expected) {
        EXPECT_EQ(s->refusal, nullptr) << what;
        return;
    }
    // ASSERT_NE returns from this helper alone, so the string comparison below never sees a null
    // reason.
    ASSERT_NE(s->refusal, nullptr) << what;
    // Compares the text, not the pointer, so a reason built at run time such as strerror's still
    // matches.
    EXPECT_STREQ(s->refusal, expected) << what;
}

// A folder of its own for each test, removed afterwards.
class SamFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp fills the six X's in place inside the string's own buffer and returns null if no
        // folder could be made.
        std::string pattern = ::testing::TempDir() + "samXXXXXX";
        // A failed ASSERT in SetUp stops the test before any file is written.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // Every path handed out is removed, including names that were never created or were handed
        // out twice; remove simply fails for those. rmdir then needs the folder to be empty.
        for (const std::string &path : made_) std::remove(path.c_str());
        rmdir(folder_.c_str());
    }

    std::string path(const std::string &name) {
        // The path is remembered for TearDown even if no file is ever written under it, as for the
        // missing-file cases.
        made_.push_back(folder_ + "/" + name);
        return made_.back();
    }

    // "wb" truncates any earlier file of the same name, so cases that reuse one name each start
    // from their own bytes.
    std::string write(const std::string &name, const Bytes &bytes) {
        const std::string where = path(name);
        FILE *f = std::fopen(where.c_str(), "wb");
        // An empty byte list writes nothing and leaves a zero-length file, which the readers see
        // as empty.
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return where;
    }

    // A fresh record named `where`; the record owns a copy of the name.
    static SoundFilePtr record(const std::string &where) {
        SoundFilePtr s(SAMNew());
        // The name is copied with strdup so that freeing the record, which frees its name, never
        // touches the test's string.
        s->name = strdup(where.c_str());
        return s;
    }

    // A fresh record reading from memory through a placed stream, with no name.
    static SoundFilePtr recordOver(const Bytes &bytes, std::string &storage) {
        // The stream reads the caller's string in place, so that string must outlive the record
        // and its reads.
        storage.assign(bytes.begin(), bytes.end());
        SoundFilePtr s(SAMNew());
        // A zero-length buffer is not opened. An empty string still has its terminating zero, so
        // one byte is opened instead.
        s->file = fmemopen(storage.data(), storage.size() ? storage.size() : 1, "rb");
        // Reading that one byte leaves the stream at its end, so the reader sees an empty file.
        if (storage.empty()) std::fgetc(s->file);  // an empty stream: at its end at once
        return s;
    }

    // A file that one reader takes (with the values it gives) or refuses, leaving no
    // sample behind; either way the record's stream is closed.
    struct ReadCase {
        // Printed with every failed expectation so the case can be told apart.
        const char *what;
        Bytes file;
        // Whether the reader must accept the file; expected values are compared only when it does.
        bool ok;
        Values expected;
    };
    // The same name serves every case and is overwritten each time. The record is returned so
    // callers can check fields the reader set.
    SoundFilePtr expectRead(const ReadCase &c, const std::string &name, bool (*reader)(SAM *)) {
        SoundFilePtr s = record(write(name, c.file));
        EXPECT_EQ(reader(s.get()), c.ok) << c.what;
        if (c.ok) {
            EXPECT_NE(s->smp, nullptr) << c.what;
            EXPECT_EQ(valuesOf(s->smp), c.expected) << c.what;
        } else {
            EXPECT_EQ(s->smp, nullptr) << c.what;
        }
        // Readers open the named file themselves; a null stream afterwards shows they closed it on
        // both success and refusal.
        EXPECT_EQ(s->file, nullptr) << c.what;
        return s;
    }

  private:
    // Made fresh in SetUp for each test.
    std::string folder_;
    // Every path handed out, in order, duplicates included.
    std::vector<std::string> made_;
};

}  // namespace

// --- helpers ------------------------------------------------------------------------

TEST(SamHelpers, SignExtendFromEachWidth) {
    // A value, the width whose top bit counts as the sign, and the expected result.
    struct Case {
        int32_t value;
        int width;
        int32_t expected;
    };
    // Widths 1 to 32 extend, e.g. 0x80 at width 8 has bit 7 set, so every higher bit is filled and
    // it becomes -128. Widths of 0, below 0 or above 32 return the value unchanged.
    const Case cases[] = {
        {0xFF, 8, -1},       {0x7F, 8, 127},           {0x80, 8, -128}, {0x8000, 16, -32768},
        {0x7FFF, 16, 32767}, {0x800000, 24, -8388608}, {0x1, 1, -1},    {0x0, 1, 0},
        {-5, 32, -5},        {0xFF, 33, 0xFF},         {0xFF, 0, 0xFF}, {0xFF, -1, 0xFF},
        {0x17F, 8, 0x17F},  // bits above the width are only ever set, never cleared
    };
    // A failure prints value and width so the case can be told apart.
    for (const Case &c : cases) EXPECT_EQ(SAMSignExtend(c.value, c.width), c.expected) << c.value << "/" << c.width;
}

TEST(SamHelpers, MatchAtAndEndingsIgnoreTheCaseOfLettersOnly) {
    // The needle is compared at the given position of the haystack, so "wav" at 7 in "sample.WAV"
    // matches the capitals.
    EXPECT_TRUE(SAMMatchAt("sample.WAV", "wav", 7));
    EXPECT_TRUE(SAMMatchAt("abc", "ABC", 0));
    // An empty needle matches at the very end, position 3 of a three-letter string.
    EXPECT_TRUE(SAMMatchAt("abc", "", 3));
    EXPECT_FALSE(SAMMatchAt("abc", "bcd", 1));  // would run past the end
    // A position past the end or below zero is refused without reading.
    EXPECT_FALSE(SAMMatchAt("abc", "c", 4));
    EXPECT_FALSE(SAMMatchAt("abc", "a", -1));
    EXPECT_FALSE(SAMMatchAt("a[c", "a{c", 0));  // '[' and '{' differ by the case bit but are not letters
    EXPECT_FALSE(SAMMatchAt(nullptr, "a", 0));
    EXPECT_FALSE(SAMMatchAt("a", nullptr, 0));

    EXPECT_TRUE(SAMHasExt("snd/sample-0.wav", "wav"));
    EXPECT_TRUE(SAMHasExt("LOUD.WaV", "wav"));
    // The ending must sit at the end of the name; "wave" ends in "ave", so it does not match.
    EXPECT_FALSE(SAMHasExt("wave", "wav"));
    EXPECT_FALSE(SAMHasExt("av", "wav"));
    EXPECT_FALSE(SAMHasExt(nullptr, "wav"));
    EXPECT_FALSE(SAMHasExt("x.wav", nullptr));

    EXPECT_EQ(SAMStrLen("four"), 4);
    EXPECT_EQ(SAMStrLen(""), 0);
    // A null string gives -1, which tells it apart from the empty string's 0.
    EXPECT_EQ(SAMStrLen(nullptr), -1);
}

TEST(SamHelpers, SignedWidthPrintsItsArgumentAndResult) {
    struct Case {
        int32_t value;
        int expected;
    };
    // The width is the bits of the magnitude plus one for the sign, 1 for zero: 127 needs 7+1 = 8,
    // 128 needs 8, so -128 gives 9, and INT32_MIN's magnitude 2^31 needs 32, so it gives 33.
    const Case cases[] = {{0, 1}, {1, 2}, {-1, 2}, {127, 8}, {-128, 9}, {32767, 16}, {INT32_MIN, 33}, {INT32_MAX, 32}};
    for (const Case &c : cases) {
        ::testing::internal::CaptureStdout();
        const int width = SAMSignedWidth(c.value);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(width, c.expected) << c.value;
        // The helper prints its argument and then its result, each on its own line.
        EXPECT_EQ(printed, std::to_string(c.value) + "\n" + std::to_string(c.expected) + "\n");
    }
}

TEST(SamHelpers, FamilyAndSetSmp) {
    // Both records are raw pointers, not SoundFilePtr, so this test frees them itself with
    // SAMFree.
    SAM *a = SAMNew();
    SAM *b = SAMNew();
    EXPECT_EQ(a->smp, nullptr);
    EXPECT_EQ(a->name, nullptr);
    EXPECT_EQ(a->file, nullptr);
    // Two fresh records compare equal, while a record and null never do.
    EXPECT_TRUE(SAMEqual(a, b));
    EXPECT_FALSE(SAMEqual(a, nullptr));
    // Copying and conversion to and from text are not provided and give null.
    EXPECT_EQ(SAMCopy(a), nullptr);
    EXPECT_EQ(SAMToASCII(a), nullptr);
    EXPECT_EQ(SAMFromASCII("SAM"), nullptr);

    SMP *smp = makeSample({1, 2}).release();  // the record owns it
    EXPECT_EQ(SAMSetSMP(a, smp), a);
    EXPECT_EQ(a->smp, smp);
    // A null sample gives null and, as checked two lines on, leaves the record's sample in place.
    EXPECT_EQ(SAMSetSMP(a, nullptr), nullptr);
    EXPECT_EQ(SAMSetSMP(nullptr, smp), nullptr);
    EXPECT_EQ(a->smp, smp);

    a->name = strdup("owned.wav");
    // A real open stream, so SAMFree has one to close.
    a->file = std::tmpfile();
    SAMFree(&a);  // closes the stream, frees name and sample (the sanitizer build checks)
    // SAMFree takes the address of the pointer and sets it to null, so the repeated call on the
    // next line finds nothing to free.
    EXPECT_EQ(a, nullptr);
    SAMFree(&a);
    SAMFree(nullptr);
    SAMFree(&b);
    EXPECT_FALSE(SAMRead(nullptr));
    EXPECT_FALSE(SAMWrite(nullptr));
}

// --- WAVE ---------------------------------------------------------------------------

TEST_F(SamFiles, WaveSixteenBitMonoGivesSignedValues) {
    Bytes data;
    Values expected;
    for (int i = 0; i < 500; i++) {
        // The values step by 131 from -32768, e.g. -32768, -32637, -32506, so they span the
        // negative and positive range.
        const int32_t value = (i * 131) % 65536 - 32768;
        // Only the low two bytes are written; the reader must sign-extend them back to the
        // negative values.
        appendBytes(data, static_cast<uint32_t>(value), 2);
        expected.push_back(value);
    }
    SoundFilePtr s = record(write("mono.wav", wave(1, 16, data)));
    ASSERT_TRUE(SAMReadWAV(s.get()));
    EXPECT_EQ(valuesOf(s->smp), expected);
    EXPECT_EQ(s->chans, 1);
    EXPECT_EQ(s->bits, 16);
    // A PCM WAVE file is stored as signed, low byte first, whatever its width.
    EXPECT_EQ(s->sign, 's');
    EXPECT_EQ(s->order, 'l');
    EXPECT_EQ(s->file, nullptr);
}

TEST_F(SamFiles, WaveVariantsAndDamagedSizes) {
    // Low byte first in pairs: 0xFFFF reads as -1 and 0x8000 as -32768. The two channels' values
    // stay alternating in one sample.
    const Bytes stereo = {1, 0, 2, 0, 3, 0, 4, 0, 0xFF, 0xFF, 0, 0x80, 7, 0, 8, 0};
    Bytes lowerCaseTags = wave(1, 8, {5});
    // Spoils the tags at offsets 0, 8 and 36 to lower or mixed case; the read must still accept
    // them.
    std::memcpy(lowerCaseTags.data(), "riff", 4);
    std::memcpy(lowerCaseTags.data() + 8, "wave", 4);
    std::memcpy(lowerCaseTags.data() + 36, "DaTa", 4);
    // The size field limits the values only as far as bytes exist. Three bytes at 16 bits give one
    // value and the odd byte is dropped. A size read as negative, from 0xFFFFFFFF or 0x80000000,
    // counts nothing. A size of 4 stops after two values even though six bytes follow.
    const ReadCase cases[] = {
        {"8-bit keeps bytes 0..255", wave(1, 8, {0, 1, 127, 128, 255}), true, {0, 1, 127, 128, 255}},
        {"stereo stays interleaved", wave(2, 16, stereo), true, {1, 2, 3, 4, -1, -32768, 7, 8}},
        {"data shorter than its size", wave(1, 16, {1, 0, 2}, 1000), true, {1}},
        {"size far beyond the file", wave(1, 8, {9, 8}, 0x7FFFFFFF), true, {9, 8}},
        {"negative size counts nothing", wave(1, 16, {1, 0, 2, 0}, 0xFFFFFFFF), true, {}},
        {"most negative size", wave(1, 8, {1, 2}, 0x80000000), true, {}},
        {"size shorter than the data", wave(1, 16, {1, 0, 2, 0, 3, 0}, 4), true, {1, 2}},
        {"odd size for 16 bits", wave(1, 16, {1, 0, 2, 0}, 3), true, {1}},
        {"empty data", wave(1, 16, {}), true, {}},
        {"tags compare without case", lowerCaseTags, true, {5}},
        {"zero bits refused", wave(1, 0, {1, 2}), false, {}},
        {"24 bits refused", wave(1, 24, {1, 2, 3}), false, {}},
        {"32 bits refused", wave(1, 32, {1, 2, 3, 4}), false, {}},
        {"compressed format refused", wave(1, 16, {1, 0}, -1, 3), false, {}},
    };
    // Each case overwrites the same file name.
    for (const ReadCase &c : cases) expectRead(c, "case.wav", SAMReadWAV);
}

TEST_F(SamFiles, WaveHeaderTagsAreChecked) {
    // The offsets fall in "RIFF" (0 and 3), "WAVE" (8), "fmt " (14 is its 't') and "data" (36 and
    // 39).
    const Bytes good = wave(1, 8, {1});
    struct Case {
        int offset;
        char replacement;
        bool ok;
    };
    // One byte of each tag spoiled; the fourth byte of "fmt " is not checked.
    const Case cases[] = {{0, 'X', false}, {3, 'X', false},  {8, 'X', false}, {14, 'X', false},
                          {15, 'X', true}, {36, 'X', false}, {39, 'X', false}};
    for (const Case &c : cases) {
        Bytes file = good;
        // Each case spoils one byte of a fresh copy, so the other tags stay whole.
        file[c.offset] = static_cast<uint8_t>(c.replacement);
        SoundFilePtr s = record(write("tag.wav", file));
        EXPECT_EQ(SAMReadWAV(s.get()), c.ok) << "offset " << c.offset;
    }
}

// Each way a WAVE file can be refused, with the reason the record then gives; a file
// that reads leaves no reason behind.
TEST_F(SamFiles, WaveRefusalsSayWhy) {
    const Bytes pcm = chunk("fmt ", formatBody(1, 1, 16));
    const Bytes data = chunk("data", {1, 0, 2, 0});
    const Bytes list = chunk("LIST", bytesOf("INFO") + chunk("ISFT", bytesOf("zorp")));
    Bytes extensibleTail;
    // The extension adds 24 bytes in all, so this "fmt " chunk is 40 bytes long. Yet its case
    // expects the format reason, so the format is judged before the chunk's length.
    appendBytes(extensibleTail, 22, 2);  // size of the extension
    appendBytes(extensibleTail, 16, 2);  // valid bits
    appendBytes(extensibleTail, 4, 4);   // channel mask
    appendBytes(extensibleTail, 1, 2);   // sub-format: PCM, then the rest of its GUID
    extensibleTail = extensibleTail + Bytes{0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    // The same canonical file as the first case, also cut to 20 bytes below.
    const Bytes good = wave(1, 16, {1, 0, 2, 0});
    struct Case {
        const char *what;
        Bytes file;
        const char *refusal;  // null: the file reads
    };
    // "hi\n" is shorter than 44 bytes yet is refused as not RIFF, so the RIFF tag is judged before
    // the header's length; the 20-byte cut begins with "RIFF" and gets the length reason. Known
    // format numbers and the 12- and 24-bit widths are named in the reason; the others get a
    // general wording.
    const Case cases[] = {
        {"canonical PCM", good, nullptr},
        {"empty file", {}, "the file is empty"},
        {"cut inside the header", Bytes(good.begin(), good.begin() + 20), "the file ends inside the 44-byte header"},
        {"text", bytesOf("this is neither a picture nor a sound, just a line of text\n"), "not a RIFF WAVE file"},
        {"short text", bytesOf("hi\n"), "not a RIFF WAVE file"},
        {"RIFF of another form", riffWave(pcm + data, "AVI "), "not a RIFF WAVE file"},
        {"LIST before fmt", riffWave(list + pcm + data),
         "a chunk other than \"fmt \" of 16 bytes comes first (only the plain 44-byte header is read)"},
        {"LIST between fmt and data", riffWave(pcm + list + data),
         "a chunk other than \"data\" follows \"fmt \" (only the plain 44-byte header is read)"},
        {"fmt of 18 bytes", riffWave(chunk("fmt ", formatBody(1, 1, 16, {0, 0})) + data),
         "the \"fmt \" chunk is not 16 bytes long (only the plain 44-byte header is read)"},
        {"extensible", riffWave(chunk("fmt ", formatBody(65534, 1, 16, extensibleTail)) + data),
         "format 65534 (extensible) is not PCM (1)"},
        {"IEEE float", wave(1, 32, {0, 0, 0x80, 0x3F}, -1, 3), "format 3 (IEEE float) is not PCM (1)"},
        {"A-law", wave(1, 8, {0xD5}, -1, 6), "format 6 (A-law) is not PCM (1)"},
        {"MPEG layer 3", wave(1, 16, {0xFF, 0xFB}, -1, 85), "format 85 (MPEG layer 3) is not PCM (1)"},
        {"unknown format", wave(1, 16, {1, 0}, -1, 0x1234), "a compressed or unknown format is not PCM (1)"},
        {"24 bits", wave(1, 24, {1, 2, 3}), "24 bits per value (8 or 16 are read)"},
        {"12 bits", wave(1, 12, {1, 2}), "12 bits per value (8 or 16 are read)"},
        {"17 bits", wave(1, 17, {1, 2, 3}), "an unusual number of bits per value (8 or 16 are read)"},
    };
    for (const Case &c : cases) {
        SoundFilePtr s = record(write("case.wav", c.file));
        // A stale reason is placed first: a refusal must replace it and a successful read must
        // clear it.
        s->refusal = "a reason from an earlier read";
        EXPECT_EQ(SAMReadWAV(s.get()), c.refusal == nullptr) << c.what;
        expectRefusal(s.get(), c.refusal, c.what);
    }
}

// Every prefix of a file: no read past the end, the header needs all 44 bytes and the
// values present are kept.
TEST_F(SamFiles, WaveCutShortAnywhere) {
    Bytes data;
    // Ten values from -3000 in steps of 1000, so whole is 44 + 20 = 64 bytes.
    for (int i = 0; i < 10; i++) appendBytes(data, static_cast<uint32_t>(i * 1000 - 3000), 2);
    const Bytes whole = wave(1, 16, data);
    // Every length from 0 to the whole 64 bytes, both included.
    for (size_t length = 0; length <= whole.size(); length++) {
        std::string storage;
        // Read from memory, so no file is made for each of the 65 lengths.
        SoundFilePtr s = recordOver(Bytes(whole.begin(), whole.begin() + length), storage);
        const bool ok = SAMReadWAV(s.get());
        EXPECT_EQ(ok, length >= 44) << length;
        if (ok) {
            // The values that fit completely after the header, e.g. length 49 leaves 5 bytes, so 2
            // values, and the fifth byte is dropped.
            const size_t values = (length - 44) / 2;
            ASSERT_EQ(s->smp->size, static_cast<int32_t>(values)) << length;
            for (size_t i = 0; i < values; i++) EXPECT_EQ(s->smp->data[i], static_cast<int32_t>(i) * 1000 - 3000);
        }
        EXPECT_EQ(s->file, nullptr);
    }
}

// --- SAM format ---------------------------------------------------------------------

TEST_F(SamFiles, SamFormatHeadersAndBodies) {
    // The header holds "SAM", a format letter (a for text, b or B for binary), a sign letter and
    // three numbers: bits, count and channels. In text bodies anything but a digit separates
    // values, so minus signs are lost. A last value that the end cuts off is dropped, and
    // too-large values stop at INT32_MAX. Binary bodies are high byte first. Twelve bits take two
    // bytes extended from 16, so 0x8001 gives -32767. A bits field of 4294967312, which is 2^32 +
    // 16, is refused rather than taken as 16.
    const ReadCase cases[] = {
        {"text body", bytesOf("SAM\na\ns\n16\n3\n1\n5\n6\n7\n"), true, {5, 6, 7}},
        {"text body has no minus sign", bytesOf("SAM a s 16 3 1\n-5 x6,7\n"), true, {5, 6, 7}},
        {"text value cut by the end is dropped", bytesOf("SAM a s 16 3 1\n5 6 7"), true, {5, 6}},
        {"text body shorter than the count", bytesOf("SAM a s 16 9 1\n5 6\n"), true, {5, 6}},
        {"huge count appends what is there", bytesOf("SAM a s 16 99999999999999999999 1\n1 2\n"), true, {1, 2}},
        {"text values too long for 32 bits stop at the largest",
         bytesOf("SAM a s 16 3 1\n2147483647 2147483648 99999999999\n"),
         true,
         {INT32_MAX, INT32_MAX, INT32_MAX}},
        {"binary 16-bit signed",
         bytesOf("SAM b s 16 3 1\n") + Bytes{0xFF, 0xFE, 0x00, 0x05, 0x80, 0x00},
         true,
         {-2, 5, -32768}},
        {"binary 16-bit unsigned", bytesOf("SAM B u 16 2 1\n") + Bytes{0xFF, 0xFE, 0x80, 0x00}, true, {0xFFFE, 0x8000}},
        {"binary 8-bit", bytesOf("SAM b s 8 2 1\n") + Bytes{0x80, 0x7F}, true, {-128, 127}},
        {"binary 12-bit takes two bytes", bytesOf("SAM b s 12 1 1\n") + Bytes{0x80, 0x01}, true, {-32767}},
        {"binary 24-bit",
         bytesOf("SAM b s 24 2 1\n") + Bytes{0x80, 0, 0, 0x12, 0x34, 0x56},
         true,
         {-8388608, 0x123456}},
        {"binary 32-bit", bytesOf("SAM b s 32 1 1\n") + Bytes{0x80, 0, 0, 1}, true, {INT32_MIN + 1}},
        {"binary value cut short", bytesOf("SAM b s 16 3 1\n") + Bytes{0, 1, 0, 2, 0}, true, {1, 2}},
        {"comments and high bytes are skipped",
         bytesOf("# a comment: b u 8\nSAM\xB1\xFF a # x\n s 16 2 1\n3 4\n"),
         true,
         {3, 4}},
        {"header in any arrangement", bytesOf("16 b SAM 2 s 1\n") + Bytes{0, 7, 0, 8}, true, {7, 8}},
        {"more than 32 bits refused", bytesOf("SAM b s 33 1 1\n") + Bytes{0, 0, 0, 0, 1}, false, {}},
        {"huge bits refused", bytesOf("SAM a s 4294967312 1 1\n5\n"), false, {}},
        {"end before the header is complete", bytesOf("SAM a s 16 3"), false, {}},
        {"end inside a comment", bytesOf("SAM a s # 16 3 1"), false, {}},
        {"no magic", bytesOf("SPAM a s 16 1 1\n5\n"), false, {}},
        {"empty file", bytesOf(""), false, {}},
    };
    for (const ReadCase &c : cases) {
        // The returned record is kept for the byte-order check below.
        const SoundFilePtr s = expectRead(c, "case.sam", SAMReadSAM);
        if (c.ok) {
            // Every SAM file that reads is marked high byte first, text bodies too.
            EXPECT_EQ(s->order, 'm') << c.what;
        }
    }
}

TEST_F(SamFiles, SamHeaderFieldsAreStored) {
    // The fields follow the order format, sign, bits, count, channels; a count of 0 still gives an
    // empty sample.
    SoundFilePtr s = record(write("fields.sam", bytesOf("SAM\nb\nu\n12\n0\n2\n")));
    ASSERT_TRUE(SAMReadSAM(s.get()));
    EXPECT_EQ(s->format, 'b');
    EXPECT_EQ(s->sign, 'u');
    EXPECT_EQ(s->bits, 12);
    EXPECT_EQ(s->chans, 2);
    EXPECT_EQ(s->smp->size, 0);
}

TEST_F(SamFiles, SamCutShortAnywhere) {
    const Bytes whole = bytesOf("SAM b s 16 4 1\n") + Bytes{0, 1, 0, 2, 0xFF, 0xFF, 0x12, 0x34};
    // A 14-byte prefix stops right after "1" with no line feed, yet it reads, so the end of the
    // stream also ends the last header number.
    const size_t headerEnd = 14;  // the header completes with the line feed after "1"
    for (size_t length = 0; length <= whole.size(); length++) {
        std::string storage;
        SoundFilePtr s = recordOver(Bytes(whole.begin(), whole.begin() + length), storage);
        const bool ok = SAMReadSAM(s.get());
        EXPECT_EQ(ok, length >= headerEnd) << length;
        if (ok) {
            // The body starts after the line feed at byte 15, e.g. length 18 holds 3 body bytes,
            // so one 16-bit value; lengths 14 and 15 give an empty sample.
            EXPECT_EQ(s->smp->size, static_cast<int32_t>(length > 15 ? (length - 15) / 2 : 0)) << length;
        }
    }
}

// --- headerless ---------------------------------------------------------------------

TEST_F(SamFiles, RawValuesFollowBitsOrderAndSign) {
    // Raw files carry no header, so the record's bits, order and sign must be set before the read.
    struct Case {
        int bits;
        char order, sign;
        Bytes file;
        bool ok;
        Values expected;
    };
    // Trailing bytes too few for a whole value are dropped, e.g. five bytes at 16 bits give two
    // values. 24 bits low byte first reads 0x923456, whose top bit is set, so it extends to
    // 0xFF923456. Widths other than 8, 16, 24 and 32 are refused.
    const Case cases[] = {
        {8, 'l', 's', {0x7F, 0x80, 0xFF}, true, {127, -128, -1}},
        {8, 'l', 'u', {0x7F, 0x80, 0xFF}, true, {127, 128, 255}},
        {16, 'l', 's', {0x34, 0x12, 0xFE, 0xFF, 0x01}, true, {0x1234, -2}},
        {16, 'm', 's', {0x12, 0x34, 0xFF, 0xFE}, true, {0x1234, -2}},
        {16, 'm', 'u', {0xFF, 0xFE}, true, {0xFFFE}},
        {24, 'l', 's', {0x56, 0x34, 0x92, 1, 2}, true, {static_cast<int32_t>(0xFF923456)}},
        {32, 'm', 's', {0x80, 0, 0, 0, 1, 2, 3}, true, {INT32_MIN}},
        {12, 'l', 's', {1, 2}, false, {}},
        {0, 'l', 's', {1, 2}, false, {}},
    };
    for (const Case &c : cases) {
        SoundFilePtr s = record(write("case.raw", c.file));
        // Copied in from the case before the read, as the reader takes them from the record.
        s->bits = c.bits;
        s->order = c.order;
        s->sign = c.sign;
        EXPECT_EQ(SAMReadRaw(s.get()), c.ok) << c.bits << c.order << c.sign;
        if (c.ok) {
            EXPECT_EQ(valuesOf(s->smp), c.expected) << c.bits << c.order << c.sign;
        }
        EXPECT_EQ(s->file, nullptr);
    }
}

// --- choosing a reader --------------------------------------------------------------

TEST_F(SamFiles, ReadChoosesByEndingAndFallsBack) {
    // The same two files are read under different names to show which reader runs first and that
    // the others follow.
    const Bytes waveFile = wave(1, 16, {1, 0, 2, 0});
    const Bytes samFile = bytesOf("SAM a s 16 2 1\n7 8\n");
    struct Case {
        const char *name;
        Bytes file;
        // Read only by the headerless fallback, which gets a chance only after the WAVE and SAM
        // readers have refused.
        int rawBits;  // set before reading; 0 leaves the headerless reader refusing
        bool ok;
        Values expected;
    };
    const Case cases[] = {
        {"a.wav", waveFile, 0, true, {1, 2}},         {"A.WAV", waveFile, 0, true, {1, 2}},
        {"a.raw", waveFile, 0, true, {1, 2}},         {"a.sam", samFile, 0, true, {7, 8}},
        {"a.wav", samFile, 0, true, {7, 8}},  // the WAVE reader fails, the fallbacks follow
        {"a.sam", waveFile, 0, true, {1, 2}},         {"a.txt", samFile, 0, true, {7, 8}},
        {"noise.bin", {1, 2, 3}, 8, true, {1, 2, 3}}, {"noise.bin", {1, 2, 3}, 0, false, {}},
    };
    for (const Case &c : cases) {
        SoundFilePtr s = record(write(c.name, c.file));
        s->bits = c.rawBits;
        // The headerless fallback reads low byte first; with 8 bits the order does not matter.
        s->order = 'l';
        EXPECT_EQ(SAMRead(s.get()), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(valuesOf(s->smp), c.expected) << c.name;
        } else {
            EXPECT_EQ(s->smp, nullptr) << c.name;
        }
        EXPECT_EQ(s->file, nullptr) << c.name;
    }
}

// SAMRead gives the reason of the reader the name's ending chose, even though the
// fallbacks run after it; with no known ending the first fallback, the WAVE reader,
// speaks. A fallback that reads the file leaves no reason.
TEST_F(SamFiles, ReadRefusalComesFromTheReaderOfTheEnding) {
    // A LIST chunk comes first, so the plain-header WAVE reader refuses, and the SAM and
    // headerless readers cannot read it either.
    const Bytes listFirst =
        riffWave(chunk("LIST", bytesOf("INFO")) + chunk("fmt ", formatBody(1, 1, 16)) + chunk("data", {1, 0}));
    struct Case {
        const char *name;
        Bytes file;
        const char *refusal;
    };
    // A name ending in .raw gives the WAVE reader's reason, the same as an unknown ending such as
    // .bin. For sam.wav the WAVE reader refuses, but the SAM fallback reads the file, so no reason
    // is left.
    const Case cases[] = {
        {"list.wav", listFirst,
         "a chunk other than \"fmt \" of 16 bytes comes first (only the plain 44-byte header is read)"},
        {"list.raw", listFirst,
         "a chunk other than \"fmt \" of 16 bytes comes first (only the plain 44-byte header is read)"},
        {"short.sam", bytesOf("SAM a s 16"),
         "the file ends inside the SAM header (it needs SAM, a format letter, a sign letter and three numbers)"},
        {"deep.sam", bytesOf("SAM b s 40 1 1\n"), "more than 32 bits per value (at most 32 are read)"},
        {"noise.bin", {1, 2, 3}, "not a RIFF WAVE file"},
        {"sam.wav", bytesOf("SAM a s 16 2 1\n7 8\n"), nullptr},
    };
    for (const Case &c : cases) {
        SoundFilePtr s = record(write(c.name, c.file));
        EXPECT_EQ(SAMRead(s.get()), c.refusal == nullptr) << c.name;
        expectRefusal(s.get(), c.refusal, c.name);
    }

    SoundFilePtr headerless = record(write("noise.raw", {1, 2, 3}));
    // 12 bits is not a width the headerless reader takes, so it refuses before reading any value.
    headerless->bits = 12;
    EXPECT_FALSE(SAMReadRaw(headerless.get()));
    expectRefusal(headerless.get(), "headerless values need bits set to 8, 16, 24 or 32 beforehand", "headerless");

    // path() only names the file; nothing is written, so opening it fails.
    SoundFilePtr missing = record(path("missing.wav"));
    EXPECT_FALSE(SAMRead(missing.get()));
    // The reason is the system's text for a missing file, compared by content.
    expectRefusal(missing.get(), std::strerror(ENOENT), "missing");

    SoundFilePtr unnamed(SAMNew());
    // No name and no placed stream, so the reader has nothing to open.
    EXPECT_FALSE(SAMReadWAV(unnamed.get()));
    expectRefusal(unnamed.get(), "no file name", "unnamed");
}

TEST_F(SamFiles, ReadOfAMissingFileFails) {
    // A missing file makes every reader refuse on its own, and none leaves a sample.
    SoundFilePtr s = record(path("missing.wav"));
    EXPECT_FALSE(SAMRead(s.get()));
    EXPECT_EQ(s->smp, nullptr);
    EXPECT_FALSE(SAMReadWAV(s.get()));
    EXPECT_FALSE(SAMReadSAM(s.get()));
    EXPECT_FALSE(SAMReadRaw(s.get()));
    SoundFilePtr unnamed(SAMNew());
    EXPECT_FALSE(SAMRead(unnamed.get()));
}

// A stream placed in the record is read instead of the name, by every reader that
// SAMRead tries, and is closed afterwards.
TEST_F(SamFiles, ReadTakesAPlacedStream) {
    std::string storage;
    // There is no name, so the WAVE reader tries first. The SAM text still reads whole after it.
    SoundFilePtr s = recordOver(bytesOf("SAM a s 16 2 1\n7 8\n"), storage);
    ASSERT_TRUE(SAMRead(s.get()));
    EXPECT_EQ(valuesOf(s->smp), (Values{7, 8}));
    EXPECT_EQ(s->file, nullptr);

    // The three bytes make every reader refuse; the placed stream is closed all the same.
    SoundFilePtr junk = recordOver({1, 2, 3}, storage);
    EXPECT_FALSE(SAMRead(junk.get()));
    EXPECT_EQ(junk->file, nullptr);
}

// --- writers ------------------------------------------------------------------------

TEST_F(SamFiles, WritersProduceTheirExactBytes) {
    struct Case {
        const char *what;
        bool (*writer)(SAM *);
        char format;
        Values values;
        bool ok;
        Bytes expected;
    };
    // The fixed lines that SAMWriteSAM writes between the format word and the count, spelled as
    // the writer spells them.
    const std::string header = "signed\nbits 16\nlittle endian\nchanels 1\n";
    // SAMWriteSAM writes low bytes first and only the low 16 bits, so 0x12345 becomes 45 23. An
    // unknown format letter still writes the header and count, then returns false. SAMWritePlain
    // picks 8 or 16 bits and writes high byte first: 300 is 01 2C. SAMWriteBinary writes the
    // count, then the bits, then high-byte-first values. 8388608, which is 2^23, does not fit 24
    // signed bits, so 32 are used.
    const Case cases[] = {
        {"SAM binary",
         SAMWriteSAM,
         'b',
         {1, -2, 0x12345},
         true,
         bytesOf("SAM\nbinary\n" + header + "3\n") + Bytes{0x01, 0x00, 0xFE, 0xFF, 0x45, 0x23}},
        {"SAM text", SAMWriteSAM, 'A', {1, -2}, true, bytesOf("SAM\nASCII\n" + header + "2\n1\n-2\n")},
        {"SAM unknown format stops after the header", SAMWriteSAM, 'x', {1}, false, bytesOf("SAM\n" + header + "1\n")},
        {"SAM empty", SAMWriteSAM, 'B', {}, true, bytesOf("SAM\nbinary\n" + header + "0\n")},
        {"plain 8", SAMWritePlain, 0, {1, -1, 127, -128}, true, bytesOf("8\n") + Bytes{0x01, 0xFF, 0x7F, 0x80}},
        {"plain 16", SAMWritePlain, 0, {1, -1, 300}, true, bytesOf("16\n") + Bytes{0x00, 0x01, 0xFF, 0xFF, 0x01, 0x2C}},
        {"plain empty", SAMWritePlain, 0, {}, true, bytesOf("8\n")},
        {"binary 8", SAMWriteBinary, 0, {-128, 127}, true, bytesOf("SAM\nbinary\n2\n8\n") + Bytes{0x80, 0x7F}},
        {"binary 16",
         SAMWriteBinary,
         0,
         {-200, 100},
         true,
         bytesOf("SAM\nbinary\n2\n16\n") + Bytes{0xFF, 0x38, 0x00, 0x64}},
        {"binary 24",
         SAMWriteBinary,
         0,
         {-8388608, 40000},
         true,
         bytesOf("SAM\nbinary\n2\n24\n") + Bytes{0x80, 0x00, 0x00, 0x00, 0x9C, 0x40}},
        {"binary 32",
         SAMWriteBinary,
         0,
         {INT32_MIN, 8388608},
         true,
         bytesOf("SAM\nbinary\n2\n32\n") + Bytes{0x80, 0, 0, 0, 0x00, 0x80, 0, 0}},
    };
    for (const Case &c : cases) {
        // The same name is reused, so each writer truncates the previous case's file.
        const std::string where = path("out.bin");
        SoundFilePtr s = record(where);
        s->format = c.format;
        // The record frees the sample, so the smart pointer gives it up.
        s->smp = makeSample(c.values).release();  // the record owns it
        EXPECT_EQ(c.writer(s.get()), c.ok) << c.what;
        EXPECT_EQ(s->file, nullptr) << c.what;
        EXPECT_EQ(fileBytes(where), c.expected) << c.what;
    }
}

// A write that is refused leaves an existing file as it was.
TEST_F(SamFiles, RefusedWritesLeaveTheFileAlone) {
    const Bytes before = bytesOf("keep me");
    struct Case {
        const char *what;
        bool (*writer)(SAM *);
        bool withSample;
    };
    const Case cases[] = {{"plain too wide", SAMWritePlain, true},
                          {"no sample", SAMWrite, false},
                          {"no sample SAM", SAMWriteSAM, false},
                          {"no sample binary", SAMWriteBinary, false}};
    for (const Case &c : cases) {
        const std::string where = write("keep.wav", before);
        SoundFilePtr s = record(where);
        // The value 40000 makes SAMWritePlain refuse; the other cases have no sample at all.
        if (c.withSample) s->smp = makeSample({0, 40000}).release();  // the record owns it
        EXPECT_FALSE(c.writer(s.get())) << c.what;
        // The file still holds its earlier bytes, so the writers refuse before opening the file
        // for writing.
        EXPECT_EQ(fileBytes(where), before) << c.what;
    }
}

TEST_F(SamFiles, WriteChoosesByEnding) {
    struct Case {
        const char *name;
        Bytes start;  // the first bytes the chosen writer gives for the value 1
    };
    // .wav chooses SAMWritePlain, .raw chooses SAMWriteBinary, and .sam or no ending chooses
    // SAMWriteSAM, with capitals matched as well.
    const Case cases[] = {{"x.wav", bytesOf("8\n")},
                          {"X.WAV", bytesOf("8\n")},
                          {"x.raw", bytesOf("SAM\nbinary\n1\n8")},
                          {"x.sam", bytesOf("SAM\nbinary\nsigned")},
                          {"x", bytesOf("SAM\nbinary\nsigned")}};
    for (const Case &c : cases) {
        const std::string where = path(c.name);
        SoundFilePtr s = record(where);
        s->format = 'b';
        s->smp = makeSample({1}).release();  // the record owns it
        EXPECT_TRUE(SAMWrite(s.get())) << c.name;
        const Bytes written = fileBytes(where);
        // Only the first bytes are compared, since the rest depends on the writer.
        ASSERT_GE(written.size(), c.start.size()) << c.name;
        EXPECT_EQ(Bytes(written.begin(), written.begin() + c.start.size()), c.start) << c.name;
    }

    SoundFilePtr unnamed(SAMNew());
    unnamed->smp = makeSample({1}).release();  // the record owns it
    // No name and no stream leave nowhere to write.
    EXPECT_FALSE(SAMWrite(unnamed.get()));     // neither a name nor a stream
    unnamed->file = std::tmpfile();
    unnamed->format = 'a';
    EXPECT_TRUE(SAMWrite(unnamed.get()));  // a placed stream without a name takes the SAM format
    EXPECT_EQ(unnamed->file, nullptr);
}

TEST_F(SamFiles, WrittenSixteenBitValuesReadBackAsHeadlessValues) {
    Values values;
    // From -32768 in steps of 611, giving 108 values up to 32609. They all fit 16 bits, so the
    // writer chooses 16.
    for (int32_t v = -32768; v < 32768; v += 611) values.push_back(v);
    const std::string where = path("round.raw");
    SoundFilePtr out = record(where);
    out->smp = makeSample(values).release();  // the record owns it
    ASSERT_TRUE(SAMWriteBinary(out.get()));

    // Skip the four header lines, then read the body as big-endian 16-bit values.
    const Bytes file = fileBytes(where);
    size_t lines = 0, at = 0;
    while (lines < 4 && at < file.size()) lines += file[at++] == '\n';
    // The body alone is written to a second file so the headerless reader can read it.
    const std::string body = write("body.bin", Bytes(file.begin() + at, file.end()));
    SoundFilePtr in = record(body);
    in->bits = 16;
    // SAMWriteBinary writes high byte first, so the headerless reader is set to match.
    in->order = 'm';
    in->sign = 's';
    ASSERT_TRUE(SAMReadRaw(in.get()));
    EXPECT_EQ(valuesOf(in->smp), values);
}
