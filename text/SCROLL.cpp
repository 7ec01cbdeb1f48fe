// SCROLL: one line of endless text scrolled to the left through a strip image. The
// scroll position is a character index (a cursor over the text) and a pixel offset
// into that character; drawing shows the line from there without moving it.
#include "text/SCROLL.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "image/IMG.h"
#include "text/CURSOR.h"
#include "text/FONT.h"

namespace {

[[maybe_unused]] constexpr char moduleName[] = "SCROLL";
[[maybe_unused]] constexpr char moduleVersion[] = "20080827";

constexpr char defaultText[] = "A scroll's default text. ";

// Characters before the text's NUL, or -1 for a text too long to index with an int.
int SCROLLStrLen(const char *text) {
    const size_t length = std::strlen(text);
    return length > size_t(INT_MAX) ? -1 : int(length);
}

// A cursor for a text of length characters, at character 0; null on failure.
CURSOR *newTextCursor(int length) {
    CURSOR *cursor = CURSORNew();
    if (cursor) CURSORSet(cursor, 1, length, 1);
    return cursor;
}

// A scroller whose position can move: a cursor over a non-empty text and a font
// with cells at least one pixel wide.
bool canMove(const SCROLL *s) {
    return s && s->text && s->cursor && s->cursor->length > 0 && s->font && s->font->width > 0;
}

// Moves the cursor by a number of characters. A count beyond an int is first reduced
// by the text's length, which the cursor's wrap makes no difference to.
void moveCursor(CURSOR *cursor, long long characters) {
    if (characters < INT_MIN || characters > INT_MAX) characters %= cursor->length;
    cursor->step = int(characters);
    CURSORNext(cursor);
}

}  // namespace

void SCROLLError() {}

SCROLL *SCROLLNew() {
    SCROLL *s = static_cast<SCROLL *>(std::calloc(1, sizeof(SCROLL)));
    if (!s) {
        SCROLLError();
        return nullptr;
    }
    s->text = defaultText;
    s->cursor = newTextCursor(SCROLLStrLen(defaultText));
    s->defaultFont = FONTNew();
    if (!s->cursor || !s->defaultFont) {
        CURSORFree(&s->cursor);
        FONTFree(&s->defaultFont);
        std::free(s);
        SCROLLError();
        return nullptr;
    }
    s->font = s->defaultFont;
    s->speed = 1;
    return s;
}

void SCROLLFree(SCROLL **s) {
    if (!s || !*s) return SCROLLError();
    CURSORFree(&(*s)->cursor);
    if ((*s)->defaultFont) FONTFree(&(*s)->defaultFont);
    std::free(*s);
    *s = nullptr;
}

void SCROLLSetup(SCROLL *s, const char *text, FONT *font, IMG *image) {
    if (!s || !text || !font || !image) return SCROLLError();
    const int length = SCROLLStrLen(text);
    if (length <= 0 || font->width <= 0) return SCROLLError();  // nothing to wrap over
    CURSOR *cursor = newTextCursor(length);
    if (!cursor) return SCROLLError();

    if (s->cursor) CURSORFree(&s->cursor);
    s->text = text;
    s->cursor = cursor;
    if (s->defaultFont && s->defaultFont != font) FONTFree(&s->defaultFont);
    s->font = font;
    s->image = image;
    s->x = 0;
    s->y = 0;
    s->ready = 1;
    s->width = image->width;
    s->height = image->height;
}

void SCROLLDraw(SCROLL *s) {
    if (!canMove(s) || !s->image) return SCROLLError();
    CURSOR *cursor = s->cursor;
    const int cellWidth = s->font->width;
    const long long count = s->width / cellWidth + 1LL;
    long long left = (long long)s->x - s->offset;
    CURSORMark(cursor);
    cursor->step = 1;
    for (long long i = 0; i < count; i++, left += cellWidth) {
        if (left > INT_MAX) break;  // the rest lies past any strip
        if (left >= INT_MIN) {
            FONTDrawChar(s->font, static_cast<signed char>(s->text[cursor->pos]), int(left), s->y, s->image);
        }
        CURSORNext(cursor);
    }
    CURSORRestore(cursor);
}

// Adds speed to the offset and moves the cursor by the whole cells that carries it
// past, leaving the offset in 0..w-1 going forward and in 1..w going back.
void SCROLLStep(SCROLL *s) {
    if (!canMove(s)) return SCROLLError();
    const long long cellWidth = s->font->width;
    long long offset = (long long)s->offset + s->speed;
    if (offset >= cellWidth) {
        moveCursor(s->cursor, offset / cellWidth);
        offset %= cellWidth;
    } else if (offset < 0) {
        offset -= cellWidth;
        moveCursor(s->cursor, offset / cellWidth);
        offset = offset % cellWidth + cellWidth;
    }
    s->offset = int(offset);
}
