// CURSOR: a position that runs cyclically over length positions, moved by a signed
// step, with one saved mark. The scroller walks its text with one.
#include "text/CURSOR.h"

#include <cstdlib>

namespace {

[[maybe_unused]] constexpr char moduleName[] = "CURSOR";
[[maybe_unused]] constexpr char moduleVersion[] = "20080827";

// A cursor that can wrap: a length of 0 or less has no position to wrap into.
bool usable(const CURSOR *c) { return c && c->length > 0; }

}  // namespace

void CURSORError() {}

CURSOR *CURSORNew() {
    CURSOR *c = static_cast<CURSOR *>(std::calloc(1, sizeof(CURSOR)));
    if (!c) {
        CURSORError();
        return nullptr;
    }
    c->spare = 4;
    c->length = 16;
    c->step = 1;
    return c;
}

void CURSORFree(CURSOR **c) {
    if (!c || !*c) return CURSORError();
    std::free(*c);
    *c = nullptr;
}

void CURSORSet(CURSOR *c, int spare, int length, int step) {
    if (!c || length <= 0) return CURSORError();
    c->spare = spare;
    c->length = length;
    c->step = step;
    c->pos = 0;
}

// pos + step wrapped into 0..length-1; the sum is taken in 64 bits so that it cannot
// overflow.
void CURSORNext(CURSOR *c) {
    if (!usable(c)) return CURSORError();
    long long pos = ((long long)c->pos + c->step) % c->length;
    if (pos < 0) pos += c->length;
    c->pos = int(pos);
}

void CURSORSetPos(CURSOR *c, int value) {
    if (!usable(c)) return CURSORError();
    c->pos = value % c->length;  // keeps the sign of value
}

void CURSORMark(CURSOR *c) {
    if (!c) return CURSORError();
    c->mark = c->pos;
}

void CURSORRestore(CURSOR *c) {
    if (!c) return CURSORError();
    c->pos = c->mark;
}
