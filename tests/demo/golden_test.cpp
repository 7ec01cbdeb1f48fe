// The recorded run: two cycles of the three parts with a few keys, a quit and the
// fade to black, on a data set made here, with the audio thread paused and its
// callback driven from the frames. Every presented frame is reduced to a CRC-32 of
// its pixel words; the run must give exactly the recorded CRCs, so that a faster
// way of drawing or presenting cannot change a single pixel. On a mismatch the test
// prints the table it found, in the form of the table below.
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "audio/SDLSND.h"
#include "base/shared.h"
#include "demo/ZORPDEMO.h"
#include "image/IMG.h"
#include "platform/SDLDPY.h"
#include "tests/demo/push_key.h"
#include "tests/support/fixture_files.h"

namespace {

using zorptest::Picture;

// ---- CRC-32 (the IEEE polynomial, reflected), four bytes at a time ----

using CrcTables = std::array<std::array<uint32_t, 256>, 4>;

constexpr CrcTables makeCrcTables() {
    CrcTables tables{};
    for (uint32_t byte = 0; byte < 256; byte++) {
        uint32_t crc = byte;
        for (int bit = 0; bit < 8; bit++) crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        tables[0][byte] = crc;
    }
    for (size_t table = 1; table < 4; table++)
        for (size_t byte = 0; byte < 256; byte++)
            tables[table][byte] = (tables[table - 1][byte] >> 8) ^ tables[0][tables[table - 1][byte] & 0xFF];
    return tables;
}
constexpr CrcTables crcTables = makeCrcTables();

// Continues a CRC over words, each taken as its four bytes, least significant first.
uint32_t crcWords(uint32_t crc, const uint32_t *words, size_t count) {
    crc = ~crc;
    for (size_t i = 0; i < count; i++) {
        crc ^= words[i];
        crc = crcTables[3][crc & 0xFF] ^ crcTables[2][(crc >> 8) & 0xFF] ^ crcTables[1][(crc >> 16) & 0xFF] ^
              crcTables[0][crc >> 24];
    }
    return ~crc;
}

uint32_t crcBytes(uint32_t crc, const uint8_t *bytes, size_t count) {
    crc = ~crc;
    for (size_t i = 0; i < count; i++) crc = (crc >> 8) ^ crcTables[0][(crc ^ bytes[i]) & 0xFF];
    return ~crc;
}

// ---- The data set ----

uint32_t hashMix(uint32_t a, uint32_t b) { return (a * 2654435761u) ^ (b * 40503u + 0x9E3779B9u); }

// Glyph cells of 8 x 8 for codes 0 to 127; codes up to the blank stay empty.
Picture makeFont() {
    Picture font(128, 64);
    for (int code = 33; code < 128; code++)
        for (int row = 0; row < 8; row++) {
            const uint32_t bits = hashMix(uint32_t(code), uint32_t(row)) >> 11;
            for (int column = 0; column < 8; column++)
                if ((bits >> column) & 1) font.at(code % 16 * 8 + column, code / 16 * 8 + row) = 0xFFFFFF;
        }
    return font;
}

// A disc of shaded colours, never 0 inside, on a ground of 0.
Picture makeBall(int size, int shade) {
    Picture ball(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const int dx = 2 * x + 1 - size, dy = 2 * y + 1 - size;
            if (dx * dx + dy * dy > size * size) continue;
            const uint32_t light = uint32_t(255 - (dx + size) * (dy + size) * 200 / (4 * size * size));
            ball.at(x, y) = uint32_t(60 + shade * 12) << 16 | light << 8 | uint32_t(x * 255 / size) | 0x010101;
        }
    return ball;
}

bool writeDataSet(const std::string &folder) {
    Picture logo(200, 44);
    for (int y = 0; y < logo.height; y++)
        for (int x = 0; x < logo.width; x++)
            if ((x / 6 + y / 4) % 3 != 0 && hashMix(uint32_t(x), uint32_t(y)) % 5 != 0) logo.at(x, y) = 0xFFFFFF;
    Picture cylinder(320, 48);
    for (int y = 0; y < cylinder.height; y++)
        for (int x = 0; x < cylinder.width; x++)
            if ((x * x + 3 * y) % 7 != 0)
                cylinder.at(x, y) = uint32_t(x * 255 / 320) << 16 | uint32_t(y * 5) << 8 | 0x40;
    bool written = zorptest::WritePnm(folder + "/gfx/font8.pbm", makeFont(), zorptest::Pnm::rawBitmap);
    written &= zorptest::WritePnm(folder + "/gfx/ZORP.pbm", logo, zorptest::Pnm::rawBitmap);
    written &= zorptest::WritePnm(folder + "/gfx/ZORPCYLI.ppm", cylinder, zorptest::Pnm::rawColour);
    for (int index = 0; index < ballCount; index++)
        written &= zorptest::WritePnm(folder + "/gfx/3Dball-" + char('a' + index) + ".ppm",
                                      makeBall(18 + index * 5 % 15, index), zorptest::Pnm::rawColour);
    uint32_t noise = 9999;
    for (int index = 0; index < bankCount; index++) {
        std::vector<int16_t> values(size_t(index * 3100 + 97 * (index % 4) + 1));
        for (size_t i = 0; i < values.size(); i++) {
            noise = noise * 1103515245u + 12345u;
            values[i] = int16_t(int(i * (index + 3) * 37 % 20000) - 10000 + int(noise >> 20) - 2048);
        }
        written &= zorptest::WriteWav(folder + "/snd/sample-" + std::to_string(index) + ".wav", values);
    }
    return written;
}

// ---- The script ----

// Frame numbers count presented frames from 0. Cycle 1: balls 0-749, wave 750-2249,
// scope 2250-2500. Cycle 2 is cut short by a space in each part, then a quit early in
// the third ball part, then the fade.
struct KeyPress {
    int frame;  // pressed at this frame, released at the next
    int symbol;
};
constexpr KeyPress script[] = {
    {120, '3'}, {400, '3'}, {1050, 'u'}, {1250, 'p'}, {1950, 'i'}, {3101, ' '}, {4402, ' '}, {4603, ' '}, {4654, 'q'},
};
constexpr int fadeFrames = 64;
constexpr int runFrames = 4655 + fadeFrames;
constexpr int callbackEvery = 3;  // frames between two audio buffers
constexpr int bufferBytes = 8192;

// The CRC of one frame and of the sequence of frame CRCs up to and including it.
struct Checkpoint {
    int frame;
    uint32_t frameCrc;
    uint32_t sequenceCrc;
};
// Part boundaries, a few frames inside the parts, and the end.
// Kept as written: one checkpoint a row, as a mismatch prints them.
// clang-format off
constexpr Checkpoint recorded[] = {
    {0, 0x9BA62DE4u, 0xD74C8D63u},
    {120, 0x7A2A20D4u, 0x36A0F038u},
    {121, 0x2CAB25D4u, 0x2839F6F6u},
    {749, 0x3D914FECu, 0x718657ECu},
    {750, 0xFC623B97u, 0x75AC03B0u},
    {1200, 0x24C1B5DCu, 0xFE07B19Bu},
    {2000, 0x26421943u, 0x5A80200Cu},
    {2249, 0x8F625ECFu, 0x93035BF7u},
    {2250, 0xD71A52C4u, 0x26BA9F4Du},
    {2500, 0x7991ADC8u, 0xE4DADDC9u},
    {2501, 0xD1208FD3u, 0xC9385F2Du},
    {3101, 0x2D34E13Fu, 0xBC543121u},
    {3102, 0x5934A611u, 0x9CAEF498u},
    {4000, 0xED78045Au, 0xCD9AA15Du},
    {4402, 0xD8E2F68Du, 0x83C988DFu},
    {4403, 0x56F00277u, 0xBD04DB41u},
    {4603, 0x1D0CA45Bu, 0x27D35869u},
    {4604, 0x9B53E429u, 0x8F40E7B9u},
    {4654, 0xF64B5B5Du, 0x2580601Eu},
    {4655, 0xF949069Au, 0x9A78BB1Au},
    {4718, 0x82ECC096u, 0x4D9EC474u},
};
// clang-format on
constexpr uint32_t recordedAudioCrc = 0x29EA5F94u;

struct Recorder {
    int frames = 0;
    uint32_t sequenceCrc = 0;
    uint32_t audioCrc = 0;
    std::vector<uint32_t> frameCrcs;
    std::vector<uint32_t> sequenceCrcs;
    std::array<uint8_t, bufferBytes> buffer{};

