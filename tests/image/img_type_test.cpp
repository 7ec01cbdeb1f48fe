// IMG: the record, its life cycle, pixel access, copies, equality and the
// error hook (every misuse ends the process with status -1 and prints nothing).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include "base/shared.h"
#include "image/IMG.h"
#include "tests/image/img_fixtures.h"
#include "tests/support/owned.h"

using namespace imgtest;
using zorptest::ImagePtr;

namespace {

ImagePtr sized(int w, int h) {
    ImagePtr img(IMGNew());
    IMGResize(img.get(), w, h);
    return img;
}

TEST(ImgType, NewImageIsSixteenBySixteenAllZero) {
    ImagePtr img(IMGNew());
    ASSERT_NE(img.get(), nullptr);
    EXPECT_EQ(img->width, 16);
    EXPECT_EQ(img->height, 16);
    ASSERT_NE(img->pixels, nullptr);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) EXPECT_EQ(IMGGetPixel(img.get(), x, y), 0u);
}

TEST(ImgType, RecordFieldsAreInTheSpecifiedOrder) {
    EXPECT_EQ(offsetof(IMG, width), 0u);
    EXPECT_EQ(offsetof(IMG, height), 4u);
    EXPECT_LT(offsetof(IMG, height), offsetof(IMG, pixels));
}

// IMGFree takes the address of the caller's variable, so it can set that variable to null once the
// image is released.
TEST(ImgType, FreeClearsTheCallersPointer) {
    IMG *img = IMGNew();
    IMGFree(&img);
    EXPECT_EQ(img, nullptr);
}

// The first free has already nulled img, so the second call gets the address of a null pointer,
// which counts as misuse.
TEST(ImgTypeDeath, SecondFreeOfTheSameVariableEnds) {
    IMG *img = IMGNew();
    IMGFree(&img);
    EXPECT_IMG_ERROR(IMGFree(&img));
}

TEST(ImgTypeDeath, FreeOfNullAddressEnds) { EXPECT_IMG_ERROR(IMGFree(nullptr)); }

// The pixel written at (3,3) must not survive, so a resize gives a zeroed buffer and keeps none of
// the old content.
TEST(ImgType, ResizeGivesABlackBufferOfTheNewSize) {
    ImagePtr img(IMGNew());
    IMGSetPixel(img.get(), 3, 3, 0x123456);
    IMGResize(img.get(), 5, 7);
    EXPECT_EQ(img->width, 5);
    EXPECT_EQ(img->height, 7);
    for (int y = 0; y < 7; y++)
        for (int x = 0; x < 5; x++) EXPECT_EQ(IMGGetPixel(img.get(), x, y), 0u);
}

// Every word is set to 0xFFFFFF directly through the buffer first, so the resize must zero the
// buffer even when the size does not change.
TEST(ImgType, ResizeToTheSameSizeStillBlackens) {
    ImagePtr img = sized(4, 4);
    for (int i = 0; i < 16; i++) img->pixels[i] = 0xFFFFFF;
    IMGResize(img.get(), 4, 4);
    for (int i = 0; i < 16; i++) EXPECT_EQ(img->pixels[i], 0u);
}

// A 0 x 0 image still has a non-null buffer, since a missing buffer is misuse. Reads at any
// coordinates give 0, writes are ignored, and a copy keeps both zero sizes.
TEST(ImgType, EmptyImageIsValid) {
    ImagePtr img = sized(0, 0);
    EXPECT_NE(img->pixels, nullptr);
    EXPECT_EQ(IMGGetPixel(img.get(), 0, 0), 0u);
    EXPECT_EQ(IMGGetPixel(img.get(), -1, 5), 0u);
    IMGClear(img.get());
    IMGSetPixel(img.get(), 0, 0, 1);
    ImagePtr copy(IMGCopy(img.get()));
    EXPECT_EQ(copy->width, 0);
    EXPECT_EQ(copy->height, 0);
    EXPECT_NE(copy->pixels, nullptr);
    EXPECT_TRUE(IMGEqual(img.get(), copy.get()));
    // Zero in one direction only is also an empty image.
    ImagePtr row = sized(0, 5);
    ImagePtr column = sized(5, 0);
    // Both images hold no pixels, yet they compare unequal because IMGEqual checks width and
    // height, not only the pixel count.
    EXPECT_FALSE(IMGEqual(row.get(), column.get()));
}

