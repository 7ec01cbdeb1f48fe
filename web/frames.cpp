// zorpframes: the web page's native frames. Runs the demo's real start-up and part
// cycle on SDL's dummy video and audio drivers, from the working folder's gfx/ and
// snd/, and writes the presented frames it is asked for, N counted from 1 as the page's
// window.zorp.frame: binary PPM files FOLDER/frame-N.ppm, the browser tests' reference,
// or with --png SCALE pictures FOLDER/frame-N.png enlarged SCALE times, as the site's
// preview still. No keys are pressed, so the ball and wave parts draw exactly what the
// page draws.
#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/shared.h"
#include "demo/ZORPDEMO.h"
#include "image/IMG.h"
#include "media/PNG.h"

namespace {

constexpr int largestScale = 8;

std::string outputFolder;
std::vector<long> wantedFrames;
long lastWanted = 0;
int pngScale = 0;  // 0: PPM files
long presented = 0;
std::string failure;

void writeWantedFrame(SDLDPY *, IMG *image) {
    presented++;
    if (std::find(wantedFrames.begin(), wantedFrames.end(), presented) != wantedFrames.end() && failure.empty()) {
        const std::string path = outputFolder + "/frame-" + std::to_string(presented) + (pngScale ? ".png" : ".ppm");
        char error[256] = "";
        if (pngScale) {
            const int width = image->width, height = image->height;
            if (PNGWrite(path.c_str(), image->pixels, width, height, width * pngScale, height * pngScale,
                         PNGBackground::opaque, PNGTarget::replace, error, sizeof error) != PNGResult::written)
                failure = error;
        } else if (!IMGSavePPM(image, path.c_str())) {
            failure = "cannot write " + path;
        }
    }
    if (presented >= lastWanted) request = DemoRequest::quit;  // the cycle ends after this frame
}

int usage(FILE *to, int status) {
    std::fprintf(to,
                 "usage: zorpframes [--png SCALE] FOLDER N...\n"
                 "Runs the demo on SDL's dummy drivers from the working folder's gfx/ and snd/ and\n"
                 "writes each presented frame N (counted from 1) as FOLDER/frame-N.ppm, or with\n"
                 "--png as FOLDER/frame-N.png with every pixel a SCALE x SCALE block (1 to 8).\n");
    return status;
}

// A whole number from 1 to largest, or 0.
long number(const char *text, long largest) {
    long value = 0;
    return zorp::wholeNumber(text, 1, largest, &value) ? value : 0;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return usage(stdout, 0);
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--png") == 0) {
        pngScale = int(number(argv[2], largestScale));
        if (pngScale == 0) {
            std::fprintf(stderr, "zorpframes: not a scale from 1 to %d: %s\n", largestScale, argv[2]);
            return usage(stderr, 2);
        }
        first = 3;
    }
    if (argc < first + 2) return usage(stderr, 2);
    outputFolder = argv[first];
    for (int index = first + 1; index < argc; index++) {
        const long frame = number(argv[index], LONG_MAX);
        if (frame == 0) {
            std::fprintf(stderr, "zorpframes: not a frame number: %s\n", argv[index]);
            return usage(stderr, 2);
        }
        wantedFrames.push_back(frame);
        lastWanted = std::max(lastWanted, frame);
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
        std::fprintf(stderr, "zorpframes: cannot start SDL: %s\n", SDL_GetError());
        return 1;
    }
    const int status = DemoStart();
    if (status != 0) {
        DemoRelease();
        SDL_Quit();
        std::fprintf(stderr, "zorpframes: the demo did not start (status %d)\n", status);
        return 1;
    }
    DemoPresent = writeWantedFrame;
    DemoRun();
    DemoRelease();
    SDL_Quit();
    if (!failure.empty()) {
        std::fprintf(stderr, "zorpframes: %s\n", failure.c_str());
        return 1;
    }
    return 0;
}
