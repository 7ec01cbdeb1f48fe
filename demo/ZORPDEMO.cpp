// The demo: start-up, the endless cycle of the ball swarm, the ball wave and the
// logo with its oscilloscope, the key reactions, the random sample mix and the
// shutdown with its fade to black. All state is made once at start-up.
#include "demo/ZORPDEMO.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "audio/SAM.h"
#include "audio/SDLSND.h"
#include "audio/SMP.h"
#include "base/ARR.h"
#include "base/shared.h"
#include "image/IMG.h"
#include "platform/SDLDPY.h"
#include "platform/SDLKBD.h"
#include "text/FONT.h"
#include "text/SCROLL.h"

namespace {

constexpr const char *moduleName = "ZORPDEMO";
constexpr const char *moduleVersion = "20090624";
constexpr bool diagnostics = false;

constexpr int queueDepth = 8;

// The colour step: one new random colour a frame, softened with its neighbours.
constexpr int colourBlurRadius = 2;
// The closing fade darkens by fadeStep a frame: fadeFrames reach black from any colour.
static_assert(fadeStep * fadeFrames >= 0xFF, "the fade ends in black");

// Ball swarm: swaps that stir the drawing order at the start of the part and in every
// frame, and the speeds 1 to 4 a ball starts with.
constexpr int shuffleSwaps = 33;
constexpr int sortSwapTries = 17;
constexpr int speedMask = 3;

// Ball wave: each wave moves by amplitude * sine >> shift, its phase stepping per frame
// and per strip column (x), strip row (y) or both (size).
constexpr int waveAmplitude = 8;
constexpr int waveShift = 15;
constexpr int sizeShift = 16;
constexpr int xStepPerColumn = 51;
constexpr int yStepPerRow = 47;
constexpr int sizeStepPerIndex = 47;
constexpr int xStepPerFrame = 8;
constexpr int yStepPerFrame = 7;
constexpr int sizeStepPerFrame = 7;
constexpr int waveTop = 16;  // the first row of balls lies this far down
// No ball lies further left than its column's place minus the x wave's amplitude.
constexpr int waveLeftReach = waveAmplitude;

// Start-up makes this many tries of the sample mix.
constexpr int triggerTries = 1024;

// The signals that stop the original builds, and whether each has the demo's handler.
constexpr int stopSignals[] = {SIGINT, SIGTERM};
bool stopSignalHandled[std::size(stopSignals)];

// Stop signals received so far. One request often arrives twice at once: timeout(1)
// signals the program and then its whole process group. So a repeat that comes before
// the frame tail has acted on the first is that same request, and only a third signal,
// or a repeat once the fade is under way, ends the process at once.
volatile sig_atomic_t stopSignalCount = 0;
constexpr int stopSignalsThatEnd = 3;

// Only async-signal-safe calls here; both stop signals are blocked while it runs.
void onStopSignal(int number) {
    stopSignalCount = stopSignalCount + 1;
    if (DemoStopSignal == 0) DemoStopSignal = 1;
    const bool actedOn = DemoStopSignal == 2;
    if (stopSignalCount < 2 || (!actedOn && stopSignalCount < stopSignalsThatEnd)) return;
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    for (size_t index = 0; index < std::size(stopSignals); index++)
        if (stopSignalHandled[index]) sigaction(stopSignals[index], &defaultAction, nullptr);
    raise(number);  // delivered, with its default action, as the handler returns
}

// Drivers that draw on a screen, in the order SDL itself would try them.
constexpr const char *graphicalDrivers[] = {"x11", "dga", "fbcon", "directfb", "svgalib", "ggi"};

// What each key does: the byte from the keyboard, and its effect.
enum class KeyEffect { quit, nextPart, toggleBalls, scrollSpeed };
struct KeyReaction {
    int8_t key;
    KeyEffect effect;
    int speed;
};
constexpr KeyReaction keyTable[] = {
    {27, KeyEffect::quit, 0},         {'q', KeyEffect::quit, 0},        {'Q', KeyEffect::quit, 0},
    {' ', KeyEffect::nextPart, 0},    {'3', KeyEffect::toggleBalls, 0}, {'6', KeyEffect::toggleBalls, 0},
    {'7', KeyEffect::toggleBalls, 0}, {'u', KeyEffect::scrollSpeed, 0}, {'i', KeyEffect::scrollSpeed, 1},
    {'o', KeyEffect::scrollSpeed, 2}, {'p', KeyEffect::scrollSpeed, 4},
};

uint32_t colourBarsStore[colourCount];

void swapBalls(int a, int b) {
    BALL kept = balls[a];
    balls[a] = balls[b];
    balls[b] = kept;
}

// Moves one coordinate by its speed and turns it back at the edges 0 and limit.
void bounce(int &position, int &speed, int size, int limit) {
    position += speed;
    if (position < 0) {
        position = 0;
        speed = -speed;
    } else if (position + size > limit) {
        position = limit - size;
        speed = -speed;
    }
}

// The end of every frame: the key of the frame is acted on once and cleared.
bool frameEnds() {
    DemoFrameTail();
    return request != DemoRequest::playOn;
}

void showScreen() { DemoPresent(display, screenImage); }

int queuedEntries() {
    SDL_LockAudio();
    const int entries = audio->queue ? static_cast<int>(audio->queue->size) : 0;
    SDL_UnlockAudio();
    return entries;
}

}  // namespace

