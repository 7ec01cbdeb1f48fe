// SCROLL: what a frame shows (the right characters, at the right offset, wrapping at
// the text's end), how steps of every speed move the position, the default font's
// release, and the refusals that keep a scroller as it was.
#include "text/SCROLL.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <tuple>

#include "glyph_sheet.h"
#include "image/IMG.h"
#include "text/CURSOR.h"
#include "text/FONT.h"

namespace {

const char defaultText[] = "A scroll's default text. ";

struct ScrollState {
    int x, y, ready, width, height, speed, offset;
    const char *text;
    CURSOR *cursor;
    FONT *font;
    IMG *image;
    int pos, length;
};

ScrollState stateOf(const SCROLL *s) {
    return {s->x,    s->y,      s->ready, s->width, s->height,      s->speed,         s->offset,
            s->text, s->cursor, s->font,  s->image, s->cursor->pos, s->cursor->length};
}

auto fieldsOf(const ScrollState &s) {
    return std::make_tuple(s.x, s.y, s.ready, s.width, s.height, s.speed, s.offset, s.text, s.cursor, s.font, s.image,
                           s.pos, s.length);
}

void expectSame(const ScrollState &a, const ScrollState &b) { EXPECT_TRUE(fieldsOf(a) == fieldsOf(b)); }

// An 8 x 8 font over codes 0 to 127 and a 320 x 8 strip, as the demo has them.
class ScrollTest : public testing::Test {
  protected:
    void SetUp() override {
        font = makeGlyphFont();
        strip = makeBackground(320, 8, 0);
        scroll = SCROLLNew();
        ASSERT_NE(scroll, nullptr);
    }
    void TearDown() override {
        SCROLLFree(&scroll);
        FONTFree(&font);
        IMGFree(&strip);
    }
    void redraw() {
        IMGClear(strip);
        SCROLLDraw(scroll);
    }
    // Every pixel of the strip's top row is the column (pos * 8 + offset + x) of the
    // endless text, or 0 where the character has no cell.
    void expectLine(const char *text, int pos, int offset) {
        const long long length = static_cast<long long>(std::strlen(text));
        for (int x = 0; x < strip->width; x++) {
            const long long along = (long long)pos * 8 + offset + x;
            const int code = static_cast<signed char>(text[(along / 8) % length]);
            const uint32_t expected = code < 0 ? 0 : glyphPixel(code, int(along % 8), 0, 8, 8);
            ASSERT_EQ(IMGGetPixel(strip, x, 0), expected) << "x " << x;
        }
    }
    FONT *font = nullptr;
    IMG *strip = nullptr;
    SCROLL *scroll = nullptr;
};

TEST_F(ScrollTest, NewScrollerHoldsTheDefaults) {
    EXPECT_STREQ(scroll->text, defaultText);
    ASSERT_NE(scroll->cursor, nullptr);
    EXPECT_EQ(scroll->cursor->spare, 1);
    EXPECT_EQ(scroll->cursor->length, 25);
    EXPECT_EQ(scroll->cursor->step, 1);
    EXPECT_EQ(scroll->cursor->pos, 0);
    ASSERT_NE(scroll->font, nullptr);
    EXPECT_EQ(scroll->font->width, 6);
    EXPECT_EQ(scroll->font->height, 6);
    EXPECT_EQ(scroll->font->image, nullptr);
    EXPECT_EQ(scroll->image, nullptr);
    const int fields[] = {scroll->x, scroll->y, scroll->ready, scroll->width, scroll->height, scroll->offset};
    for (int field : fields) EXPECT_EQ(field, 0);
    EXPECT_EQ(scroll->speed, 1);

    // It steps its default text with its default font, but has nothing to draw into.
    for (int i = 0; i < 6; i++) SCROLLStep(scroll);
    EXPECT_EQ(scroll->cursor->pos, 1);
    EXPECT_EQ(scroll->offset, 0);
    SCROLLDraw(scroll);
}

TEST_F(ScrollTest, SetupAttachesTextFontAndStrip) {
    scroll->speed = 4;
    scroll->offset = 3;
    SCROLLSetup(scroll, "HELLO", font, strip);
    EXPECT_STREQ(scroll->text, "HELLO");
    EXPECT_EQ(scroll->font, font);
    EXPECT_EQ(scroll->image, strip);
    EXPECT_EQ(scroll->ready, 1);
    EXPECT_EQ(scroll->width, 320);
    EXPECT_EQ(scroll->height, 8);
    EXPECT_EQ(scroll->cursor->length, 5);
    EXPECT_EQ(scroll->cursor->pos, 0);
    EXPECT_EQ(scroll->speed, 4);
    EXPECT_EQ(scroll->offset, 3);

    // A second setup restarts at character 0 with the old speed and offset.
    SCROLLStep(scroll);
    SCROLLStep(scroll);
    ASSERT_EQ(scroll->cursor->pos, 1);
    ASSERT_EQ(scroll->offset, 3);
    SCROLLSetup(scroll, defaultText, font, strip);
    EXPECT_EQ(scroll->cursor->length, 25);
    EXPECT_EQ(scroll->cursor->pos, 0);
    EXPECT_EQ(scroll->offset, 3);
    EXPECT_EQ(scroll->speed, 4);
}

TEST_F(ScrollTest, RefusedSetupsLeaveTheScrollerAsItWas) {
    FONT narrow{0, 8, nullptr}, backwards{-8, 8, nullptr};
    const struct {
        const char *name;
        const char *text;
        FONT *font;
        IMG *image;
        bool nullScroller;
    } cases[] = {
        {"null scroller", "AB", font, strip, true},
        {"null text", nullptr, font, strip, false},
        {"null font", "AB", nullptr, strip, false},
        {"null image", "AB", font, nullptr, false},
        {"empty text", "", font, strip, false},
        {"font width 0", "AB", &narrow, strip, false},
        {"negative font width", "AB", &backwards, strip, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ScrollState before = stateOf(scroll);
        SCROLLSetup(c.nullScroller ? nullptr : scroll, c.text, c.font, c.image);
        expectSame(stateOf(scroll), before);
    }
}

TEST_F(ScrollTest, DrawShowsFortyOneCellsFromThePosition) {
    SCROLLSetup(scroll, defaultText, font, strip);
    redraw();
    expectLine(defaultText, 0, 0);
    EXPECT_EQ(readCells(strip, 0, 0, 40, 8, 0), "A scroll's default text. A scroll's defa");

    // With the line 4 pixels on, the 41st character shows its first four columns.
    scroll->offset = 4;
    redraw();
    expectLine(defaultText, 0, 4);
    EXPECT_EQ(IMGGetPixel(strip, 316, 0), glyphPixel(defaultText[40 % 25], 0, 0, 8, 8));

    // Drawing leaves the position where it was.
    scroll->cursor->pos = 23;
    scroll->offset = 5;
    const ScrollState before = stateOf(scroll);
    redraw();
    expectSame(stateOf(scroll), before);
    EXPECT_EQ(scroll->cursor->mark, 23);
    expectLine(defaultText, 23, 5);
}

TEST_F(ScrollTest, DrawRepeatsAShortTextAndLeavesUncodedCellsBlank) {
    SCROLLSetup(scroll, "ABCDE", font, strip);
    redraw();
    expectLine("ABCDE", 0, 0);
    EXPECT_EQ(readCells(strip, 0, 0, 12, 8, 0), "ABCDEABCDEAB");

    SCROLLSetup(scroll,
                "A\xC8"
                "B",
                font, strip);
    redraw();
    expectLine(
        "A\xC8"
        "B",
        0, 0);
    EXPECT_EQ(readCells(strip, 0, 0, 6, 8, 0), "A BA B");
}

TEST_F(ScrollTest, DrawDoesNotClearTheStrip) {
    SCROLLSetup(scroll, "A", font, strip);
    IMGSetPixel(strip, 7, 7, 0x123456);  // under each cell's transparent pixel
    SCROLLDraw(scroll);
    EXPECT_EQ(IMGGetPixel(strip, 7, 7), 0x123456u);
}

TEST_F(ScrollTest, StepMovesByTheSpeed) {
    const struct {
        int speed, steps, pos, offset;
    } cases[] = {
        {0, 5, 0, 0},   {1, 7, 0, 7},   {1, 8, 1, 0},    {2, 3, 0, 6},       {2, 4, 1, 0},        {4, 1, 0, 4},
        {4, 2, 1, 0},   {4, 3, 1, 4},   {20, 1, 2, 4},   {203, 1, 0, 3},     {-1, 1, 24, 7},      {-1, 8, 24, 0},
        {-1, 9, 23, 7}, {-8, 1, 23, 8}, {-20, 1, 22, 4}, {INT_MAX, 1, 5, 7}, {INT_MIN, 1, 18, 8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", " << c.steps << " steps");
        SCROLLSetup(scroll, defaultText, font, strip);
        scroll->offset = 0;
        scroll->speed = c.speed;
        for (int i = 0; i < c.steps; i++) SCROLLStep(scroll);
        EXPECT_EQ(scroll->cursor->pos, c.pos);
        EXPECT_EQ(scroll->offset, c.offset);
        redraw();
        expectLine(defaultText, c.pos, c.offset);
    }
}

// Over many steps the line moves by exactly speed pixels each time, modulo the text's
// 200 pixels, and the offset stays inside its cell (going back, a step that ends on a
// cell's edge leaves the offset at 8 rather than 0).
TEST_F(ScrollTest, StepsAddUpToTheDistanceTravelled) {
    for (int speed : {1, 2, 3, 4, 7, 8, 9, 20, 199, 200, 201, -1, -3, -8, -9, -20, -201}) {
        SCOPED_TRACE(speed);
        SCROLLSetup(scroll, defaultText, font, strip);
        scroll->offset = 0;
        scroll->speed = speed;
        long long travelled = 0;
        for (int i = 0; i < 60; i++) {
            SCROLLStep(scroll);
            travelled += speed;
            const long long along = (long long)scroll->cursor->pos * 8 + scroll->offset;
            ASSERT_EQ(((along - travelled) % 200 + 200) % 200, 0) << "step " << i;
            if (speed >= 0)
                ASSERT_TRUE(scroll->offset >= 0 && scroll->offset < 8);
            else
                ASSERT_TRUE(scroll->offset >= 0 && scroll->offset <= 8);
            ASSERT_TRUE(scroll->cursor->pos >= 0 && scroll->cursor->pos < 25);
        }
    }
}

// A scroller whose text, cursor or cell width leaves nothing to move over is refused
// by drawing and stepping alike, and stays as it was.
TEST_F(ScrollTest, DrawAndStepRefuseWhatTheyCannotMoveOver) {
    const struct {
        const char *name;
        void (*spoil)(SCROLL *s);
    } cases[] = {
        {"font width 0", [](SCROLL *s) { s->font->width = 0; }},
        {"negative font width", [](SCROLL *s) { s->font->width = -8; }},
        {"cursor length 0", [](SCROLL *s) { s->cursor->length = 0; }},
        {"no font", [](SCROLL *s) { s->font = nullptr; }},
        {"no text", [](SCROLL *s) { s->text = nullptr; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SCROLLSetup(scroll, defaultText, font, strip);
        scroll->speed = 3;
        scroll->offset = 2;
        scroll->cursor->pos = 4;
        c.spoil(scroll);
        IMGClear(strip);
        const ScrollState before = stateOf(scroll);
        SCROLLDraw(scroll);
        SCROLLStep(scroll);
        expectSame(stateOf(scroll), before);
        for (int x = 0; x < 320; x++) ASSERT_EQ(IMGGetPixel(strip, x, 0), 0u);
        font->width = 8;
        scroll->font = font;
    }
    SCROLLDraw(nullptr);
    SCROLLStep(nullptr);
    SCROLLFree(nullptr);
}

// The default font goes when the caller's font comes, and never the caller's: the
// sanitizer build reports a leak or a use after release.
TEST(ScrollFontTest, TheDefaultFontIsReleasedAndTheCallersIsNot) {
    FONT *font = FONTNew();
    font->width = 8;
    font->height = 8;
    font->image = makeGlyphSheet(8, 8, 16, 8);
    IMG *strip = makeBackground(16, 8, 0);

    SCROLL *unused = SCROLLNew();
    SCROLLFree(&unused);
    EXPECT_EQ(unused, nullptr);
    SCROLLFree(&unused);

    SCROLL *s = SCROLLNew();
    SCROLLSetup(s, "AB", font, strip);
    SCROLLSetup(s, "CD", font, strip);
    SCROLLFree(&s);
    EXPECT_EQ(font->width, 8);
    FONTDrawChar(font, 'A', 0, 0, strip);
    EXPECT_EQ(IMGGetPixel(strip, 0, 0), glyphPixel('A', 0, 0, 8, 8));

    s = SCROLLNew();
    FONT *own = s->font;  // handed back as the caller's: it stays until SCROLLFree
    SCROLLSetup(s, "AB", own, strip);
    EXPECT_EQ(s->font, own);
    SCROLLStep(s);
    SCROLLFree(&s);

    FONTFree(&font);
    IMGFree(&strip);
}

}  // namespace
