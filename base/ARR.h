// ARR: growable array of pointer-sized words. Elements are opaque; the array never
// looks at, copies or releases what they point to. Null arrays give neutral results.
#pragma once

struct ARR {
    void **data;    // capacity slots, zero-filled; owned
    long capacity;  // 2 at creation, only ever doubled
    long size;      // slots in use
};

ARR *ARRNew();                                 // size 0, capacity 2; null on allocation failure
void ARRSFree(ARR **a);                        // releases buffer and record, sets *a to null
ARR *ARRSCopy(ARR *a);                         // new array (caller owns) with a's elements; null if a is null
bool ARRSEqual(ARR *a1, ARR *a2);              // same sizes and words (two nulls are equal)
char *ARRToASCII(ARR *a);                      // always null
ARR *ARRFromASCII(char *s);                    // always null
void ARRPush(ARR *a, void *e);                 // appends, doubling first when full
void *ARRPop(ARR *a);                          // last element, or null when empty
void ARRIns(ARR *a, void *e, long idx);        // inserts before idx (0..size)
void ARRDel(ARR *a, long idx);                 // removes element idx (0..size-1)
void *ARRGet(ARR *a, long idx);                // element idx, or null out of range
void ARRSet(ARR *a, void *e, long idx);        // replaces element idx; never grows
long ARRHas(ARR *a, void *e);                  // first index holding e; -1 if none or e is null
ARR *ARRGetSub(ARR *a, long start, long end);  // new array of [start, end); null for an empty or bad range
void ARRDelSub(ARR *a, long start, long end);  // removes [start, end)
void ARRInsSub(ARR *src, ARR *dest, long start, long end, long idx);  // inserts src[start, end) before idx
bool ARRDoubleCapacity(ARR *a);  // false if a is null or the new buffer cannot be had