    void onFrame(IMG *image) {
        const int frame = frames++;
        const uint32_t crc = crcWords(0, image->pixels, size_t(image->width) * size_t(image->height));
        sequenceCrc = crcWords(sequenceCrc, &crc, 1);
        frameCrcs.push_back(crc);
        sequenceCrcs.push_back(sequenceCrc);
        for (const KeyPress &press : script) {
            if (press.frame == frame) PushKey(press.symbol, true);
            if (press.frame + 1 == frame) PushKey(press.symbol, false);
        }
        if (frame % callbackEvery == 0) {
            SDLSNDPull(audio, buffer.data(), bufferBytes);
            audioCrc = crcBytes(audioCrc, buffer.data(), buffer.size());
        }
        if (frame >= runFrames + 100) request = DemoRequest::quit;  // the script went wrong: stop somewhere
    }
};
Recorder recorder;

void recordFrame(SDLDPY *, IMG *image) { recorder.onFrame(image); }

std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08Xu", value);
    return text;
}

TEST(Golden, EveryFrameOfTheScriptedRunIsTheRecordedOne) {
    zorptest::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    ASSERT_TRUE(writeDataSet(folder.path()));
    folder.Enter();
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_NOPARACHUTE), 0);
    zorp::randReset();
    ASSERT_EQ(DemoStart(), 0);
    ASSERT_NE(audio, nullptr) << "the run needs the audio output (dummy driver)";
    // From here the callback runs only when a frame calls it: the play position the
    // oscilloscope reads is the same in every run.
    SDLSNDHoldDevice(audio);

    DemoPresent = recordFrame;
    DemoRun();
    DemoFadeOut();
    DemoPresent = SDLDPYShowIMG;
    DemoRelease();
    SDL_Quit();

    ASSERT_EQ(recorder.frames, runFrames) << "the keys did not act at their frames";
    std::string found = "    ";
    bool same = recordedAudioCrc == recorder.audioCrc;
    std::string firstDifference;
    for (const Checkpoint &point : recorded) {
        const Checkpoint now{point.frame, recorder.frameCrcs[size_t(point.frame)],
                             recorder.sequenceCrcs[size_t(point.frame)]};
        found += "{" + std::to_string(now.frame) + ", " + hex(now.frameCrc) + ", " + hex(now.sequenceCrc) + "},\n    ";
        if ((now.frameCrc != point.frameCrc || now.sequenceCrc != point.sequenceCrc) && firstDifference.empty())
            firstDifference = "frames up to " + std::to_string(point.frame) + " differ";
        same &= now.frameCrc == point.frameCrc && now.sequenceCrc == point.sequenceCrc;
    }
    EXPECT_TRUE(same) << firstDifference << (recordedAudioCrc != recorder.audioCrc ? "; the audio differs" : "")
                      << "\nfound:\n"
                      << found << "audio " << hex(recorder.audioCrc);
}

}  // namespace
