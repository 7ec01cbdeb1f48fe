#include "platform/SDLDPY.h"
