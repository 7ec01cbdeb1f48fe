// SDLSND: the audio output. Opens SDL's audio at SDLSNDRate (44100) values a second,
// signed 16-bit little endian mono, and plays a first-in-first-out queue of samples
// from SDL's audio thread. The queue holds references; queued samples belong to the
// caller.
#pragma once
#include <cstdint>

struct ARR;
struct SMP;

constexpr int32_t SDLSNDRate = 44100;  // values a second: a second of sound is this many values

struct SDLSND {
    int32_t freq;  // SDLSNDRate
    int32_t bits;  // 16
    int32_t pos;   // next value of the head sample; the audio thread advances it
    ARR *queue;    // SMP pointers; element 0 is playing
    char sign;     // 's'
    char order;    // 'l'
    uint8_t mute;  // 1: the callback writes silence and consumes nothing
};

SDLSND *SDLSNDNew();                        // opens the device and starts playback; null on failure
void SDLSNDFree(SDLSND **snd);              // stops, closes, frees queue and record; samples untouched
void SDLSNDPlaySMP(SDLSND *snd, SMP *smp);  // appends under the audio lock
void SDLSNDCallback(void *userdata, uint8_t *buffer, int length);  // SDL's audio thread only
void SDLSNDPlay(SDLSND *snd);                                      // does nothing
const char *SDLSNDToASCII(SDLSND *snd);                            // "" for a device, null for null
SDLSND *SDLSNDFromASCII(const char *text);                         // always null
bool SDLSNDEqual(SDLSND *a, SDLSND *b);                            // true when both are non-null
SDLSND *SDLSNDCopy(SDLSND *snd);                                   // always null

// For a caller that asks for the sound itself (the recorder, tests): the device stops
// calling back (playback is paused, and a callback that is running is waited out), so
// that from then on the callback runs only through SDLSNDPull. Nothing for null.
void SDLSNDHoldDevice(SDLSND *snd);
// One buffer of length bytes as the device asks for it: silence, then the callback
// under the audio lock. For null, silence.
void SDLSNDPull(SDLSND *snd, uint8_t *buffer, int length);

// The play position read from another thread without the lock: a relaxed atomic
// load, one callback old at worst.
int32_t SDLSNDPlayPosition(SDLSND *snd);
