#include "base/ARR.h"
