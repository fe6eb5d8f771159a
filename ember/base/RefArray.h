#pragma once

#include <cstddef>
#include <cstdint>

namespace ember {

class Ref;

// The plain growable array of retained objects inside the scheduler's timer
// lists and the action manager's per-target action lists. Appending does not
// grow the array: callers make room first.
struct RefArray
{
    ptrdiff_t num;
    ptrdiff_t max;
    Ref** arr;
};

inline constexpr size_t kRefArrayInvalidIndex = SIZE_MAX;

RefArray* refArrayNew(size_t capacity);
void refArrayFree(RefArray*& array);
void refArrayRemoveAllObjects(RefArray* array);
void refArrayDoubleCapacity(RefArray* array);
void refArrayEnsureExtraCapacity(RefArray* array, size_t extra);
size_t refArrayGetIndexOfObject(const RefArray* array, const Ref* object);
bool refArrayContainsObject(const RefArray* array, const Ref* object);
void refArrayAppendObject(RefArray* array, Ref* object);
void refArrayRemoveObjectAtIndex(RefArray* array, size_t index, bool releaseObject);

} // namespace ember
