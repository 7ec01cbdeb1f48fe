// SDL for the platform tests: initialised once with no subsystem, as the program's
// entry does (setting a mode brings video up), and shut down after the last test;
// and the display's show operations by name, for tables of them.
#pragma once
#include <SDL.h>
#include <gtest/gtest.h>

#include "image/IMG.h"
#include "platform/SDLDPY.h"

class SdlEnvironment : public ::testing::Environment {
  public:
    void SetUp() override { ASSERT_EQ(SDL_Init(SDL_INIT_NOPARACHUTE), 0) << SDL_GetError(); }
    void TearDown() override { SDL_Quit(); }
};

inline ::testing::Environment *const sdlEnvironment = ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

struct NamedShow {
    const char *name;
    void (*show)(SDLDPY *, IMG *);
};
