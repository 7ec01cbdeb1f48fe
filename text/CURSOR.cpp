#include "text/CURSOR.h"