TEST(ImgType, ClearSetsEveryPixelToZero) {
    ImagePtr img = sized(3, 2);
    // The top byte is set so that the clear must zero whole 32-bit words, not only the 24 colour
    // bits.
    for (int i = 0; i < 6; i++) img->pixels[i] = 0xFF000000u | unsigned(i + 1);
    IMGClear(img.get());
    for (int i = 0; i < 6; i++) EXPECT_EQ(img->pixels[i], 0u);
}

// The buffer is row-major: (x, y) is stored at x + y * width, so in a 3-wide image (2,1) is index
// 5 and (0,1) is index 3.
TEST(ImgType, SetPixelStoresTheWholeWordAtTheIndexRule) {
    ImagePtr img = sized(3, 2);
    IMGSetPixel(img.get(), 2, 1, 0xFF123456u);
    EXPECT_EQ(img->pixels[2 + 1 * 3], 0xFF123456u);
    EXPECT_EQ(IMGGetPixel(img.get(), 2, 1), 0xFF123456u);
    IMGSetPixel(img.get(), 0, 1, 7);
    EXPECT_EQ(img->pixels[3], 7u);
}

TEST(ImgType, SetPixelOutsideChangesNothing) {
    ImagePtr img = sized(3, 2);
    // Each point lies outside the 3 x 2 image. With the extremes, x + y * width overflows an int,
    // so the bound check has to look at x and y themselves.
    const int outside[][2] = {{3, 0}, {0, -1}, {-1, 0}, {0, 2}, {INT_MAX, 0}, {0, INT_MIN}};
    for (const auto &p : outside) IMGSetPixel(img.get(), p[0], p[1], 0xFFFFFF);
    for (int i = 0; i < 6; i++) EXPECT_EQ(img->pixels[i], 0u);
}

TEST(ImgType, GetPixelOutsideIsZero) {
    ImagePtr img = sized(3, 2);
    // Every word is filled with a non-zero value, so the zeros read below cannot be buffer
    // content; (2,1), the last pixel inside, still reads back.
    for (int i = 0; i < 6; i++) img->pixels[i] = 0xABCDEF;
    EXPECT_EQ(IMGGetPixel(img.get(), -1, 0), 0u);
    EXPECT_EQ(IMGGetPixel(img.get(), 0, 2), 0u);
    EXPECT_EQ(IMGGetPixel(img.get(), 3, 0), 0u);
    EXPECT_EQ(IMGGetPixel(img.get(), 0, -1), 0u);
    EXPECT_EQ(IMGGetPixel(img.get(), 2, 1), 0xABCDEFu);
}

TEST(ImgType, CopyHoldsTheSameWordsInItsOwnBuffer) {
    ImagePtr img = sized(3, 2);
    for (int i = 0; i < 6; i++) img->pixels[i] = 0xFF000000u + unsigned(i);
    ImagePtr copy(IMGCopy(img.get()));
    // The copy has its own buffer: after the write to the copy at (1,1), the original's word at
    // index 4 still holds 0xFF000004.
    EXPECT_NE(copy->pixels, img->pixels);
    EXPECT_TRUE(IMGEqual(img.get(), copy.get()));
    IMGSetPixel(copy.get(), 1, 1, 0x42);
    EXPECT_FALSE(IMGEqual(img.get(), copy.get()));
    EXPECT_EQ(IMGGetPixel(img.get(), 1, 1), 0xFF000004u);
}

TEST(ImgType, EqualComparesSizeAndEveryWord) {
    ImagePtr a = sized(2, 3);
    ImagePtr b = sized(3, 2);
    EXPECT_FALSE(IMGEqual(a.get(), b.get()));  // same count, different shape
    ImagePtr c = sized(2, 3);
    EXPECT_TRUE(IMGEqual(a.get(), c.get()));
    IMGSetPixel(c.get(), 1, 2, 0xFF000000u);  // only the top byte differs: still different
    EXPECT_FALSE(IMGEqual(a.get(), c.get()));
    IMGSetPixel(a.get(), 1, 2, 0xFF000000u);
    EXPECT_TRUE(IMGEqual(a.get(), c.get()));
    IMGSetPixel(c.get(), 0, 0, 1);  // a first-word difference
    EXPECT_FALSE(IMGEqual(a.get(), c.get()));
    EXPECT_TRUE(IMGEqual(a.get(), a.get()));
}

