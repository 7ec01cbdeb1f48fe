// FFMPEG: what the video and PNG writers share about FFmpeg's libraries.
#pragma once
#include <string>

// FFmpeg's text for one of its error codes (a negative AVERROR), e.g. "No space left
// on device"; a text that names the code when FFmpeg has none.
std::string FFMPEGErrorText(int code);
