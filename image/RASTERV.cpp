#include "image/RASTERV.h"
