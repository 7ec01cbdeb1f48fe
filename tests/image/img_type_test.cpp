// IMG: the record, its life cycle, pixel access, copies, equality and the
// error hook (every misuse ends the process with status -1 and prints nothing).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstdint>
#include <stdexcept>

#include "base/shared.h"
#include "image/IMG.h"
#include "tests/image/img_fixtures.h"

using namespace imgtest;

namespace {

IMG *sized(int w, int h) {
    IMG *img = IMGNew();
    IMGResize(img, w, h);
    return img;
}

TEST(ImgType, NewImageIsSixteenBySixteenAllZero) {
    IMG *img = IMGNew();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 16);
    EXPECT_EQ(img->height, 16);
    ASSERT_NE(img->pixels, nullptr);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) EXPECT_EQ(IMGGetPixel(img, x, y), 0u);
    IMGFree(&img);
}

TEST(ImgType, RecordFieldsAreInTheSpecifiedOrder) {
    EXPECT_EQ(offsetof(IMG, width), 0u);
    EXPECT_EQ(offsetof(IMG, height), 4u);
    EXPECT_LT(offsetof(IMG, height), offsetof(IMG, pixels));
}

TEST(ImgType, FreeClearsTheCallersPointer) {
    IMG *img = IMGNew();
    IMGFree(&img);
    EXPECT_EQ(img, nullptr);
}

TEST(ImgTypeDeath, SecondFreeOfTheSameVariableEnds) {
    IMG *img = IMGNew();
    IMGFree(&img);
    EXPECT_IMG_ERROR(IMGFree(&img));
}

TEST(ImgTypeDeath, FreeOfNullAddressEnds) { EXPECT_IMG_ERROR(IMGFree(nullptr)); }

TEST(ImgType, ResizeGivesABlackBufferOfTheNewSize) {
    IMG *img = IMGNew();
    IMGSetPixel(img, 3, 3, 0x123456);
    IMGResize(img, 5, 7);
    EXPECT_EQ(img->width, 5);
    EXPECT_EQ(img->height, 7);
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ(IMGGetPixel(img, x, y), 0u);
    IMGFree(&img);
}

TEST(ImgType, ResizeToTheSameSizeStillBlackens) {
    IMG *img = sized(4, 4);
    for (int i = 0; i < 16; i++) img->pixels[i] = 0xFFFFFF;
    IMGResize(img, 4, 4);
    for (int i = 0; i < 16; i++) EXPECT_EQ(img->pixels[i], 0u);
    IMGFree(&img);
}

TEST(ImgType, EmptyImageIsValid) {
    IMG *img = sized(0, 0);
    EXPECT_NE(img->pixels, nullptr);
    EXPECT_EQ(IMGGetPixel(img, 0, 0), 0u);
    EXPECT_EQ(IMGGetPixel(img, -1, 5), 0u);
    IMGClear(img);
    IMGSetPixel(img, 0, 0, 1);
    IMG *copy = IMGCopy(img);
    EXPECT_EQ(copy->width, 0);
    EXPECT_EQ(copy->height, 0);
    EXPECT_NE(copy->pixels, nullptr);
    EXPECT_TRUE(IMGEqual(img, copy));
    IMGFree(&copy);
    IMGFree(&img);
    // Zero in one direction only is also an empty image.
    IMG *row = sized(0, 5);
    IMG *column = sized(5, 0);
    EXPECT_FALSE(IMGEqual(row, column));
    IMGFree(&row);
    IMGFree(&column);
}

TEST(ImgType, ClearSetsEveryPixelToZero) {
    IMG *img = sized(3, 2);
    for (int i = 0; i < 6; i++) img->pixels[i] = 0xFF000000u | unsigned(i + 1);
    IMGClear(img);
    for (int i = 0; i < 6; i++) EXPECT_EQ(img->pixels[i], 0u);
    IMGFree(&img);
}

TEST(ImgType, SetPixelStoresTheWholeWordAtTheIndexRule) {
    IMG *img = sized(3, 2);
    IMGSetPixel(img, 2, 1, 0xFF123456u);
    EXPECT_EQ(img->pixels[2 + 1 * 3], 0xFF123456u);
    EXPECT_EQ(IMGGetPixel(img, 2, 1), 0xFF123456u);
    IMGSetPixel(img, 0, 1, 7);
    EXPECT_EQ(img->pixels[3], 7u);
    IMGFree(&img);
}

