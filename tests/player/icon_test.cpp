// zorpicon's pictures: the build draws the icon once and writes it at every size, each
// read back through FFmpeg's own PNG decoder.
#include <gtest/gtest.h>

#include <string>

#include "tests/media/video_reader.h"

namespace {

using mediatest::DecodedPicture;
using mediatest::DecodePicture;

#ifdef ZORP_ICON_DIR
// The build draws the icon once and writes it at every size: each is square RGBA with
// a clear ground, and a whole multiple of the 128-pixel drawing is its exact blocks.
TEST(Icon, OneDrawingAtEverySize) {
    const DecodedPicture drawing = DecodePicture(std::string(ZORP_ICON_DIR) + "/zorpdemo-128.png");
    ASSERT_EQ(drawing.error, "");
    for (int size : {32, 48, 128, 192, 256, 512}) {
        SCOPED_TRACE(size);
        const DecodedPicture icon =
            DecodePicture(std::string(ZORP_ICON_DIR) + "/zorpdemo-" + std::to_string(size) + ".png");
        ASSERT_EQ(icon.error, "");
        EXPECT_EQ(icon.pixelFormat, "rgba");
        ASSERT_EQ(icon.picture.width, size);
        ASSERT_EQ(icon.picture.height, size);
        EXPECT_EQ(icon.alpha.front(), 0);  // the corners are clear
        EXPECT_EQ(icon.alpha.back(), 0);
        size_t opaque = 0;
        for (uint8_t value : icon.alpha) opaque += value == 255;
        EXPECT_GT(opaque, icon.alpha.size() / 8);  // and the letter is there
        if (size % 128 == 0)
            for (int y = 0; y < size; y++)
                for (int x = 0; x < size; x++) {
                    const int scale = size / 128;
                    if (drawing.alpha[size_t(y / scale) * 128 + x / scale] == 255) {
                        ASSERT_EQ(icon.picture.at(x, y), drawing.picture.at(x / scale, y / scale));
                    }
                }
    }
}
#endif

}  // namespace
