#include "platform/SDLKBD.h"