// Every destination word starts at 0x55, so equality afterwards shows that all 8 words were
// overwritten.
TEST(ImgType, CopyPixelsCopiesEveryWord) {
    ImagePtr src = sized(4, 2);
    ImagePtr dst = sized(4, 2);
    for (int i = 0; i < 8; i++) src->pixels[i] = 0xFF000000u | unsigned(i * 3);
    for (int i = 0; i < 8; i++) dst->pixels[i] = 0x55;
    IMGCopyPixels(src.get(), dst.get());
    EXPECT_TRUE(IMGEqual(src.get(), dst.get()));
    // Source and target may be the same image; the words must come out unchanged.
    IMGCopyPixels(src.get(), src.get());  // onto itself: unchanged
    EXPECT_TRUE(IMGEqual(src.get(), dst.get()));
}

// Only identical width and height are accepted. The 4x4 and 2x8 images hold the same 16 words and
// are still refused, and 4x5 differs in height alone.
TEST(ImgTypeDeath, CopyPixelsBetweenDifferentShapesEnds) {
    ImagePtr a = sized(4, 4);
    ImagePtr b = sized(2, 8);
    EXPECT_IMG_ERROR(IMGCopyPixels(a.get(), b.get()));
    ImagePtr c = sized(4, 5);
    EXPECT_IMG_ERROR(IMGCopyPixels(a.get(), c.get()));
}

// Every operation on the record given a null image, or an image without a buffer, in
// any of its image places ends through the hook.
TEST(ImgTypeDeath, NullImagesAndImagesWithoutABufferEnd) {
    // Each case receives a valid image and a record with sizes but no buffer, so one table covers
    // null arguments in every position and missing buffers.
    struct Case {
        const char *name;
        std::function<void(IMG *img, IMG *broken)> call;
    };
    const Case cases[] = {
        {"Resize", [](IMG *, IMG *) { IMGResize(nullptr, 1, 1); }},
        {"Clear", [](IMG *, IMG *) { IMGClear(nullptr); }},
        {"SetPixel", [](IMG *, IMG *) { IMGSetPixel(nullptr, 0, 0, 1); }},
        {"GetPixel", [](IMG *, IMG *) { IMGGetPixel(nullptr, 0, 0); }},
        {"Copy", [](IMG *, IMG *) { IMGCopy(nullptr); }},
        {"CopyPixels null source", [](IMG *img, IMG *) { IMGCopyPixels(nullptr, img); }},
        {"CopyPixels null target", [](IMG *img, IMG *) { IMGCopyPixels(img, nullptr); }},
        {"Equal null first", [](IMG *img, IMG *) { IMGEqual(nullptr, img); }},
        {"Equal null second", [](IMG *img, IMG *) { IMGEqual(img, nullptr); }},
        {"Resize without buffer", [](IMG *, IMG *broken) { IMGResize(broken, 2, 2); }},
        {"Clear without buffer", [](IMG *, IMG *broken) { IMGClear(broken); }},
        {"SetPixel without buffer", [](IMG *, IMG *broken) { IMGSetPixel(broken, 0, 0, 1); }},
        {"GetPixel without buffer", [](IMG *, IMG *broken) { IMGGetPixel(broken, 0, 0); }},
        {"Copy without buffer", [](IMG *, IMG *broken) { IMGCopy(broken); }},
    };
    ImagePtr img(IMGNew());
    // A 4 x 4 record whose pixels pointer is null, brace-initialised in the order width, height,
    // pixels.
    IMG broken{4, 4, nullptr};
    // The name streamed after the check reports which case failed.
    for (const Case &c : cases) EXPECT_IMG_ERROR(c.call(img.get(), &broken)) << c.name;
}

