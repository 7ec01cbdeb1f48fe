// The balls: fourteen hues round the colour wheel, silver and bronze, each shaded as a
// sphere lit from the upper left with a highlight and light bounced onto its rim.
#include "generator/balls.h"

#include <algorithm>

#include "generator/maths.h"

namespace zorpgen {

// Fourteen hues round the wheel, then silver and bronze. Ball o is the one the wave
// part enlarges up to 126 pixels, so it is one of the largest.
constexpr BallRecipe ballRecipes[ballCount] = {
    {32, 0xE82828}, {30, 0xF88214}, {28, 0xF4DC28}, {26, 0x96E628}, {24, 0x28C846}, {26, 0x1EC8A0},
    {28, 0x28D2F0}, {30, 0x468CFA}, {32, 0x3246E6}, {30, 0x6E3CDC}, {28, 0xAA46E6}, {26, 0xE632C8},
    {24, 0xFA78AA}, {26, 0xC8C8D2}, {32, 0xFF9A3C}, {28, 0xAA6432},
};

// A lit sphere: Lambert shading from the upper left, a Blinn highlight, a little
// light bounced up from below onto the rim. Pixels whose centre lies outside the disc
// are 0; inside, the darkest shade is kept above 0 so that nothing there is see-through.
Picture ballPicture(const BallRecipe &recipe) {
    const int d = recipe.diameter;
    const int64_t lightX = -29515, lightY = -39358, lightZ = 43291;  // (-0.45, -0.60, 0.66)
    const int64_t halfX = -16195, halfY = -21593, halfZ = 59716;     // with the view (0, 0, 1)
    Picture ball(d, d);
    for (int y = 0; y < d; y++) {
        for (int x = 0; x < d; x++) {
            const int64_t dx = 2 * x + 1 - d, dy = 2 * y + 1 - d;  // half pixels from the centre
            const int64_t rest = int64_t(d) * d - dx * dx - dy * dy;
            if (rest < 0) continue;
            const int64_t normalX = dx * unity / d, normalY = dy * unity / d;
            const int64_t normalZ = int64_t(squareRoot(uint64_t(rest) << 32)) / d;
            const int64_t diffuse =
                std::max<int64_t>(0, (normalX * lightX + normalY * lightY + normalZ * lightZ) >> 16);
            const int64_t facing = std::max<int64_t>(0, (normalX * halfX + normalY * halfY + normalZ * halfZ) >> 16);
            const int64_t highlight = powerQ16(facing, 40);
            const int64_t bounce = powerQ16(unity - normalZ, 2) * std::max<int64_t>(0, normalY) >> 16;
            const int64_t light = 8000 + (diffuse * 58000 >> 16) + (bounce * 22000 >> 16);
            auto channel = [&](int base) { return (base * light >> 16) + (255 * highlight >> 16); };
            const uint32_t colour = recipe.colour;
            ball.at(x, y) = visible(rgb(channel(redOf(colour)), channel(greenOf(colour)), channel(blueOf(colour))));
        }
    }
    return ball;
}

}  // namespace zorpgen