SDLDPY *display;
IMG *screenImage;
SDLKBD *keyboard;
SDLSND *audio;
FONT *font;
IMG *logo;
IMG *cylinderLogo;
IMG *strip;
SCROLL *scroller;
RASTER colourBars = {colourCount, 0, colourBarsStore};
BALL balls[ballCount];
IMG *scaledBalls[scaledBallCount];
SMP *bank[bankCount];
SMP *slots[slotCount];
SMP *mix;
DemoRequest request = DemoRequest::playOn;
void (*DemoPresent)(SDLDPY *, IMG *) = SDLDPYShowIMG;
const char *DemoProgramName = "zorpdemo";
volatile sig_atomic_t DemoStopSignal = 0;
uint8_t ballsOn = 1;
int waveXPhase = 0;
int waveYPhase = 233;
int waveSizePhase = 233;

const char scrollText[scrollTextLength + 1] =
    "                "
    "                "
    "                "
    "                "
    "                "
    "                "
    "ZORP DEMO #9999   2026-12-12   "
    "KEYS: SPACE NEXT PART - ESC OR Q QUIT - 3 6 7 BALLS ON/OFF - U I O P SCROLL SPEED 0 1 2 4   "
    "WELCOME TO ZORP DEMO #9999, A LITTLE SHOW OF BALLS, BARS AND BEATS IN 32"
    "0 BY 240 PIXELS!   EVERYTHING YOU SEE AND HEAR IS MADE HERE: THE FONT, T"
    "HE LOGOS, THE SIXTEEN BALLS AND THE 25 SAMPLES COME OUT OF OUR OWN GENER"
    "ATOR, AND THE MUSIC IS MIXED AT RANDOM WHILE YOU WATCH.   \tTHE BALLS UP "
    "THERE ARE THIS VERY TEXT, READ AS A BITMAP AND REDRAWN ONE BALL PER LIT "
    "PIXEL, BENT BY THREE SINE WAVES...   NO FRAME TIMER, NO MERCY: EVERY PAR"
    "T LASTS A FIXED NUMBER OF FRAMES, SO A FAST MACHINE GETS A FAST SHOW.   "
    "\tTECH CORNER: 240 COLOURS, ONE NEW RANDOM COLOUR PER FRAME, BLURRED WITH"
    " RADIUS 2; 63 PRE-SCALED BALLS FROM 2 TO 126 PIXELS; A ONE-SECOND MIX OF"
    " UP TO 7 SAMPLES PLUS AN ECHO, DIVIDED BY 8 AND QUEUED 8 DEEP AT 44100 H"
    "Z.   THE STACKING ORDER OF THE BALL SWARM IS STIRRED EVERY FRAME, BUT TW"
    "O BALLS THAT OVERLAP NEVER SWAP.   HINT: PRESS U TO FREEZE THIS LINE AND"
    " WATCH THE WAVES ROLL ON; PRESS P TO MAKE IT RUN FOUR TIMES AS FAST.   \t"
    "IN THE THIRD PART THE BRIGHT LINE IS THE SOUND ITSELF: 320 VALUES OF THE"
    " MIX FROM THE POINT BEING PLAYED, DRAWN OVER A SCREEN THAT LOSES 8 STEPS"
    " OF LIGHT EVERY FRAME, SO LOGO AND WAVE LEAVE GLOWING TRAILS.   SPECIAL "
    "THANKS TO THE SINE TABLE, WHOSE TEN ODD ENTRIES KEEP THE WAVES HONEST, A"
    "ND TO BLACK, OUR FAVOURITE TRANSPARENT COLOUR.   \tGREETINGS GO OUT TO EV"
    "ERYONE WHO STILL COUNTS CYCLES, PAINTS PIXELS BY HAND AND LOOPS ONE SECO"
    "ND OF SOUND FOREVER.   \tCODE, PIXELS AND NOISE (C) 2026 THE ZORP CREW.  "
    " THAT'S ALL, FOLKS... THE TEXT WRAPS AROUND NOW!    ";

