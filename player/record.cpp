// PLAYER's recording: the demo runs offline on SDL's dummy video and audio drivers,
// believing it runs at exactly fps frames a second. Every presented frame goes into
// the video file, and right after it the audio output's callback is asked for the
// sound of one frame's time, 44100 / fps values, which go in too.
#include <SDL.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/SDLSND.h"
#include "base/shared.h"
#include "demo/ZORPDEMO.h"
#include "image/IMG.h"
#include "media/VIDEO.h"
#include "platform/SDLDPY.h"
#include "player/PLAYER.h"

namespace {

constexpr double progressEvery = 0.1;  // seconds between two redraws of the bar
constexpr int barWidth = 30;

volatile sig_atomic_t stopSignal = 0;
void onStopSignal(int) { stopSignal = 1; }

struct Recording {
    VIDEO *video = nullptr;
    int showFrames = 0;   // frames before the quit key
    int totalFrames = 0;  // with the fade
    int valuesPerFrame = 0;
    int64_t taken = 0;
    bool stopped = false;  // no more frames are taken
    bool interrupted = false;
    bool failed = false;
    bool drawProgress = false;
    double started = 0, lastDrawn = 0;
    uint8_t soundBytes[2 * SDLSNDRate];  // one frame's sound, at one frame a second at most
    int16_t soundValues[SDLSNDRate];
};
Recording recording;

// "[#######-------]  1234/2565 frames  118 fps  0:11 left", redrawn in place.
void drawProgress(bool last) {
    if (!recording.drawProgress) return;
    const double now = zorp::monotonicSeconds();
    if (!last && now - recording.lastDrawn < progressEvery) return;
    recording.lastDrawn = now;
    const double elapsed = now - recording.started;
    const double rate = elapsed > 0 ? double(recording.taken) / elapsed : 0;
    const int64_t left = recording.totalFrames - recording.taken;
    const int leftSeconds = rate > 0 ? int(double(left) / rate + 0.5) : 0;
    char bar[barWidth + 1];
    const int filled = int(recording.taken * barWidth / (recording.totalFrames > 0 ? recording.totalFrames : 1));
    for (int i = 0; i < barWidth; i++) bar[i] = i < filled ? '#' : '-';
    bar[barWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %6lld/%d frames  %4.0f fps  %d:%02d left ", bar,
                 static_cast<long long>(recording.taken), recording.totalFrames, rate, leftSeconds / 60,
                 leftSeconds % 60);
    if (last) std::fputs("\r\033[K", stderr);
}

// Asks the audio output for one frame's sound, as its device would.
void pullSound() {
    SDLSNDPull(audio, recording.soundBytes, 2 * recording.valuesPerFrame);
    for (int i = 0; i < recording.valuesPerFrame; i++)
        recording.soundValues[i] =
            int16_t(uint16_t(recording.soundBytes[2 * i] | recording.soundBytes[2 * i + 1] << 8));
}

void stopTaking() {
    recording.stopped = true;
    request = DemoRequest::quit;  // the part ends with this frame
}

// The demo's present hook while recording.
void takeFrame(SDLDPY *, IMG *image) {
    if (recording.stopped) return;
    if (!VIDEOAddFrame(recording.video, image->pixels)) {
        recording.failed = true;
        return stopTaking();
    }
    pullSound();
    if (!VIDEOAddSound(recording.video, recording.soundValues, recording.valuesPerFrame)) {
        recording.failed = true;
        return stopTaking();
    }
    recording.taken++;
    drawProgress(false);
    if (recording.taken == recording.showFrames) DemoOnKey('q');
    if (stopSignal) {
        recording.interrupted = true;
        stopTaking();
    }
}

void catchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int finish(int status) {
    VIDEOFree(&recording.video);
    DemoPresent = SDLDPYShowIMG;
    DemoRelease();
    return status;
}

}  // namespace

int PLAYERRecord(const PLAYER *options) {
    DemoProgramName = "zorpplay";
    // Offline: no window and no sound device, whatever the environment has.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
        std::fprintf(stderr, "%s: cannot start SDL: %s\n", DemoProgramName, SDL_GetError());
        return 1;
    }
    std::atexit(SDL_Quit);
    catchStopSignals();
    if (!PLAYERStart(options->data)) return finish(1);
    if (!audio) {
        std::fprintf(stderr, "%s: cannot open SDL's dummy audio output: %s\n", DemoProgramName, SDL_GetError());
        return finish(1);
    }
    // From here the callback runs only when a frame asks for it.
    SDLSNDHoldDevice(audio);

    char error[512];
    recording.video = VIDEONew(options->record, screenImage->width, screenImage->height, options->scale, options->fps,
                               SDLSNDRate, error, sizeof error);
    if (!recording.video) {
        std::fprintf(stderr, "%s: %s\n", DemoProgramName, error);
        return finish(1);
    }
    recording.showFrames = options->frames;
    recording.totalFrames = options->frames + fadeFrames;
    recording.valuesPerFrame = SDLSNDRate / options->fps;
    recording.drawProgress = isatty(STDERR_FILENO) == 1;
    recording.started = recording.lastDrawn = zorp::monotonicSeconds();

    DemoPresent = takeFrame;
    DemoRun();
    if (!recording.stopped) DemoFadeOut();
    drawProgress(true);
    if (recording.failed || !VIDEOFinish(recording.video)) {
        std::fprintf(stderr, "%s: %s\n", DemoProgramName, VIDEOError(recording.video));
        return finish(1);
    }

    const double elapsed = zorp::monotonicSeconds() - recording.started;
    struct stat file = {};
    stat(options->record, &file);
    std::fprintf(stderr,
                 "%s: %s%s: %lld frames at %d fps (%.2f s), %dx%d, %s, %.1f MB, in %.1f s (%.0f frames a second)\n",
                 DemoProgramName, recording.interrupted ? "stopped by a signal; wrote " : "wrote ", options->record,
                 static_cast<long long>(recording.taken), options->fps, double(recording.taken) / options->fps,
                 screenImage->width * options->scale, screenImage->height * options->scale,
                 VIDEOKindName(VIDEOKindOf(options->record)), double(file.st_size) / 1e6, elapsed,
                 elapsed > 0 ? double(recording.taken) / elapsed : 0.0);
    return finish(recording.interrupted ? 130 : 0);
}
