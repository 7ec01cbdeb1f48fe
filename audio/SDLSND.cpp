// SDLSND: the audio output. SDL's audio thread calls SDLSNDCallback with the audio
// lock held; it plays the queue's head sample value by value as 16-bit little-endian
// words and moves on to the next sample in the same buffer. The main thread appends
// under the same lock. `pos` is also read without the lock, so it is stored atomically.
// SDL 1.2 fills every buffer with silence before it calls the callback, so the bytes
// the callback does not write (empty queue, after the last sample, an odd last byte)
// are left as they are. Emscripten's SDL hands over the same buffer every time without
// clearing it, so there the callback writes those bytes as zero itself.
#include "audio/SDLSND.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>

#include "audio/SMP.h"
#include "base/ARR.h"

namespace {

constexpr int outputRate = SDLSNDRate;
constexpr int outputBits = 16;
constexpr int framesPerBuffer = 4096;
constexpr Uint32 allSubsystems = 0xFFFF;

#ifdef __EMSCRIPTEN__
constexpr bool layerClearsBuffers = false;
#else
constexpr bool layerClearsBuffers = true;
#endif

void storePosition(SDLSND *snd, int32_t pos) { __atomic_store_n(&snd->pos, pos, __ATOMIC_RELAXED); }

// The silence of the bytes from `from` on, where the audio layer does not supply it.
void clearFrom(uint8_t *buffer, int from, int length) {
    if (!layerClearsBuffers && from < length) std::memset(buffer + from, 0, static_cast<size_t>(length - from));
}

}  // namespace

SDLSND *SDLSNDNew() {
    // Video, CD-ROM or joysticks may be missing where audio works; the audio
    // subsystem alone is enough to play.
    if (SDL_Init(allSubsystems) < 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) return nullptr;
    SDLSND *snd = static_cast<SDLSND *>(std::calloc(1, sizeof(SDLSND)));
    if (!snd) return nullptr;
    // The record is complete before the audio thread exists, so that thread starts
    // from a finished record.
    snd->freq = outputRate;
    snd->bits = outputBits;
    snd->sign = 's';
    snd->order = 'l';
    snd->queue = ARRNew();
    SDL_AudioSpec *wanted = static_cast<SDL_AudioSpec *>(std::calloc(1, sizeof(SDL_AudioSpec)));
    if (!snd->queue || !wanted) {
        std::free(wanted);
        ARRSFree(&snd->queue);
        std::free(snd);
        return nullptr;
    }
    wanted->freq = outputRate;
    wanted->format = AUDIO_S16LSB;
    wanted->channels = 1;
    wanted->samples = framesPerBuffer;
    wanted->callback = SDLSNDCallback;
    wanted->userdata = snd;
    const int opened = SDL_OpenAudio(wanted, nullptr);  // SDL converts to what the device takes
    std::free(wanted);
    if (opened < 0) {
        ARRSFree(&snd->queue);
        std::free(snd);
        return nullptr;
    }
    SDL_PauseAudio(0);
    return snd;
}

void SDLSNDFree(SDLSND **snd) {
    if (!snd || !*snd) return;
    // Closing joins the audio thread, so no callback outlives this.
    SDLSNDHoldDevice(*snd);
    SDL_CloseAudio();
    ARRSFree(&(*snd)->queue);
    std::free(*snd);
    *snd = nullptr;
}

void SDLSNDPlaySMP(SDLSND *snd, SMP *smp) {
    if (!snd || !smp) return;
    SDL_LockAudio();
    if (!snd->queue) snd->queue = ARRNew();
    ARRPush(snd->queue, smp);
    SDL_UnlockAudio();
}

void SDLSNDCallback(void *userdata, uint8_t *buffer, int length) {
    SDLSND *snd = static_cast<SDLSND *>(userdata);
    if (!snd || !buffer || length <= 0) return;
    ARR *queue = snd->queue;
    if (!queue || queue->size <= 0) return clearFrom(buffer, 0, length);  // SDL's silence stays in the buffer
    SMP *head = static_cast<SMP *>(ARRGet(queue, 0));
    if (snd->mute || !head) {
        std::memset(buffer, 0, static_cast<size_t>(length));
        return;
    }
    int32_t pos = snd->pos;
    const int values = length / 2;
    for (int i = 0; i < values; i++) {
        const uint32_t value = static_cast<uint32_t>(SMPGet(head, pos));  // 0 outside the sample
        buffer[2 * i] = static_cast<uint8_t>(value & 0xFF);
        buffer[2 * i + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
        pos++;
        if (pos >= head->size) {
            ARRDel(queue, 0);
            pos = 0;
            head = static_cast<SMP *>(ARRGet(queue, 0));
        }
        storePosition(snd, pos);
        if (!head) return clearFrom(buffer, 2 * (i + 1), length);  // the rest keeps SDL's silence
    }
    clearFrom(buffer, 2 * values, length);
}

void SDLSNDHoldDevice(SDLSND *snd) {
    if (!snd) return;
    // Pausing stops new callbacks; taking and releasing the lock waits out one that is
    // running.
    SDL_PauseAudio(1);
    SDL_LockAudio();
    SDL_UnlockAudio();
}

void SDLSNDPull(SDLSND *snd, uint8_t *buffer, int length) {
    if (!buffer || length <= 0) return;
    std::memset(buffer, 0, static_cast<size_t>(length));
    if (!snd) return;
    SDL_LockAudio();
    SDLSNDCallback(snd, buffer, length);
    SDL_UnlockAudio();
}

void SDLSNDPlay(SDLSND *) {}

const char *SDLSNDToASCII(SDLSND *snd) { return snd ? "" : nullptr; }

SDLSND *SDLSNDFromASCII(const char *) { return nullptr; }

bool SDLSNDEqual(SDLSND *a, SDLSND *b) { return a && b; }

SDLSND *SDLSNDCopy(SDLSND *) { return nullptr; }

int32_t SDLSNDPlayPosition(SDLSND *snd) {
    if (!snd) return 0;
    return __atomic_load_n(&snd->pos, __ATOMIC_RELAXED);
}
