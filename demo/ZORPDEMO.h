// ZORPDEMO: the demo's start-up, part cycle, key reactions, the three visual parts,
// the random sample mix and the shutdown. All state is module-level and made once.
#pragma once
#include <csignal>
#include <cstdint>

#include "image/RASTER.h"

struct FONT;
struct IMG;
struct SCROLL;
struct SDLDPY;
struct SDLKBD;
struct SDLSND;
struct SMP;

struct BALL {
    int x, y;    // top-left corner on the screen
    int w, h;    // size of the image
    int dx, dy;  // speed; size 1..4, only the sign changes
    IMG *image;  // owned
};

constexpr int screenWidth = 320;
constexpr int screenHeight = 240;
constexpr int ballCount = 16;
constexpr int scaledBallCount = 64;
constexpr int bankCount = 25;
constexpr int slotCount = 7;
constexpr int mixLength = 44100;
constexpr int colourCount = 240;
constexpr int scrollTextLength = 1711;

// The image files start-up reads, in its order: the glyph sheet, the logo, the
// cylinder logo, then the balls a to p.
constexpr int fontFile = 0;
constexpr int logoFile = 1;
constexpr int cylinderLogoFile = 2;
constexpr int firstBallFile = 3;
constexpr int imageFileCount = firstBallFile + ballCount;
extern const char *const imageFiles[imageFileCount];

extern SDLDPY *display;
extern IMG *screenImage;
extern SDLKBD *keyboard;
extern SDLSND *audio;
extern FONT *font;
extern IMG *logo;
extern IMG *cylinderLogo;
extern IMG *strip;
extern SCROLL *scroller;
extern const char scrollText[scrollTextLength + 1];
extern RASTER colourBars;
extern BALL balls[ballCount];
extern IMG *scaledBalls[scaledBallCount];
extern SMP *bank[bankCount];
extern SMP *slots[slotCount];
extern SMP *mix;
// What the keys (or a stop signal) ask of the running part; a part reads it at the end
// of every frame and ends on anything but playOn. The cycle clears a nextPart.
enum class DemoRequest : int8_t {
    playOn = 0,    // the part goes on
    quit = 1,      // the part ends, and the cycle with it
    nextPart = 2,  // the part ends and the next one starts
};
extern DemoRequest request;
extern uint8_t ballsOn;
extern int waveXPhase, waveYPhase, waveSizePhase;
// Shows the finished screen image each frame: SDLDPYShowIMG. A test build may put an
// observer here that records each presented frame; the player paces and scales here.
extern void (*DemoPresent)(SDLDPY *, IMG *);
// The name that start-up's messages on standard error begin with: "zorpdemo".
extern const char *DemoProgramName;
// 1 once the handler that DemoQuitOnSignals installs has run; the next frame tail then
// asks to quit, as a quit key does, and sets it to 2.
extern volatile sig_atomic_t DemoStopSignal;

// For the original builds, before SDL starts: SIGINT and SIGTERM, where they are at
// their default (SDL then leaves them alone), set DemoStopSignal, so the show fades
// out and ends as after q. Another one once the fade is under way, or a third in any
// case, ends the process at once; a repeat before the frame tail has seen the first
// is taken as the same request (timeout(1) sends it to the program and to its group).
// One that the parent made the process ignore (nohup, a background job) stays ignored.
void DemoQuitOnSignals();

// Before start-up, in a program that draws on a real screen: unless SDL_VIDEODRIVER
// names a driver, only graphical ones are tried, so that a missing display stops
// start-up instead of SDL falling back to drawing text on standard output.
void DemoPickVideoDriver();

// Start-up and shutdown. DemoStart returns 0, or the exit status to stop with after
// one line on standard error (no display: 2; a sample that cannot be read: -1).
int DemoStart();
int DemoLoad();      // the font, logos, strip, scroller, sound, balls and scaled balls
void DemoStop();     // the fade to black, then DemoRelease
void DemoRelease();  // releases, in shutdown order, what start-up made and shutdown frees
int DemoRun();       // the part cycle until a quit key
void DemoOnKey(int8_t key);
bool DemoKeyQuits(int8_t key);  // whether DemoOnKey takes the key as quit
void DemoStirColours();
void DemoFadeOut();
void DemoError();      // silent: the diagnostics switch is off
void DemoFrameTail();  // key of the frame, or a stop signal; the caller then tests request

// Ball swarm
void BallsPlace();
void DemoPartBalls();
void BallsShuffle();
void BallsSortStep();
void BallsMove();
bool BallsOverlap(const BALL *a, const BALL *b);

// Ball wave
void WaveMakeScaledBalls();
void DemoPartWave();
void WaveDrawBalls();

// Logo and oscilloscope
void DemoPartScope();
void ScopeDraw(SMP *sample);

// Random sample mix
bool SoundStart();
void SoundTick();
void SoundTrigger();
