// CURSOR: a position that runs cyclically over length positions, with one mark.
#pragma once
#include <cstdint>

struct CURSOR {
    int32_t spare;   // stored, never read
    int32_t length;  // positions; must be positive
    int32_t step;    // added by CURSORNext
    int32_t pos;
    int32_t mark;
};

CURSOR *CURSORNew();                                         // spare 4, length 16, step 1; null on failure
void CURSORFree(CURSOR **c);                                 // releases the record, sets *c to null
void CURSORSet(CURSOR *c, int spare, int length, int step);  // pos to 0; mark kept
void CURSORNext(CURSOR *c);                                  // pos + step, wrapped into 0..length-1
void CURSORSetPos(CURSOR *c, int value);                     // value % length, truncating
void CURSORMark(CURSOR *c);                                  // mark = pos
void CURSORRestore(CURSOR *c);                               // pos = mark
void CURSORError();                                          // silent hook
