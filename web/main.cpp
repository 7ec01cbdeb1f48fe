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

// Resumes on the browser's next animation frame, so the show runs at the display's rate.
EM_ASYNC_JS(void, WaitForAnimationFrame, (), { await new Promise(resolve => requestAnimationFrame(resolve)); });

// Never resumes: a held show keeps its last frame on the canvas.
EM_ASYNC_JS(void, WaitForever, (), { await new Promise(() => {}); });

// Tells the page that a frame is on the canvas; true when the show is to stop there.
EM_JS(int, PagePresented, (int frame, int soundPosition), { return Module.zorpPresented(frame, soundPosition) ? 1 : 0; });

// Tells the page that the show has ended, with the demo's exit status.
EM_JS(void, PageEnded, (int status), { Module.zorpEnded(status); });

int framesPresented = 0;

void PresentAndWait(SDLDPY *d, IMG *image) {
    SDLDPYShowIMG(d, image);
    framesPresented++;
    if (PagePresented(framesPresented, audio ? SDLSNDPlayPosition(audio) : 0)) {
        if (audio) SDL_PauseAudio(1);
        WaitForever();
    }
    WaitForAnimationFrame();
}

}  // namespace

int main(int, char **) {
    if (SDL_Init(SDL_INIT_NOPARACHUTE) < 0) {
        PageEnded(2);
        return 2;
    }
    DemoPresent = PresentAndWait;
    const int status = DemoStart();
    if (status != 0) {
        DemoRelease();
        PageEnded(status);
        return status;
    }
    DemoRun();
    DemoStop();
    PageEnded(1);
    return 1;
}
