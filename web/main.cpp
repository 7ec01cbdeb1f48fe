// Entry of the web page: the demo's own start-up, part cycle and shutdown, built with
// Emscripten. Before start-up the project's generator writes gfx/ and snd/ into the
// page's in-memory file system, so the page downloads no data. A browser page cannot
// block, so the present hook gives control back to the browser until an animation frame
// in which a show frame is due (ASYNCIFY unwinds and resumes the loop): PACE keeps 60
// show frames a second whatever the display's rate. The page (index.html) keeps the test
// contract window.zorp up to date from the calls below, decides where a held show stops,
// and pauses the show while it is hidden.
#include <SDL.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/SDLSND.h"
#include "demo/ZORPDEMO.h"
#include "generator/dataset.h"
#include "platform/SDLDPY.h"
#include "web/PACE.h"

namespace {

// Kept as written: JavaScript inside, which clang-format would take for C++.
// clang-format off
// Resumes on the browser's next animation frame with its timestamp (ms).
EM_ASYNC_JS(double, waitForAnimationFrame, (), { return await new Promise(resolve => requestAnimationFrame(resolve)); });

// Never resumes: a held show keeps its last frame on the canvas.
EM_ASYNC_JS(void, waitForever, (), { await new Promise(() => {}); });

// Tells the page that a frame is on the canvas; true when the show is to stop there.
EM_JS(int, pagePresented, (int frame, int soundPosition), { return Module.zorpPresented(frame, soundPosition) ? 1 : 0; });

// Tells the page that the show has ended, with the demo's exit status.
EM_JS(void, pageEnded, (int status), { Module.zorpEnded(status); });

// Stops or restarts the sound already queued on the browser's audio output, where the
// demo opened one.
EM_JS(void, holdQueuedSound, (int held), {
  if (typeof SDL === 'undefined' || !SDL.audioContext) return;
  (held ? SDL.audioContext.suspend() : SDL.audioContext.resume()).catch(() => {});
});

// Marks on the page's performance timeline the time the data files took to make.
EM_JS(void, markDataStart, (), { performance.mark('zorp-data-start'); });
EM_JS(void, markDataMade, (), { performance.measure('zorp-data', 'zorp-data-start'); });
// clang-format on

// Writes every file the generator makes under the working folder, as the demo loads
// them; false, after one line on standard error, when one cannot be written. The
// generated pictures and samples are freed once turned into the files' bytes, and those
// on return: only the file system keeps them.
bool makeDataFiles() {
    for (const char *folder : dataFolders) {
        if (mkdir(folder, 0755) != 0 && errno != EEXIST) {
            std::fprintf(stderr, "zorpdemo: cannot make folder %s\n", folder);
            return false;
        }
    }
    const std::vector<zorpgen::DataFile> files = zorpgen::dataFiles(zorpgen::makeEverything());
    std::string error;
    if (zorpgen::writeDataFiles("", files, &error)) return true;
    std::fprintf(stderr, "zorpdemo: %s\n", error.c_str());
    return false;
}

int framesPresented = 0;
PACE pace{};
int framesDue = 0;  // show frames still to run in this animation frame, this one included

void presentAndWait(SDLDPY *d, IMG *image) {
    SDLDPYShowIMG(d, image);
    framesPresented++;
    if (pagePresented(framesPresented, audio ? SDLSNDPlayPosition(audio) : 0)) {
        if (audio) SDL_PauseAudio(1);
        waitForever();
    }
    // Below 60 Hz more than one show frame is due in an animation frame: each is drawn,
    // and the last is what the browser shows.
    if (--framesDue > 0) return;
    do framesDue = PACEFramesDue(&pace, waitForAnimationFrame());
    while (framesDue == 0);
}

}  // namespace

// The page calls this when it is hidden (0) and shown again (1) while the show plays:
// the sound pauses with the show, which stops anyway without animation frames, and both
// go on together, the pace starting afresh instead of catching up.
extern "C" EMSCRIPTEN_KEEPALIVE void pageVisible(int visible) {
    if (audio) SDL_PauseAudio(visible ? 0 : 1);
    holdQueuedSound(visible ? 0 : 1);
    if (visible) pace = PACE{};
}

int main(int, char **) {
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
        pageEnded(2);
        return 2;
    }
    markDataStart();
    if (!makeDataFiles()) {
        pageEnded(1);
        return 1;
    }
    markDataMade();
    DemoPresent = presentAndWait;
    const int status = DemoStart();
    if (status != 0) {
        DemoRelease();
        pageEnded(status);
        return status;
    }
    DemoRun();
    DemoStop();
    pageEnded(1);
    return 1;
}
