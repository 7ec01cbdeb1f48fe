#include "audio/SDLSND.h"
