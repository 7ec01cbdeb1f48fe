// Benchmarks of the display's per-frame work: converting and presenting the 320 x 240
// screen image (SDLDPYShowIMG) and copying it into a 32-bit screen (SDLDPYCopyIMG).
// Run under X for real figures, e.g. tools/with-xvfb.sh build/bench/zorpbench.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "image/IMG.h"
#include "platform/SDLDPY.h"

namespace {

// The display at 320 x 240 with a painted screen image, released at the end of a run.
class DisplayRun {
  public:
    DisplayRun() {
        SDL_Init(SDL_INIT_NOPARACHUTE);
        display_ = SDLDPYNew();
        SDLDPYSetMode(display_, 320, 240);
        image_ = IMGNew();
        IMGResize(image_, 320, 240);
        uint32_t seed = 7;
        for (int i = 0; i < 320 * 240; i++) {
            seed = seed * 1664525u + 1013904223u;
            image_->pixels[i] = seed >> 8;
        }
    }
    ~DisplayRun() {
        IMGFree(&image_);
        SDLDPYFree(&display_);
        SDL_Quit();
    }
    SDLDPY *display() const { return display_; }
    IMG *image() const { return image_; }

  private:
    SDLDPY *display_ = nullptr;
    IMG *image_ = nullptr;
};

void BM_DisplayShowIMG(benchmark::State &state) {
    DisplayRun run;
    for (auto _ : state) SDLDPYShowIMG(run.display(), run.image());
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(SDL_GetVideoSurface() ? std::to_string(run.display()->bpp) + "-bit screen" : "no screen");
}
BENCHMARK(BM_DisplayShowIMG);

void BM_DisplayCopyIMG(benchmark::State &state) {
    DisplayRun run;
    if (run.display()->bpp != 32) {
        state.SkipWithError("needs a 32-bit screen");
        return;
    }
    for (auto _ : state) SDLDPYCopyIMG(run.display(), run.image());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DisplayCopyIMG);

}  // namespace
