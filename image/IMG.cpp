#include "image/IMG.h"
