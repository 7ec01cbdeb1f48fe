// The keyboard on SDL's dummy video driver, fed with events pushed onto SDL's queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/SDLDPY.h"
#include "platform/SDLKBD.h"
#include "tests/platform/sdl_environment.h"

namespace {

// Tests the keyboard record that SDLKBDNew hands out once a display exists, by pushing hand-built
// SDL events and calling SDLKBDGetKey. GetKey drains SDL's queue and leaves in key[0] the result
// of the last key event: the low byte of a pressed key's symbol, 0 after any release, or the old
// value when no key event came. keyEvent sets the key state to match its type and can add
// modifiers and a unicode character. SetUp drains whatever opening the mode queued and clears
// key[0], so each test starts from an empty queue.
SDL_Event keyEvent(Uint8 type, SDLKey sym, SDLMod mod = KMOD_NONE, Uint16 unicode = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    event.key.keysym.unicode = unicode;
    return event;
}
SDL_Event press(SDLKey sym, SDLMod mod = KMOD_NONE) { return keyEvent(SDL_KEYDOWN, sym, mod); }
SDL_Event release(SDLKey sym) { return keyEvent(SDL_KEYUP, sym); }
SDL_Event ofType(Uint8 type) {
    SDL_Event event{};
    event.type = type;
    return event;
}

// Peeks with no buffer and a count of zero, which gives the number of queued events without
// removing any.
int pendingEvents() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_ALLEVENTS); }

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        display = SDLDPYNew();
        ASSERT_NE(display, nullptr);
        kbd = SDLKBDNew();
        ASSERT_NE(kbd, nullptr);
        SDLKBDGetKey(kbd);  // whatever SDL queued while opening the mode
        // Cleared after the drain so that each test starts from a known byte.
        kbd->key[0] = 0;
    }
    void TearDown() override {
        SDLKBDFree(&kbd);
        SDLDPYFree(&display);
    }
    void push(const std::vector<SDL_Event> &events) {
        // Every push must succeed, otherwise a case would run against a shorter queue; in SDL 1.2,
        // SDL_PushEvent returns 0 on success.
        for (SDL_Event event : events) ASSERT_EQ(SDL_PushEvent(&event), 0) << SDL_GetError();
    }
    SDLDPY *display = nullptr;
    SDLKBD *kbd = nullptr;
};

TEST_F(Keyboard, APressLeavesTheLowByteOfTheKeySymbol) {
    const struct {
        SDLKey sym;
        int expected;
    } cases[] = {
        {SDLK_a, 'a'},     {SDLK_q, 'q'},         {SDLK_SPACE, 32},     {SDLK_ESCAPE, 27},  {SDLK_3, '3'},
        {SDLK_RETURN, 13}, {SDLK_BACKSPACE, 8},   {SDLK_TAB, 9},        {SDLK_F2, 27},      {SDLK_F7, 32},
        {SDLK_KP0, 0},     {SDLK_UP, 273 & 0xFF}, {SDLK_WORLD_95, 255}, {SDLK_DELETE, 127},
    };
    // Only the symbol's low byte is kept, so symbols past 255 wrap: F2 is 283 in SDL 1.2 and reads
    // as 27, the same as Escape; F7 is 288 and reads as a space; KP0 is 256 and reads as 0.
    for (const auto &c : cases) {
        SCOPED_TRACE("symbol " + std::to_string(c.sym));
        // Set to 'x' first, so a press that left key[0] unchanged would show up.
        kbd->key[0] = 'x';
        push({press(c.sym)});
        SDLKBDGetKey(kbd);
        EXPECT_EQ(static_cast<unsigned char>(kbd->key[0]), c.expected);
    }
}

TEST_F(Keyboard, OnlyTheLastKeyEventInTheQueueDecides) {
    const struct {
        const char *name;
        std::vector<SDL_Event> events;
        char before;
        char expected;
    } cases[] = {
        {"press", {press(SDLK_a)}, 0, 'a'},
        {"press and release between polls", {press(SDLK_a), release(SDLK_a)}, 0, 0},
        {"A then B held", {press(SDLK_a), press(SDLK_b)}, 0, 'b'},
        {"A then B, A released", {press(SDLK_a), press(SDLK_b), release(SDLK_a)}, 0, 0},
        {"A then B, B released", {press(SDLK_a), press(SDLK_b), release(SDLK_b)}, 0, 0},
        {"release of another key", {release(SDLK_z)}, 'a', 0},
        {"shift held", {press(SDLK_LSHIFT, KMOD_LSHIFT), press(SDLK_q, KMOD_LSHIFT)}, 0, 'q'},
        {"shift with the letter as text", {keyEvent(SDL_KEYDOWN, SDLK_q, KMOD_RSHIFT, 'Q')}, 0, 'q'},
        {"window close", {ofType(SDL_QUIT)}, 'a', 'a'},
        {"window close after a press", {press(SDLK_p), ofType(SDL_QUIT)}, 0, 'p'},
        {"other events", {ofType(SDL_MOUSEMOTION), ofType(SDL_ACTIVEEVENT), ofType(SDL_VIDEOEXPOSE)}, 'u', 'u'},
        {"nothing queued", {}, 'i', 'i'},
    };
    // Any release ends with 0, even the release of a key that was never pressed. Modifiers and the
    // unicode field are ignored, so Shift with q gives 'q'. Non-key events, quit included, leave
    // the previous byte.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        kbd->key[0] = c.before;
        push(c.events);
        SDLKBDGetKey(kbd);
        EXPECT_EQ(kbd->key[0], c.expected);
        EXPECT_EQ(pendingEvents(), 0) << "the poll must empty the queue";
    }
}