TEST(ImgType, SetPixelOutsideChangesNothing) {
    IMG *img = sized(3, 2);
    const int outside[][2] = {{3, 0}, {0, -1}, {-1, 0}, {0, 2}, {INT_MAX, 0}, {0, INT_MIN}};
    for (const auto &p : outside) IMGSetPixel(img, p[0], p[1], 0xFFFFFF);
    for (int i = 0; i < 6; i++) EXPECT_EQ(img->pixels[i], 0u);
    IMGFree(&img);
}

TEST(ImgType, GetPixelOutsideIsZero) {
    IMG *img = sized(3, 2);
    for (int i = 0; i < 6; i++) img->pixels[i] = 0xABCDEF;
    EXPECT_EQ(IMGGetPixel(img, -1, 0), 0u);
    EXPECT_EQ(IMGGetPixel(img, 0, 2), 0u);
    EXPECT_EQ(IMGGetPixel(img, 3, 0), 0u);
    EXPECT_EQ(IMGGetPixel(img, 0, -1), 0u);
    EXPECT_EQ(IMGGetPixel(img, 2, 1), 0xABCDEFu);
    IMGFree(&img);
}

TEST(ImgType, CopyHoldsTheSameWordsInItsOwnBuffer) {
    IMG *img = sized(3, 2);
    for (int i = 0; i < 6; i++) img->pixels[i] = 0xFF000000u + unsigned(i);
    IMG *copy = IMGCopy(img);
    EXPECT_NE(copy->pixels, img->pixels);
    EXPECT_TRUE(IMGEqual(img, copy));
    IMGSetPixel(copy, 1, 1, 0x42);
    EXPECT_FALSE(IMGEqual(img, copy));
    EXPECT_EQ(IMGGetPixel(img, 1, 1), 0xFF000004u);
    IMGFree(&copy);
    IMGFree(&img);
}

TEST(ImgType, EqualComparesSizeAndEveryWord) {
    IMG *a = sized(2, 3), *b = sized(3, 2);
    EXPECT_FALSE(IMGEqual(a, b));  // same count, different shape
    IMG *c = sized(2, 3);
    EXPECT_TRUE(IMGEqual(a, c));
    IMGSetPixel(c, 1, 2, 0xFF000000u);  // only the top byte differs: still different
    EXPECT_FALSE(IMGEqual(a, c));
    IMGSetPixel(a, 1, 2, 0xFF000000u);
    EXPECT_TRUE(IMGEqual(a, c));
    IMGSetPixel(c, 0, 0, 1);  // a first-word difference
    EXPECT_FALSE(IMGEqual(a, c));
    EXPECT_TRUE(IMGEqual(a, a));
    IMGFree(&a);
    IMGFree(&b);
    IMGFree(&c);
}

TEST(ImgType, CopyPixelsCopiesEveryWord) {
    IMG *src = sized(4, 2), *dst = sized(4, 2);
    for (int i = 0; i < 8; i++) src->pixels[i] = 0xFF000000u | unsigned(i * 3);
    for (int i = 0; i < 8; i++) dst->pixels[i] = 0x55;
    IMGCopyPixels(src, dst);
    EXPECT_TRUE(IMGEqual(src, dst));
    IMGCopyPixels(src, src);  // onto itself: unchanged
    EXPECT_TRUE(IMGEqual(src, dst));
    IMGFree(&src);
    IMGFree(&dst);
}

TEST(ImgTypeDeath, CopyPixelsBetweenDifferentShapesEnds) {
    IMG *a = sized(4, 4), *b = sized(2, 8);
    EXPECT_IMG_ERROR(IMGCopyPixels(a, b));
    IMG *c = sized(4, 5);
    EXPECT_IMG_ERROR(IMGCopyPixels(a, c));
    IMGFree(&a);
    IMGFree(&b);
    IMGFree(&c);
}

