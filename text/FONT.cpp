#include "text/FONT.h"