TEST_F(Keyboard, AKeyIsReadInOneFrameOnly) {
    push({press(SDLK_SPACE)});
    SDLKBDGetKey(kbd);
    ASSERT_EQ(kbd->key[0], ' ');
    kbd->key[0] = 0;    // the caller consumes it
    SDLKBDGetKey(kbd);  // the key is still held: no repeat arrives
    EXPECT_EQ(kbd->key[0], 0);
    // The other seven key bytes stay zero after a read.
    for (int i = 1; i < 8; i++) EXPECT_EQ(kbd->key[i], 0);
}

TEST_F(Keyboard, FamilyOperationsHaveTheirFixedResults) {
    ASSERT_NE(SDLKBDToASCII(kbd), nullptr);
    EXPECT_STREQ(SDLKBDToASCII(kbd), "");
    EXPECT_EQ(SDLKBDToASCII(nullptr), nullptr);
    // Copy gives null even for a real keyboard, unlike the display's Copy, which hands back its
    // record.
    EXPECT_EQ(SDLKBDCopy(kbd), nullptr);
    EXPECT_EQ(SDLKBDCopy(nullptr), nullptr);
    EXPECT_EQ(SDLKBDFromASCII(""), nullptr);
    EXPECT_EQ(SDLKBDFromASCII(nullptr), nullptr);

    // A record with a null key buffer, which is never the one New made.
    SDLKBD other{nullptr};
    EXPECT_EQ(SDLKBDEqual(kbd, kbd), 1);
    const std::pair<SDLKBD *, SDLKBD *> unequal[] = {
        {kbd, &other}, {&other, kbd}, {kbd, nullptr}, {nullptr, kbd}, {nullptr, nullptr}};
    for (const auto &[a, b] : unequal) EXPECT_EQ(SDLKBDEqual(a, b), 0);

    push({press(SDLK_a)});
    SDLKBDGetKey(nullptr);  // no keyboard to update: changes nothing
    SDLKBDGetKey(&other);
    // Neither null nor a foreign record drains the queue: the pushed press is still waiting.
    EXPECT_EQ(pendingEvents(), 1);
}

TEST(KeyboardLife, NoKeyboardBeforeTheDisplayThenOneAndTheSame) {
    ASSERT_EQ(SDLDPYSlot, nullptr);
    // With no display in the slot, New gives null.
    EXPECT_EQ(SDLKBDNew(), nullptr);
    SDLDPY *display = SDLDPYNew();
    SDLKBD *first = SDLKBDNew();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->key, nullptr);
    // A new keyboard's first eight key bytes are zero.
    for (int i = 0; i < 8; i++) EXPECT_EQ(first->key[i], 0);
    SDLKBD *second = SDLKBDNew();
    EXPECT_EQ(second, first);
    EXPECT_EQ(SDLKBDEqual(first, second), 1);

    SDLKBD *stale = first;
    SDLKBDFree(nullptr);
    SDLKBDFree(&first);
    EXPECT_EQ(first, nullptr);
    SDLKBDFree(&first);
    SDLKBDFree(&stale);  // the released record, through another variable: nothing happens

    // After a release a fresh keyboard is made, never the released one.
    SDLKBD *fresh = SDLKBDNew();
    ASSERT_NE(fresh, nullptr);
    fresh->key[0] = 'o';
    SDL_Event event = press(SDLK_i);
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    SDLKBDGetKey(fresh);
    // The fresh record reads keys normally: its 'o' is replaced by the pressed 'i'.
    EXPECT_EQ(fresh->key[0], 'i');
    SDLKBDFree(&fresh);
    // The keyboard is freed before the display.
    SDLDPYFree(&display);
}

}  // namespace
