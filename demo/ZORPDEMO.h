// ZORPDEMO: the demo's start-up, part cycle, key reactions, the three visual parts,
// the random sample mix and the shutdown. All state is module-level and made once.
#pragma once
#include <csignal>
#include <cstdint>

#include "audio/SDLSND.h"
#include "image/RASTER.h"

struct FONT;
struct IMG;
struct SCROLL;
struct SDLDPY;
struct SDLKBD;
struct SMP;

struct BALL {
    int x, y;    // top-left corner on the screen
    int w, h;    // size of the image
    int dx, dy;  // speed; size 1..4, only the sign changes
    IMG *image;  // owned
};

// The demo's figures and file names. They are constants of this header alone, so that
// the data generator and the player's tools take them from here without the demo's
// library or SDL.
constexpr int screenWidth = 320;
constexpr int screenHeight = 240;
constexpr int ballCount = 16;
constexpr int scaledBallCount = 64;
constexpr int bankCount = 25;  // the samples, snd/sample-0.wav to -24.wav
constexpr int slotCount = 7;
constexpr int mixLength = SDLSNDRate;  // one second
constexpr int colourCount = 240;
constexpr int scrollTextLength = 1711;
constexpr int glyphSize = 8;  // the font's cells are square, and the scroller's strip as high

// The frames of each part, and of the closing fade to black, which darkens every
// channel by fadeStep a frame.
constexpr int ballFrames = 750;
constexpr int waveFrames = 1500;
constexpr int scopeFrames = 251;
constexpr int fadeFrames = 64;
constexpr int fadeStep = 4;

// The logo and oscilloscope: the logo jitters over a square of side scopeJitter from
// scopeLogoTop down; every frame darkens each channel by scopeTrailStep; a mix value is
// drawn at the middle row plus value >> scopeShift, in a random colour of the mask with
// scopeBrightBits set, or as one pixel of noSoundColour when there is no mix.
constexpr int scopeJitter = 32;
constexpr int scopeLogoTop = 16;
constexpr int scopeTrailStep = 8;
constexpr int scopeShift = 4;
constexpr uint32_t scopeColourMask = 0xFFFFFF;
constexpr uint32_t scopeBrightBits = 0x808080;  // keeps every line at least half bright
constexpr uint32_t noSoundColour = 0x00FF00;

// The sample mix: each try changes it with odds of one in mixTriggerOdds; the sum of the
// slots is shifted right by mixShift (divided by 8).
constexpr int mixTriggerOdds = 1023;
constexpr int mixShift = 3;

// The folders of the data files, and the files: the images in start-up's order (the
// glyph sheet, the logo, the cylinder logo, then the balls a to p), and the samples,
// sample N in snd/sample-N.wav.
inline constexpr const char *dataFolders[] = {"gfx", "snd"};
constexpr int fontFile = 0;
constexpr int logoFile = 1;
constexpr int cylinderLogoFile = 2;
constexpr int firstBallFile = 3;
constexpr int imageFileCount = firstBallFile + ballCount;
inline constexpr const char *imageFiles[imageFileCount] = {
    "gfx/font8.pbm",    "gfx/ZORP.pbm",     "gfx/ZORPCYLI.ppm", "gfx/3Dball-a.ppm", "gfx/3Dball-b.ppm",
    "gfx/3Dball-c.ppm", "gfx/3Dball-d.ppm", "gfx/3Dball-e.ppm", "gfx/3Dball-f.ppm", "gfx/3Dball-g.ppm",
    "gfx/3Dball-h.ppm", "gfx/3Dball-i.ppm", "gfx/3Dball-j.ppm", "gfx/3Dball-k.ppm", "gfx/3Dball-l.ppm",
    "gfx/3Dball-m.ppm", "gfx/3Dball-n.ppm", "gfx/3Dball-o.ppm", "gfx/3Dball-p.ppm"};
inline constexpr char sampleFileFormat[] = "snd/sample-%d.wav";  // for printf, with the sample's index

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

// Start-up and shutdown, once per process, with SDL started. DemoStart makes the
// display (320 x 240), the screen image, the keyboard and the audio output (without a
// sound device it goes on silently, after one line on standard error), then DemoLoad.
// It returns 0, or the exit status to stop with after one line on standard error: no
// display, 2 (DemoRelease has run); a sample that cannot be read, -1 (the caller runs
// DemoRelease). A picture that cannot be read ends the process through IMGError.
int DemoStart();
// Reads gfx/ and snd/ from the working folder: the font, the logos, the strip, the
// scroller, the sample bank and mix, the balls and the scaled balls. 0, or -1 after
// one line on standard error when a sample cannot be read.
int DemoLoad();
void DemoStop();  // the fade to black, then DemoRelease
// Frees, in shutdown order, the font, the balls' images, the screen image, the
// scroller, the keyboard, the display and the audio output (its device closed), and
// empties their pointers: so it may run again, and after a start-up that stopped
// half-way. The logos, the strip, the scaled balls, the sample bank and the mix are
// kept until the process ends, reachable from these globals.
void DemoRelease();
int DemoRun();                  // the part cycle until a quit: shows every frame through DemoPresent; returns 1
void DemoOnKey(int8_t key);     // the key's reaction from the key table; other bytes do nothing
bool DemoKeyQuits(int8_t key);  // whether DemoOnKey takes the key as quit
int DemoKeyByte(int row);       // the key of the key table's row (0 on); -1 past the last
void DemoStirColours();         // one new random colour in the bars, blurred with its neighbours
void DemoFadeOut();             // fadeFrames frames, each darker by fadeStep; reads no keys
void DemoError();               // silent: the diagnostics switch is off
void DemoFrameTail();           // key of the frame, or a stop signal; the caller then tests request

// Ball swarm
void BallsPlace();                                // loads the balls a to p and gives each a random place and speed
void DemoPartBalls();                             // ballFrames frames, or until a request
void BallsShuffle();                              // random swaps of the drawing order
void BallsSortStep();                             // random swaps of neighbours that do not overlap
void BallsMove();                                 // moves, bounces and draws every ball while the switch is on
bool BallsOverlap(const BALL *a, const BALL *b);  // false (and DemoError) for null

// Ball wave
void WaveMakeScaledBalls();  // the scaled balls 1 to 63, 2 to 126 pixels, of one random ball
void DemoPartWave();         // waveFrames frames, or until a request
void WaveDrawBalls();        // a scaled ball for every lit pixel of the strip, on the three waves

// Logo and oscilloscope
void DemoPartScope();         // scopeFrames frames, or until a request
void ScopeDraw(SMP *sample);  // the sample from the play position on as a line across the screen

// Random sample mix
bool SoundStart();    // reads the bank, makes the mix; false after one line when a sample is unreadable
void SoundTick();     // one try of the mix, and keeps the mix queued on the audio output
void SoundTrigger();  // one try: with odds of 1 in mixTriggerOdds, a random sample into a random slot
