// The demo's own work: start-up (loading the 43 data files and scaling the 63 balls)
// and the frames of each part without presenting them, on the generated data in the
// run folder. Each iteration runs a whole part with a present that does nothing;
// `fps` is frames per second of drawing alone. Compare with BM_FloorMemset plus
// BM_FloorMemcpy (bench_image.cpp) of the same run; the display's share is
// BM_DisplayShowIMG (bench_display.cpp).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "audio/SMP.h"
#include "demo/ZORPDEMO.h"
#include "image/IMG.h"
#include "text/FONT.h"
#include "text/SCROLL.h"

namespace {

// What start-up loads and makes, in its order, without the display, the keyboard and
// the audio device: the parts then run with no device at all (a sample try still
// runs every frame; nothing is queued).
bool loadDemoData() {
    // A missing image would end the program through the image module's hook.
    for (const char *name : imageFiles) {
        if (access((std::string(ZORP_RUN_DIR) + "/" + name).c_str(), R_OK) != 0) return false;
    }
    char previous[PATH_MAX];
    if (!getcwd(previous, sizeof previous) || chdir(ZORP_RUN_DIR) != 0) return false;
    screenImage = IMGNew();
    IMGResize(screenImage, screenWidth, screenHeight);
    const bool loaded = DemoLoad() == 0;
    return chdir(previous) == 0 && loaded;
}

void releaseDemoData() {
    for (IMG *&scaled : scaledBalls)
        if (scaled) IMGFree(&scaled);
    for (BALL &ball : balls)
        if (ball.image) IMGFree(&ball.image);
    for (SMP *&slot : slots) slot = nullptr;
    for (SMP *&sample : bank)
        if (sample) SMPFree(&sample);
    if (mix) SMPFree(&mix);
    if (scroller) SCROLLFree(&scroller);
    for (IMG **image : {&strip, &cylinderLogo, &logo, &screenImage})
        if (*image) IMGFree(image);
    if (font) FONTFree(&font);
}

void noPresent(SDLDPY *, IMG *) {}

void BM_DemoStartUp(benchmark::State &state) {
    for (auto _ : state) {
        const bool loaded = loadDemoData();
        state.PauseTiming();
        if (!loaded) {
            releaseDemoData();
            state.SkipWithError("cannot load the data in " ZORP_RUN_DIR);
            break;
        }
        releaseDemoData();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DemoStartUp)->Unit(benchmark::kMillisecond);

// One iteration is one whole run of the part, all its frames.
void runPart(benchmark::State &state, void (*part)(), int frames) {
    if (!loadDemoData()) {
        releaseDemoData();
        state.SkipWithError("cannot load the data in " ZORP_RUN_DIR);
        return;
    }
    void (*present)(SDLDPY *, IMG *) = DemoPresent;
    DemoPresent = noPresent;
    for (auto _ : state) {
        request = DemoRequest::playOn;
        part();
    }
    DemoPresent = present;
    releaseDemoData();
    state.SetItemsProcessed(int64_t(state.iterations()) * frames);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()) * frames, benchmark::Counter::kIsRate);
}

void BM_DemoFramesBalls(benchmark::State &state) { runPart(state, DemoPartBalls, 750); }
BENCHMARK(BM_DemoFramesBalls)->Unit(benchmark::kMillisecond);

void BM_DemoFramesWave(benchmark::State &state) {
    runPart(
        state,
        [] {
            scroller->speed = 4;  // the title and the ball text come into view at once
            DemoPartWave();
        },
        1500);
}
BENCHMARK(BM_DemoFramesWave)->Unit(benchmark::kMillisecond);

void BM_DemoFramesScope(benchmark::State &state) { runPart(state, DemoPartScope, 251); }
BENCHMARK(BM_DemoFramesScope)->Unit(benchmark::kMillisecond);

}  // namespace