void DemoError() {
    if (diagnostics) std::printf("%s Error.\n", moduleName);
}

void DemoPickVideoDriver() {
    if (std::getenv("SDL_VIDEODRIVER")) return;
    for (const char *driver : graphicalDrivers) {
        setenv("SDL_VIDEODRIVER", driver, 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            unsetenv("SDL_VIDEODRIVER");
            return;
        }
        // The SDL 1.2 layer over SDL2 counts a failed start as started, and the next
        // start would then succeed on whatever driver SDL2 finds; quitting resets it.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // None started: the first stays named, so that the display's own start-up fails
    // instead of falling back to text mode.
    setenv("SDL_VIDEODRIVER", graphicalDrivers[0], 1);
}

void DemoQuitOnSignals() {
    struct sigaction handler = {};
    handler.sa_handler = onStopSignal;
    handler.sa_flags = SA_RESTART;
    sigemptyset(&handler.sa_mask);
    for (int signal : stopSignals) sigaddset(&handler.sa_mask, signal);
    for (size_t index = 0; index < std::size(stopSignals); index++) {
        struct sigaction current;
        if (sigaction(stopSignals[index], nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        stopSignalHandled[index] = true;
        sigaction(stopSignals[index], &handler, nullptr);
    }
}

int DemoStart() {
    (void)moduleVersion;
    display = SDLDPYNew();
    if (display) SDLDPYSetMode(display, screenWidth, screenHeight);
    if (!display || !SDL_GetVideoSurface()) {
        std::fprintf(stderr, "%s: cannot open a %dx%d display: %s\n", DemoProgramName, screenWidth, screenHeight,
                     SDL_GetError());
        DemoRelease();
        return 2;
    }
    screenImage = IMGNew();
    IMGResize(screenImage, display->width, display->height);
    keyboard = SDLKBDNew();
    audio = SDLSNDNew();
    if (!audio)
        std::fprintf(stderr, "%s: no audio device, going on without sound: %s\n", DemoProgramName, SDL_GetError());
    return DemoLoad();
}

int DemoLoad() {
    font = FONTNew();
    font->width = glyphSize;
    font->height = glyphSize;
    font->image = IMGLoad(imageFiles[fontFile]);
    logo = IMGLoad(imageFiles[logoFile]);
    cylinderLogo = IMGLoad(imageFiles[cylinderLogoFile]);
    strip = IMGNew();
    IMGResize(strip, screenWidth, glyphSize);
    scroller = SCROLLNew();
    SCROLLSetup(scroller, scrollText, font, strip);

    if (!SoundStart()) return -1;
    BallsPlace();
    WaveMakeScaledBalls();
    return 0;
}

int DemoRun() {
    constexpr void (*parts[])() = {DemoPartBalls, DemoPartWave, DemoPartScope};
    for (;;) {
        for (auto part : parts) {
            part();
            if (request == DemoRequest::quit) return 1;
            request = DemoRequest::playOn;
        }
    }
}

void DemoFrameTail() {
    SDLKBDGetKey(keyboard);
    if (keyboard) {
        DemoOnKey(static_cast<int8_t>(keyboard->key[0]));
        keyboard->key[0] = 0;
    }
    if (DemoStopSignal) {
        request = DemoRequest::quit;
        DemoStopSignal = 2;
    }
}

void DemoOnKey(int8_t key) {
    for (const KeyReaction &reaction : keyTable) {
        if (reaction.key != key) continue;
        switch (reaction.effect) {
            case KeyEffect::quit:
                request = DemoRequest::quit;
                break;
            case KeyEffect::nextPart:
                request = DemoRequest::nextPart;
                break;
            case KeyEffect::toggleBalls:
                ballsOn = !ballsOn;
                break;
            case KeyEffect::scrollSpeed:
                if (scroller) scroller->speed = reaction.speed;
                break;
        }
        return;
    }
}

bool DemoKeyQuits(int8_t key) {
    for (const KeyReaction &reaction : keyTable)
        if (reaction.key == key) return reaction.effect == KeyEffect::quit;
    return false;
}

int DemoKeyByte(int row) {
    if (row < 0 || row >= int(std::size(keyTable))) return -1;
    return keyTable[row].key;
}

void DemoStirColours() {
    const int index = zorp::rand() % colourBars.size;
    const uint32_t r1 = zorp::rand();
    const uint32_t r2 = zorp::rand();
    const uint32_t r3 = zorp::rand();
    colourBars.colours[index] = r1 ^ (r2 << 8) ^ (r3 << 16);
    RASTERBlur(&colourBars, colourBlurRadius);
}

void DemoFadeOut() {
    for (int frame = 0; frame < fadeFrames; frame++) {
        IMGDarken(screenImage, fadeStep);
        showScreen();
    }
}

void DemoStop() {
    DemoFadeOut();
    DemoRelease();
}

void DemoRelease() {
    if (font) FONTFree(&font);
    for (int index = ballCount - 1; index >= 0; index--) {
        if (balls[index].image) IMGFree(&balls[index].image);
    }
    if (screenImage) IMGFree(&screenImage);
    if (scroller) SCROLLFree(&scroller);
    if (keyboard) SDLKBDFree(&keyboard);
    if (display) SDLDPYFree(&display);
    if (audio) SDLSNDFree(&audio);
}

// ---- Ball swarm ----

// Loops that draw random numbers run over the balls, samples and slots from the last to
// the first: the sequence of draws, and so every frame of the show, depends on it.
void BallsPlace() {
    for (int index = ballCount - 1; index >= 0; index--) {
        BALL &ball = balls[index];
        ball.image = IMGLoad(imageFiles[firstBallFile + index]);
        ball.w = ball.image->width;
        ball.h = ball.image->height;
        // The start position is drawn modulo the free room, which must be at least 1.
        if (ball.w >= screenWidth || ball.h >= screenHeight) IMGError();
        ball.x = zorp::rand() % (screenWidth - ball.w);
        ball.y = zorp::rand() % (screenHeight - ball.h);
        ball.dx = (zorp::rand() & speedMask) + 1;
        ball.dy = (zorp::rand() & speedMask) + 1;
    }
}

bool BallsOverlap(const BALL *a, const BALL *b) {
    if (!a || !b) {
        DemoError();
        return false;
    }
    return a->x < b->x + b->w && b->x < a->x + a->w && a->y < b->y + b->h && b->y < a->y + a->h;
}

void BallsShuffle() {
    for (int round = 0; round < shuffleSwaps; round++) {
        const int p = zorp::rand() % ballCount;
        const int q = zorp::rand() % ballCount;
        swapBalls(p, q);
    }
}

void BallsSortStep() {
    for (int round = 0; round < sortSwapTries; round++) {
        const int a = zorp::rand() % (ballCount - 1);
        if (!BallsOverlap(&balls[a], &balls[a + 1])) swapBalls(a, a + 1);
    }
}

void BallsMove() {
    if (!ballsOn) return;
    for (int index = ballCount - 1; index >= 0; index--) {
        BALL &ball = balls[index];
        bounce(ball.x, ball.dx, ball.w, screenWidth);
        bounce(ball.y, ball.dy, ball.h, screenHeight);
        IMGBlit(ball.image, screenImage, 0, 0, ball.x, ball.y, ball.w, ball.h);
    }
}

void DemoPartBalls() {
    BallsShuffle();
    for (int frame = 0; frame < ballFrames; frame++) {
        DemoStirColours();
        RASTERDrawColumns(&colourBars, screenImage);
        BallsSortStep();
        BallsMove();
        showScreen();
        SoundTick();
        if (frameEnds()) return;
    }
}

// ---- Ball wave ----

namespace {
struct WaveLayout {
    int stripW, stripH, colStep, rowStep, sizeAmp;
};
WaveLayout waveLayout;
}  // namespace

void WaveMakeScaledBalls() {
    IMG *base = balls[zorp::rand() % ballCount].image;
    for (int size = scaledBallCount - 1; size >= 1; size--) scaledBalls[size] = IMGScale(base, 2 * size, 2 * size);
}

void WaveDrawBalls() {
    const WaveLayout &layout = waveLayout;
    const int16_t *sine = zorp::sineTable;
    constexpr int mask = zorp::sineTableLength - 1;
    // A ball's x is at least column * colStep - waveLeftReach: from the first column where that
    // reaches the screen's right edge on, no ball would be drawn.
    int columns = layout.stripW;
    if (layout.colStep > 0)
        columns = std::min(columns, (screenImage->width + waveLeftReach + layout.colStep - 1) / layout.colStep);
    for (int row = 0; row < layout.stripH; row++) {
        const uint32_t *stripRow = strip->pixels + row * strip->width;
        const int y = ((sine[(waveYPhase + yStepPerRow * row) & mask] * waveAmplitude) >> waveShift) +
                      row * layout.rowStep + waveTop;
        if (y >= screenImage->height) continue;  // the whole row lies below the screen
        for (int column = 0; column < columns; column++) {
            if (stripRow[column] == 0) continue;
            const int x = ((sine[(waveXPhase + xStepPerColumn * column) & mask] * waveAmplitude) >> waveShift) +
                          column * layout.colStep;
            const int size =
                ((sine[(waveSizePhase + sizeStepPerIndex * (row + column)) & mask] * layout.sizeAmp) >> sizeShift) +
                screenWidth / 160 + layout.sizeAmp;
            if (size < 1 || size >= scaledBallCount) continue;
            IMG *ball = scaledBalls[size];
            IMGBlit(ball, screenImage, 0, 0, x, y, ball->width, ball->height);
        }
    }
}

void DemoPartWave() {
    waveLayout.stripW = scroller->width;
    waveLayout.stripH = scroller->height;
    // The strip is only read where it has pixels.
    if (waveLayout.stripW > strip->width) waveLayout.stripW = strip->width;
    if (waveLayout.stripH > strip->height) waveLayout.stripH = strip->height;
    waveLayout.colStep = screenWidth * 3 / 80;
    waveLayout.rowStep = (screenHeight - cylinderLogo->height - scroller->height) / 8;
    waveLayout.sizeAmp = screenWidth / 40;
    for (int frame = 0; frame < waveFrames; frame++) {
        DemoStirColours();
        RASTERDrawRows(&colourBars, screenImage);
        RASTERStep(&colourBars);
        IMGClear(strip);
        SCROLLDraw(scroller);
        SCROLLStep(scroller);
        IMGBlit(strip, screenImage, 0, 0, 0, 0, scroller->width, scroller->height);
        WaveDrawBalls();
        waveXPhase = (waveXPhase + xStepPerFrame) % zorp::sineTableLength;
        waveYPhase = (waveYPhase + yStepPerFrame) % zorp::sineTableLength;
        waveSizePhase = (waveSizePhase + sizeStepPerFrame) % zorp::sineTableLength;
        IMGBlend(cylinderLogo, screenImage, (screenWidth - cylinderLogo->width) / 2,
                 screenHeight - cylinderLogo->height);
        showScreen();
        SoundTick();
        if (frameEnds()) return;
    }
}

// ---- Logo and oscilloscope ----

void ScopeDraw(SMP *sample) {
    if (!sample || sample->size <= 0) {
        IMGSetPixel(screenImage, screenWidth / 2, screenHeight / 2, noSoundColour);
        return;
    }
    const uint32_t colour = (static_cast<uint32_t>(zorp::rand()) & scopeColourMask) | scopeBrightBits;
    const int position = SDLSNDPlayPosition(audio);
    for (int x = 0; x < screenWidth; x++) {
        const int value =
            sample->data[static_cast<unsigned>(x + position) % static_cast<unsigned>(sample->size)] >> scopeShift;
        IMGSetPixel(screenImage, x, screenHeight / 2 + value, colour);
    }
}

void DemoPartScope() {
    for (int frame = scopeFrames - 1; frame >= 0; frame--) {
        SoundTick();
        const int y = zorp::rand() % scopeJitter + scopeLogoTop;
        const int x = (screenWidth - logo->width) / 2 + zorp::rand() % scopeJitter - scopeJitter / 2;
        IMGBlend(logo, screenImage, x, y);
        IMGDarken(screenImage, scopeTrailStep);
        showScreen();
        ScopeDraw(mix);
        if (frameEnds()) return;
    }
}

// ---- Random sample mix ----

bool SoundStart() {
    mix = SMPNew();
    SMPSetSize(mix, mixLength);
    for (int index = bankCount - 1; index >= 0; index--) {
        char name[32];
        std::snprintf(name, sizeof name, sampleFileFormat, index);
        SAM *sam = SAMNew();
        sam->name = strdup(name);
        const bool read = sam->name && SAMRead(sam);
        SMP *sample = sam->smp;
        sam->smp = nullptr;  // the bank keeps the sample; the file record goes
        const char *refusal = sam->refusal;
        SAMFree(&sam);
        if (!read || !sample) {
            std::fprintf(stderr, "%s: cannot read the sample %s: %s\n", DemoProgramName, name,
                         refusal ? refusal : "out of memory");
            return false;
        }
        bank[index] = sample;
        SMPSetSize(sample, (sample->size / mixLength + 1) * mixLength);
    }
    for (int attempt = 0; attempt < triggerTries; attempt++) SoundTrigger();
    return true;
}

void SoundTrigger() {
    if (zorp::rand() % mixTriggerOdds != 0) return;
    const int sample = zorp::rand() % bankCount;
    const int slot = zorp::rand() % slotCount;
    slots[slot] = bank[sample];
    if (audio) SDL_LockAudio();
    for (int index = slotCount - 1; index >= 0; index--) SMPAdd(mix, slots[index]);
    SMPShiftRight(mix, mixShift);
    if (audio) SDL_UnlockAudio();
}

void SoundTick() {
    SoundTrigger();
    if (!audio) return;
    if (queuedEntries() < queueDepth) SDLSNDPlaySMP(audio, mix);
}
