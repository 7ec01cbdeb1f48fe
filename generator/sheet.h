// The contact sheet: every picture the demo loads, a still of the wave and the scope
// parts, and a plot of every sample, on one page.
#pragma once
#include "generator/dataset.h"
#include "generator/picture.h"

namespace zorpgen {

Picture contactSheet(const DataSet &data);  // 1016x1520, written as a PPM

}  // namespace zorpgen
