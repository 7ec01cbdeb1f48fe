// zorpframes: the native reference for the web page's pixels. Runs the demo's real
// start-up and part cycle on SDL's dummy video and audio drivers, from the working
// folder's gfx/ and snd/, and writes the presented frames it is asked for as binary
// PPM files FOLDER/frame-N.ppm, N counted from 1 as the page's window.zorp.frame.
// No keys are pressed, so the ball and wave parts draw exactly what the page draws.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "demo/ZORPDEMO.h"
#include "image/IMG.h"

namespace {

std::string outputFolder;
std::vector<long> wantedFrames;
long lastWanted = 0;
long presented = 0;
bool written = true;

void writeWantedFrame(SDLDPY *, IMG *image) {
    presented++;
    if (std::find(wantedFrames.begin(), wantedFrames.end(), presented) != wantedFrames.end()) {
        const std::string path = outputFolder + "/frame-" + std::to_string(presented) + ".ppm";
        written &= IMGSavePPM(image, path.c_str());
    }
    if (presented >= lastWanted) request = 1;  // the cycle ends after this frame
}

int usage(FILE *to, int status) {
    std::fprintf(to,
                 "usage: zorpframes FOLDER N...\n"
                 "Runs the demo on SDL's dummy drivers from the working folder's gfx/ and snd/ and\n"
                 "writes each presented frame N (counted from 1) as FOLDER/frame-N.ppm.\n");
    return status;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return usage(stdout, 0);
    if (argc < 3) return usage(stderr, 2);
    outputFolder = argv[1];
    for (int index = 2; index < argc; index++) {
        char *end = nullptr;
        const long frame = std::strtol(argv[index], &end, 10);
        if (*argv[index] == '\0' || *end != '\0' || frame < 1) {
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
    if (!written) {
        std::fprintf(stderr, "zorpframes: cannot write the frames to %s\n", outputFolder.c_str());
        return 1;
    }
    return 0;
}
