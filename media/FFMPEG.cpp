// FFMPEG: the helpers the writers share, over libavutil.
#include "media/FFMPEG.h"

extern "C" {
#include <libavutil/error.h>
}

std::string FFMPEGErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}