TEST(ImgTypeDeath, NullImagesEnd) {
    IMG *img = IMGNew();
    EXPECT_IMG_ERROR(IMGResize(nullptr, 1, 1));
    EXPECT_IMG_ERROR(IMGClear(nullptr));
    EXPECT_IMG_ERROR(IMGSetPixel(nullptr, 0, 0, 1));
    EXPECT_IMG_ERROR(IMGGetPixel(nullptr, 0, 0));
    EXPECT_IMG_ERROR(IMGCopy(nullptr));
    EXPECT_IMG_ERROR(IMGCopyPixels(nullptr, img));
    EXPECT_IMG_ERROR(IMGCopyPixels(img, nullptr));
    EXPECT_IMG_ERROR(IMGEqual(nullptr, img));
    EXPECT_IMG_ERROR(IMGEqual(img, nullptr));
    IMGFree(&img);
}

TEST(ImgTypeDeath, ImageWithoutBufferEnds) {
    IMG broken{4, 4, nullptr};
    EXPECT_IMG_ERROR(IMGResize(&broken, 2, 2));
    EXPECT_IMG_ERROR(IMGClear(&broken));
    EXPECT_IMG_ERROR(IMGSetPixel(&broken, 0, 0, 1));
    EXPECT_IMG_ERROR(IMGGetPixel(&broken, 0, 0));
    EXPECT_IMG_ERROR(IMGCopy(&broken));
}

// Sound behaviour chosen: negative sizes and products beyond 32 bits are refused
// before anything is allocated or released.
TEST(ImgTypeDeath, ResizeRefusesNegativeAndOverflowingSizes) {
    IMG *img = IMGNew();
    EXPECT_IMG_ERROR(IMGResize(img, -1, 4));
    EXPECT_IMG_ERROR(IMGResize(img, 4, -1));
    EXPECT_IMG_ERROR(IMGResize(img, -2, -2));  // positive product, still refused
    EXPECT_IMG_ERROR(IMGResize(img, 65536, 65536));  // 2^32 wraps to 0 in 32 bits
    EXPECT_IMG_ERROR(IMGResize(img, 65537, 65537));  // wraps to a small positive number
    EXPECT_IMG_ERROR(IMGResize(img, INT_MAX, 2));
    EXPECT_IMG_ERROR(IMGResize(img, INT_MAX, INT_MAX));
    IMGFree(&img);
}

// Allocation failure, provoked in the child by a 1 GiB address-space limit. Not under
// AddressSanitizer, which reserves far more address space for its shadow.
#if !ZORP_ADDRESS_SANITIZER
void limitAddressSpace() {
    rlimit limit{1L << 30, 1L << 30};
    setrlimit(RLIMIT_AS, &limit);
}

TEST(ImgTypeDeath, AllocationFailureEnds) {
    IMG *img = IMGNew();
    EXPECT_IMG_ERROR({
        limitAddressSpace();
        IMGResize(img, 40000, 40000);  // 6.4 GB
    });
    IMGResize(img, 20000, 20000);  // 1.6 GB of words, 19.2 GB of text
    EXPECT_IMG_ERROR({
        limitAddressSpace();
        IMGToASCII(img);
    });
    EXPECT_IMG_ERROR({
        limitAddressSpace();
        IMGCopy(img);
    });
    IMGFree(&img);
}
#endif

TEST(ImgType, ErrorHookRunsTheInstalledHandlerAndLeavesTheImageIntact) {
    IMG *img = sized(2, 2);
    img->pixels[3] = 9;
    {
        ThrowingHook hook;
        EXPECT_THROW(IMGResize(img, -1, 1), ImgError);
        EXPECT_THROW(IMGResize(img, 65536, 65536), ImgError);
        EXPECT_THROW(IMGError(), ImgError);
    }
    EXPECT_EQ(img->width, 2);
    EXPECT_EQ(img->height, 2);
    EXPECT_EQ(img->pixels[3], 9u);
    IMGFree(&img);
}

TEST(ImgTypeDeath, ErrorWithoutHandlerExitsMinusOneSilently) {
    EXPECT_IMG_ERROR(IMGError());
}

void returningHandler() {}

TEST(ImgTypeDeath, AHandlerThatReturnsStillEndsTheProcess) {
    EXPECT_IMG_ERROR({
        IMGSetErrorHandler(returningHandler);
        IMGError();
    });
}

TEST(ImgTypeDeath, ClearingTheHandlerRestoresTheDefault) {
    EXPECT_IMG_ERROR({
        IMGSetErrorHandler(throwingHandler);
        IMGSetErrorHandler(nullptr);
        IMGError();
    });
}

}  // namespace
