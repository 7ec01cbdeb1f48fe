// The demo's two logos, the name ZORP drawn from one set of letter shapes: the one-bit
// logo of the scope part (gfx/ZORP.pbm) and the cylinder logo of the wave part
// (gfx/ZORPCYLI.ppm).
#pragma once
#include "generator/picture.h"

namespace zorpgen {

Picture logoPicture();          // 208x56, one bit: white letters over a dithered shadow
Picture cylinderLogoPicture();  // 320x56: the name on a shaded metal tube, 0 around it

}  // namespace zorpgen
