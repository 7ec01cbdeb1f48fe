// The sixteen balls of the swarm and the wave, gfx/3Dball-a.ppm to -p.ppm: a size and a
// colour each, drawn as lit spheres.
#pragma once
#include <cstdint>

#include "demo/ZORPDEMO.h"
#include "generator/picture.h"

namespace zorpgen {

struct BallRecipe {
    int diameter;
    uint32_t colour;
};

extern const BallRecipe ballRecipes[ballCount];  // a to p
Picture ballPicture(const BallRecipe &recipe);   // diameter x diameter, 0 outside the disc

}  // namespace zorpgen
