// Entry of the web page: the demo's own start-up, part cycle and shutdown, built with
// Emscripten. A browser page cannot block, so every presented frame gives control back
// to the browser until its next animation frame (ASYNCIFY unwinds and resumes the
// loop). The page (index.html) keeps the test contract window.zorp up to date from
// the calls below and decides where a held show stops.
#include <SDL.h>
#include <emscripten.h>

#include "audio/SDLSND.h"
#include "demo/ZORPDEMO.h"
#include "platform/SDLDPY.h"

namespace {

// Kept as written: JavaScript inside, which clang-format would take for C++.
// clang-format off
// Resumes on the browser's next animation frame, so the show runs at the display's rate.
EM_ASYNC_JS(void, waitForAnimationFrame, (), { await new Promise(resolve => requestAnimationFrame(resolve)); });

// Never resumes: a held show keeps its last frame on the canvas.
EM_ASYNC_JS(void, waitForever, (), { await new Promise(() => {}); });

// Tells the page that a frame is on the canvas; true when the show is to stop there.
EM_JS(int, pagePresented, (int frame, int soundPosition), { return Module.zorpPresented(frame, soundPosition) ? 1 : 0; });

// Tells the page that the show has ended, with the demo's exit status.
EM_JS(void, pageEnded, (int status), { Module.zorpEnded(status); });
// clang-format on

int framesPresented = 0;

void presentAndWait(SDLDPY *d, IMG *image) {
    SDLDPYShowIMG(d, image);
    framesPresented++;
    if (pagePresented(framesPresented, audio ? SDLSNDPlayPosition(audio) : 0)) {
        if (audio) SDL_PauseAudio(1);
        waitForever();
    }
    waitForAnimationFrame();
}

}  // namespace

int main(int, char **) {
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
        pageEnded(2);
        return 2;
    }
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
