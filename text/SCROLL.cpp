#include "text/SCROLL.h"
