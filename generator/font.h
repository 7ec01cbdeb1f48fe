// The demo's bitmap font: 128 glyphs of 8x8 pixels, kept as art in font.cpp, and the
// glyph sheet that the demo loads as gfx/font8.pbm.
#pragma once
#include <array>
#include <cstdint>

#include "demo/ZORPDEMO.h"
#include "generator/picture.h"

namespace zorpgen {

// The cells are the demo's glyphSize square: a row is one byte.
static_assert(glyphSize == 8, "a glyph row is one byte");
using Glyph = std::array<uint8_t, glyphSize>;  // rows from the top, the leftmost pixel in the top bit
using GlyphSet = std::array<Glyph, 128>;

extern const GlyphSet glyphSet;  // by character code; control codes and 127 are blank
Picture fontSheet();             // 128x64: the glyph of code c in cell (c mod 16, c div 16)

}  // namespace zorpgen
