// PNG: still pictures through FFmpeg's PNG encoder. Takes 0x00RRGGBB words, scales
// them to the size asked for (whole factors as exact blocks, other sizes by averaging
// areas) and writes the file whole or not at all: it grows under a temporary name
// beside the target and takes the target's name only when complete.
#pragma once
#include <cstddef>
#include <cstdint>

enum class PNGBackground {
    opaque,  // every word is a colour (RGB)
    clear,   // a word of 0 is transparent (RGBA), as in a sprite
};

enum class PNGTarget {
    replace,  // an existing file of that name is replaced
    keep,     // an existing file is never replaced: then PNGResult::exists
};

enum class PNGResult {
    written,
    exists,  // PNGTarget::keep and the target is there: nothing written, error empty
    failed,  // one line's reason in error; nothing left behind
};

// Writes the width x height words (0x00RRGGBB) as a picture of outWidth x outHeight
// pixels to path; sides up to 16384. error (errorSize bytes, may be null) is emptied
// first and holds the reason of a failure.
PNGResult PNGWrite(const char *path, const uint32_t *pixels, int width, int height, int outWidth, int outHeight,
                   PNGBackground background, PNGTarget target, char *error, size_t errorSize);
