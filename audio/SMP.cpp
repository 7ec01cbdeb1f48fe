#include "audio/SMP.h"
