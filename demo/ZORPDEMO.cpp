#include "demo/ZORPDEMO.h"
