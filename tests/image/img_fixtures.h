// Fixtures shared by the image tests: the fatal hook seen from outside (exit(-1) is
// status 255 with nothing printed), and a hook that throws, for a test that must see
// a refusal without ending.
#pragma once
#include <gtest/gtest.h>

#include <stdexcept>

#include "image/IMG.h"

#define EXPECT_IMG_ERROR(statement) EXPECT_EXIT(statement, ::testing::ExitedWithCode(255), "^$")

namespace imgtest {

struct ImgError : std::runtime_error {
    ImgError() : std::runtime_error("IMGError") {}
};
[[noreturn]] inline void throwingHandler() { throw ImgError(); }

// Installs the throwing handler for one scope.
struct ThrowingHook {
    ThrowingHook() { IMGSetErrorHandler(throwingHandler); }
    ~ThrowingHook() { IMGSetErrorHandler(nullptr); }
};

}  // namespace imgtest
