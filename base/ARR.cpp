// ARR: the growable array of pointer-sized words. Buffers are zero-filled, start at
// two slots and only ever double. Elements are moved and compared as plain words.
// A null array or an index out of range changes nothing and gives a neutral result.
#include "base/ARR.h"

#include <climits>
#include <cstdlib>

namespace {

constexpr long initialCapacity = 2;

bool validRange(const ARR *a, long start, long end) { return start < end && start >= 0 && end <= a->size; }

// Doubles until at least `needed` slots exist; false (array unchanged in size and
// elements) when a buffer cannot be had.
bool growTo(ARR *a, long needed) {
    while (a->capacity < needed) {
        if (!ARRDoubleCapacity(a)) return false;
    }
    return true;
}

}  // namespace

ARR *ARRNew() {
    ARR *a = static_cast<ARR *>(std::calloc(1, sizeof(ARR)));
    if (!a) return nullptr;
    a->data = static_cast<void **>(std::calloc(initialCapacity, sizeof(void *)));
    if (!a->data) {
        std::free(a);
        return nullptr;
    }
    a->capacity = initialCapacity;
    return a;
}

void ARRSFree(ARR **a) {
    if (!a || !*a) return;
    std::free((*a)->data);
    std::free(*a);
    *a = nullptr;
}

ARR *ARRSCopy(ARR *a) {
    if (!a) return nullptr;
    if (a->size == 0) return ARRNew();
    return ARRGetSub(a, 0, a->size);
}

bool ARRSEqual(ARR *a1, ARR *a2) {
    if ((a1 == nullptr) != (a2 == nullptr)) return false;
    if (a1 == a2) return true;
    if (a1->size != a2->size) return false;
    for (long i = a1->size - 1; i >= 0; i--) {
        if (a1->data[i] != a2->data[i]) return false;
    }
    return true;
}

char *ARRToASCII(ARR *) { return nullptr; }

ARR *ARRFromASCII(char *) { return nullptr; }

void ARRPush(ARR *a, void *e) {
    if (!a) return;
    if (a->size == a->capacity && !ARRDoubleCapacity(a)) return;
    a->data[a->size] = e;
    a->size++;
}

void *ARRPop(ARR *a) {
    if (!a || a->size == 0) return nullptr;
    a->size--;
    return a->data[a->size];
}

void ARRIns(ARR *a, void *e, long idx) {
    if (!a || idx < 0 || idx > a->size) return;
    if (!growTo(a, a->size + 1)) return;
    for (long i = a->size - 1; i >= idx; i--) a->data[i + 1] = a->data[i];
    a->data[idx] = e;
    a->size++;
}

void ARRDel(ARR *a, long idx) {
    if (!a || idx < 0 || idx >= a->size) return;
    for (long i = idx; i < a->size - 1; i++) a->data[i] = a->data[i + 1];
    a->size--;
}

void *ARRGet(ARR *a, long idx) {
    if (!a || idx < 0 || idx >= a->size) return nullptr;
    return a->data[idx];
}

void ARRSet(ARR *a, void *e, long idx) {
    if (!a || idx < 0 || idx >= a->size) return;
    a->data[idx] = e;
}

long ARRHas(ARR *a, void *e) {
    if (!a || !e) return -1;
    for (long i = 0; i < a->size; i++) {
        if (a->data[i] == e) return i;
    }
    return -1;
}

ARR *ARRGetSub(ARR *a, long start, long end) {
    if (!a || !validRange(a, start, end)) return nullptr;
    ARR *copy = ARRNew();
    if (!copy) return nullptr;
    for (long i = start; i < end; i++) {
        ARRPush(copy, a->data[i]);
        if (copy->size != i - start + 1) {  // the copy could not grow
            ARRSFree(&copy);
            return nullptr;
        }
    }
    return copy;
}

void ARRDelSub(ARR *a, long start, long end) {
    if (!a || !validRange(a, start, end)) return;
    for (long j = end; j < a->size; j++) a->data[start + (j - end)] = a->data[j];
    a->size -= end - start;
}

void ARRInsSub(ARR *src, ARR *dest, long start, long end, long idx) {
    if (!src || !dest) return;
    if (!validRange(src, start, end)) return;
    if (idx < 0 || idx > dest->size) return;
    const long count = end - start;
    if (!growTo(dest, dest->size + count)) return;
    for (long i = dest->size - 1; i >= idx; i--) dest->data[i + count] = dest->data[i];
    // When src is dest, its elements from idx on now sit count slots higher. Reads come
    // from below idx or from idx + count on, writes go to idx .. idx + count - 1, so
    // none of them meet.
    for (long j = end - 1; j >= start; j--) {
        const long from = (src == dest && j >= idx) ? j + count : j;
        dest->data[idx + (j - start)] = src->data[from];
    }
    dest->size += count;
}

bool ARRDoubleCapacity(ARR *a) {
    if (!a || a->capacity > LONG_MAX / 2) return false;
    const long doubled = a->capacity * 2;
    void **grown = static_cast<void **>(std::calloc(doubled, sizeof(void *)));
    if (!grown) return false;
    for (long i = a->size - 1; i >= 0; i--) grown[i] = a->data[i];
    std::free(a->data);
    a->data = grown;
    a->capacity = doubled;
    return true;
}
