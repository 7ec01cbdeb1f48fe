// Tells from a screenshot (binary PPM on standard input) which part of the demo it
// shows: "balls" (vertical bars: columns change, rows do not), "wave" (horizontal
// bars), "scope" (a darkening screen, mostly near black), or "black". With -v it also prints the measures.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/shared.h"

namespace {

bool readNumber(FILE *in, int &value) {
    int c = std::fgetc(in);
    while (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '#') {
        if (c == '#')
            while (c != '\n' && c != EOF) c = std::fgetc(in);
        c = std::fgetc(in);
    }
    if (!zorp::isDigit(c)) return false;
    value = 0;
    while (zorp::isDigit(c)) {
        value = value * 10 + (c - '0');
        c = std::fgetc(in);
    }
    return true;
}

int channelDistance(const unsigned char *a, const unsigned char *b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

}  // namespace

int main(int argc, char **argv) {
    const bool verbose = argc > 1 && std::strcmp(argv[1], "-v") == 0;
    int width = 0, height = 0, maxval = 0;
    if (std::fgetc(stdin) != 'P' || std::fgetc(stdin) != '6' || !readNumber(stdin, width) ||
        !readNumber(stdin, height) || !readNumber(stdin, maxval) || width < 2 || height < 2 || maxval != 255) {
        std::fprintf(stderr, "probe: not a binary PPM with maxval 255\n");
        return 2;
    }
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    if (std::fread(pixels.data(), 1, pixels.size(), stdin) != pixels.size()) {
        std::fprintf(stderr, "probe: short PPM\n");
        return 2;
    }
    auto at = [&](int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; };
    double brightness = 0, downChanges = 0, rightChanges = 0;
    long columnsUniform = 0, darkPixels = 0;
    for (int x = 0; x < width; x++) {
        bool uniform = true;
        for (int y = 0; y < height; y++) {
            const unsigned char *p = at(x, y);
            brightness += p[0] + p[1] + p[2];
            darkPixels += p[0] + p[1] + p[2] < 24;
            if (y + 1 < height) {
                const int change = channelDistance(p, at(x, y + 1));
                downChanges += change;
                if (change) uniform = false;
            }
            if (x + 1 < width) rightChanges += channelDistance(p, at(x + 1, y));
        }
        columnsUniform += uniform;
    }
    brightness /= 3.0 * width * height;
    const double darkShare = double(darkPixels) / (double(width) * height);
    // The ball part's bars stand upright; the wave part's lie flat over the whole screen,
    // and the scope part darkens what the wave part left by 8 steps a frame: after a few
    // frames most of it is near black, around the logo and the trace (the brightness of
    // the two is too close to tell them apart: the wave's bars can be dim).
    const char *part = brightness < 1               ? "black"
                       : downChanges < rightChanges ? "balls"
                       : darkShare > 0.5            ? "scope"
                                                    : "wave";
    if (verbose)
        std::fprintf(stderr, "brightness %.1f down %.0f right %.0f uniform columns %ld dark share %.3f\n", brightness,
                     downChanges, rightChanges, columnsUniform, darkShare);
    std::printf("%s %ld\n", part, columnsUniform);
    return 0;
}
