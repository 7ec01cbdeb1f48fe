#include "audio/SAM.h"
