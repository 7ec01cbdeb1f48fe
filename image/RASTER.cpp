#include "image/RASTER.h"
