// The video-mode flag word of one deliverable; the build compiles this file once per
// executable with ZORP_MODE_FLAGS set to that deliverable's word.
#include "platform/SDLDPY.h"

extern const uint32_t SDLDPYModeFlags = ZORP_MODE_FLAGS;
