// Reads a recording back through FFmpeg's own demuxers and decoders: what its streams
// are, how many frames and sound values it holds, a CRC-32 of every frame's pixel
// words where the video decodes to 0x00RRGGBB words, the first frames as pictures,
// and the sound values where they decode to 16-bit integers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/fixture_files.h"

namespace mediatest {

struct DecodedVideo {
    std::string error;  // empty when the whole file decoded
    std::string videoCodec, audioCodec, pixelFormat;
    int width = 0, height = 0;
    int rateNumerator = 0, rateDenominator = 1;  // the video's frame rate
    double duration = 0;                         // seconds, as the container says
    int sampleRate = 0, channels = 0;
    int64_t frames = 0;
    std::vector<uint32_t> frameCrcs;             // words with the top byte cleared
    std::vector<zorptest::Picture> firstFrames;  // up to the number asked for
    std::vector<int16_t> sound;                  // 16-bit decoders only
    int64_t soundValues = 0;
};

DecodedVideo DecodeVideo(const std::string &path, int keepFrames = 0);

// A still picture (a PNG) read back through FFmpeg: its pixels as 0x00RRGGBB words and,
// where it has them, the alpha values (empty otherwise). Only 8-bit RGB and RGBA.
struct DecodedPicture {
    std::string error;  // empty when the picture decoded
    std::string pixelFormat;
    zorptest::Picture picture;
    std::vector<uint8_t> alpha;
};

DecodedPicture DecodePicture(const std::string &path);

// The CRC-32 (IEEE) of the words, each with its top byte cleared, least significant byte first.
uint32_t WordsCrc(const uint32_t *words, size_t count);

}  // namespace mediatest