// Negative sizes and products beyond 32 bits are refused before anything is
// allocated or released.
TEST(ImgTypeDeath, ResizeRefusesNegativeAndOverflowingSizes) {
    ImagePtr img(IMGNew());
    EXPECT_IMG_ERROR(IMGResize(img.get(), -1, 4));
    EXPECT_IMG_ERROR(IMGResize(img.get(), 4, -1));
    // -2 times -2 is 4, so each side's sign must be checked, not only the product.
    EXPECT_IMG_ERROR(IMGResize(img.get(), -2, -2));        // positive product, still refused
    EXPECT_IMG_ERROR(IMGResize(img.get(), 65536, 65536));  // 2^32 wraps to 0 in 32 bits
    EXPECT_IMG_ERROR(IMGResize(img.get(), 65537, 65537));  // wraps to a small positive number
    // INT_MAX times 2 is 4294967294, which does not fit in an int.
    EXPECT_IMG_ERROR(IMGResize(img.get(), INT_MAX, 2));
    EXPECT_IMG_ERROR(IMGResize(img.get(), INT_MAX, INT_MAX));
}

// Allocation failure, provoked in the child by a 1 GiB address-space limit. Not under
// AddressSanitizer, which reserves far more address space for its shadow.
#if !ZORP_ADDRESS_SANITIZER
void limitAddressSpace() {
    // The soft and hard limits on the process's address space are both 1 << 30 bytes. It is called
    // inside the death-test statement, so only the child process that runs it is capped.
    rlimit limit{1L << 30, 1L << 30};
    setrlimit(RLIMIT_AS, &limit);
}

TEST(ImgTypeDeath, AllocationFailureEnds) {
    ImagePtr img(IMGNew());
    // 40000 x 40000 is 1.6e9 pixels, about 6.4 GB at 4 bytes each, far past the 1 GiB cap.
    EXPECT_IMG_ERROR({
        limitAddressSpace();
        IMGResize(img.get(), 40000, 40000);  // 6.4 GB
    });
    // This resize sits outside any death-test statement, so it runs uncapped; the next two checks
    // start from this large image, which they could not allocate under the cap.
    IMGResize(img.get(), 20000, 20000);  // 1.6 GB of words, 19.2 GB of text
    EXPECT_IMG_ERROR({
        limitAddressSpace();
        IMGToASCII(img.get());
    });
    // A copy needs a second buffer of about 1.6 GB, which the capped child cannot get.
    EXPECT_IMG_ERROR({
        limitAddressSpace();
        IMGCopy(img.get());
    });
}
#endif

TEST(ImgType, ErrorHookRunsTheInstalledHandlerAndLeavesTheImageIntact) {
    ImagePtr img = sized(2, 2);
    img->pixels[3] = 9;
    {
        // While the hook is in scope, misuse throws ImgError instead of ending the process. The
        // checks after the block then show that the refused resizes left the width, the height and
        // word 3 untouched.
        ThrowingHook hook;
        EXPECT_THROW(IMGResize(img.get(), -1, 1), ImgError);
        EXPECT_THROW(IMGResize(img.get(), 65536, 65536), ImgError);
        // IMGError itself calls the installed handler.
        EXPECT_THROW(IMGError(), ImgError);
    }
    EXPECT_EQ(img->width, 2);
    EXPECT_EQ(img->height, 2);
    EXPECT_EQ(img->pixels[3], 9u);
}

TEST(ImgTypeDeath, ErrorWithoutHandlerExitsMinusOneSilently) { EXPECT_IMG_ERROR(IMGError()); }

// This handler returns normally, so IMGError must still end the process after calling it.
void returningHandler() {}

TEST(ImgTypeDeath, AHandlerThatReturnsStillEndsTheProcess) {
    EXPECT_IMG_ERROR({
        IMGSetErrorHandler(returningHandler);
        IMGError();
    });
}

// Passing null restores the default, so throwingHandler no longer runs and IMGError ends the
// process instead of throwing.
TEST(ImgTypeDeath, ClearingTheHandlerRestoresTheDefault) {
    EXPECT_IMG_ERROR({
        IMGSetErrorHandler(throwingHandler);
        IMGSetErrorHandler(nullptr);
        IMGError();
    });
}

}  // namespace
