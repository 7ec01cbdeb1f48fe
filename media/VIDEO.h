// VIDEO: a video file written through FFmpeg's libraries. Takes the show's frames as
// 0x00RRGGBB words, scaled by a whole factor (every pixel a block, nearest neighbour),
// and its mono 16-bit sound, and writes them into the container that the file name's
// ending picks. The file grows under a temporary name beside the target; only
// VIDEOFinish puts it under the target's name, so a failed or abandoned recording
// leaves nothing there.
#pragma once
#include <cstddef>
#include <cstdint>

struct VIDEO;  // the open file, its encoders and buffers; made by VIDEONew

enum class VIDEOKind {
    none,  // an ending that is not written
    mp4,   // H.264 (yuv420p, CRF 18) and AAC: plays and uploads everywhere
    mkv,   // FFV1 RGB and FLAC: every pixel and every sound value reads back exactly
    webm,  // VP9 and Opus (the sound resampled to 48000 Hz)
};

VIDEOKind VIDEOKindOf(const char *path);      // by the name's ending, without regard to case
const char *VIDEOKindName(VIDEOKind kind);    // "H.264 and AAC" ...; "" for none
const char *VIDEOKindEnding(VIDEOKind kind);  // ".mp4" ...; "" for none

// Opens the temporary file and the encoders for frames of width x height pixels shown
// scale times larger, fps frames a second, and sound of soundRate mono values a
// second. Null on failure, with one line's reason in error (nothing is left on disk).
VIDEO *VIDEONew(const char *path, int width, int height, int scale, int fps, int soundRate, char *error,
                size_t errorSize);
bool VIDEOAddFrame(VIDEO *video, const uint32_t *pixels);            // width x height words
bool VIDEOAddSound(VIDEO *video, const int16_t *values, int count);  // in order, any count
// Drains the encoders, completes the file and renames it to the target. False on
// failure, and then the temporary file is gone too.
bool VIDEOFinish(VIDEO *video);
void VIDEOFree(VIDEO **video);               // releases; removes a file not finished
const char *VIDEOError(const VIDEO *video);  // why the last call failed; "" when none did
int64_t VIDEOFrames(const VIDEO *video);     // frames added so far
