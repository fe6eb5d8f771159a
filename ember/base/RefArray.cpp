/*
 * Keeps an array of object pointers in two malloc blocks, a header and its slots, where every
 * filled slot owns one reference: appending retains, clearing and freeing release. Room has to be
 * made with refArrayEnsureExtraCapacity before an append, which only asserts that there is some.
 * Lookups compare addresses and scan from the front.
 */
#include "ember/base/RefArray.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

#include "ember/base/Ref.h"

namespace ember {

namespace {

Ref** reallocSlots(Ref** slots, ptrdiff_t capacity)
{
    // Growth is not optional for the callers (they append right after), so an
    // allocation failure here is fatal rather than a silent overrun later.
    auto* grown = static_cast<Ref**>(std::realloc(slots, static_cast<size_t>(capacity) * sizeof(Ref*)));
    if (!grown) std::abort();
    return grown;
}

} // namespace

RefArray* refArrayNew(size_t capacity)
{
    // A zero capacity would stay zero under doubling, and refArrayEnsureExtraCapacity would never
    // finish.
    if (capacity == 0) capacity = 7;
    auto* array = static_cast<RefArray*>(std::malloc(sizeof(RefArray)));
    auto* slots = static_cast<Ref**>(std::calloc(capacity, sizeof(Ref*)));
    if (!array || !slots) std::abort();
    array->num = 0;
    array->max = static_cast<ptrdiff_t>(capacity);
    array->arr = slots;
    return array;
}

void refArrayFree(RefArray*& array)
{
    if (!array) return;
    refArrayRemoveAllObjects(array);
    std::free(array->arr);
    std::free(array);
    array = nullptr;
}

// The count drops before the release, so a destructor that looks at the array no longer finds the
// dying object.
void refArrayRemoveAllObjects(RefArray* array)
{
    while (array->num > 0) array->arr[--array->num]->release();
}

void refArrayDoubleCapacity(RefArray* array)
{
    array->max *= 2;
    array->arr = reallocSlots(array->arr, array->max);
}

void refArrayEnsureExtraCapacity(RefArray* array, size_t extra)
{
    while (array->max < array->num + static_cast<ptrdiff_t>(extra)) refArrayDoubleCapacity(array);
}

size_t refArrayGetIndexOfObject(const RefArray* array, const Ref* object)
{
    for (ptrdiff_t i = 0; i < array->num; ++i)
        if (array->arr[i] == object) return static_cast<size_t>(i);
    return kRefArrayInvalidIndex;
}

bool refArrayContainsObject(const RefArray* array, const Ref* object)
{
    return refArrayGetIndexOfObject(array, object) != kRefArrayInvalidIndex;
}

void refArrayAppendObject(RefArray* array, Ref* object)
{
    assert(array->num < array->max && "refArrayAppendObject without room");
    object->retain();
    array->arr[array->num++] = object;
}

// Keeps the order of the rest: removing index 1 of 4 leaves num 3 and moves the two later pointers
// down. With releaseObject false, the slot's reference passes to the caller.
void refArrayRemoveObjectAtIndex(RefArray* array, size_t index, bool releaseObject)
{
    assert(static_cast<ptrdiff_t>(index) < array->num);
    if (releaseObject && array->arr[index]) array->arr[index]->release();
    --array->num;
    const size_t remaining = static_cast<size_t>(array->num) - index;
    std::memmove(&array->arr[index], &array->arr[index + 1], remaining * sizeof(Ref*));
}

} // namespace ember
