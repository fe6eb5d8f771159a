/*
 * Checks how Vector, Map and RefArray share ownership of reference-counted objects. The tests
 * compare getReferenceCount before and after container operations, and read the destroyed list to
 * see which objects died and in what order. An object starts with one reference held by its
 * creator, so an expected count is that one plus one for each slot holding it.
 */
#include <gtest/gtest.h>

#include "ember/base/Map.h"
#include "ember/base/RefArray.h"
#include "ember/base/Vector.h"
#include "TrackedRef.h"

namespace ember {
namespace {

using test::TrackedRef;

// Three objects, each with one reference owned by this struct. Declare it before the container
// under test: locals are destroyed in reverse order, so the container lets go first, while the
// destroyed list that dying objects write to still exists.
struct Objects
{
    std::vector<int> destroyed;
    TrackedRef* a = new TrackedRef(&destroyed, 1);
    TrackedRef* b = new TrackedRef(&destroyed, 2);
    TrackedRef* c = new TrackedRef(&destroyed, 3);
    ~Objects()
    {
        for (auto* object : {a, b, c}) object->release();
    }
};

TEST(Vector, DuplicatesHoldOneReferenceEach)
{
    Objects o;
    Vector<TrackedRef*> list;
    list.pushBack(o.a);
    list.pushBack(o.a);
    EXPECT_EQ(o.a->getReferenceCount(), 3u);

    // Without the second argument only one occurrence goes, and with it one reference: 3 becomes
    // 2.
    list.eraseObject(o.a);
    EXPECT_EQ(o.a->getReferenceCount(), 2u);
    EXPECT_EQ(list.size(), 1u);

    list.pushBack(o.b);
    list.pushBack(o.a);
    list.pushBack(o.a);
    // The list is now a, b, a, a. Passing true removes all three entries of a, leaving b alone and
    // a with just the test's own reference.
    list.eraseObject(o.a, true);
    EXPECT_EQ(o.a->getReferenceCount(), 1u);
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(list.at(0), o.b);
}

TEST(Vector, ClearReleasesAndKeepsCapacity)
{
    Objects o;
    Vector<TrackedRef*> list;
    // Clearing a list that never held anything must work too.
    list.clear();
    list.pushBack(o.a);
    list.pushBack(o.b);
    const size_t capacity = list.capacity();
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), capacity);
    EXPECT_EQ(o.a->getReferenceCount(), 1u);
    EXPECT_EQ(o.b->getReferenceCount(), 1u);
}

TEST(Vector, CopyRetainsAndMoveTransfers)
{
    Objects o;
    Vector<TrackedRef*> list;
    list.pushBack(o.a);
    list.pushBack(o.b);
    {
        Vector<TrackedRef*> copy(list);
        EXPECT_EQ(o.a->getReferenceCount(), 3u);
    }
    EXPECT_EQ(o.a->getReferenceCount(), 2u);

    Vector<TrackedRef*> target;
    target.pushBack(o.c);
    // The target's old element c is released, while a and b change hands without a retain or
    // release: a stays at 2.
    target = std::move(list);
    EXPECT_EQ(o.c->getReferenceCount(), 1u);
    EXPECT_EQ(o.a->getReferenceCount(), 2u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(target.size(), 2u);
}

TEST(Vector, EraseAtIteratorReturnsTheNextElement)
{
    Objects o;
    Vector<TrackedRef*> list;
    list.pushBack(o.a);
    list.pushBack(o.b);
    list.pushBack(o.c);
    auto next = list.erase(list.begin() + 1);
    EXPECT_EQ(*next, o.c);
    EXPECT_EQ(o.b->getReferenceCount(), 1u);
}

TEST(Map, InsertingTheHeldObjectUnderItsKeyKeepsItAlive)
{
    std::vector<int> destroyed;
    auto* object = new TrackedRef(&destroyed, 1);
    Map<std::string, TrackedRef*> map;
    map.insert("k", object);
    object->release(); // the map is now the only owner
    // The map holds the last reference here. Releasing the old value before retaining the new one
    // would destroy the object that is being inserted.
    map.insert("k", object);
    EXPECT_TRUE(destroyed.empty());
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(map.erase("absent"), 0u);
    EXPECT_EQ(map.erase("k"), 1u);
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
}

TEST(Map, ReplacingAKeyReleasesTheOldValue)
{
    Objects o;
    {
        Map<int, TrackedRef*> map;
        map.insert(1, o.a);
        map.insert(1, o.b);
        EXPECT_EQ(o.a->getReferenceCount(), 1u);
        EXPECT_EQ(map.at(1), o.b);
        EXPECT_EQ(map.at(2), nullptr);
    }
    EXPECT_EQ(o.b->getReferenceCount(), 1u);
}

TEST(RefArray, CapacityRules)
{
    RefArray* array = refArrayNew(0);
    // A requested capacity of 0 is replaced by 7.
    EXPECT_EQ(array->max, 7);
    refArrayFree(array);
    EXPECT_EQ(array, nullptr);

    Objects o;
    array = refArrayNew(10);
    for (int i = 0; i < 10; ++i) refArrayAppendObject(array, o.a);
    // All 10 slots are taken, so asking for one more doubles the capacity to 20. The count of 11
    // below is the test's reference plus ten for the same object.
    refArrayEnsureExtraCapacity(array, 1);
    EXPECT_EQ(array->max, 20);
    EXPECT_EQ(o.a->getReferenceCount(), 11u);
    refArrayFree(array);
    EXPECT_EQ(o.a->getReferenceCount(), 1u);
}

TEST(RefArray, RemovesInOrderAndReleasesFromTheBack)
{
    std::vector<int> destroyed;
    RefArray* array = refArrayNew(4);
    for (int tag : {1, 2, 3}) {
        auto* object = new TrackedRef(&destroyed, tag);
        refArrayAppendObject(array, object);
        // Leaves the array as sole owner, so removal from it destroys the object and records its
        // tag.
        object->release();
    }
    Ref* second = array->arr[1];
    EXPECT_EQ(refArrayGetIndexOfObject(array, second), 1u);
    refArrayRemoveObjectAtIndex(array, 0, true);
    EXPECT_EQ(array->arr[0], second);
    EXPECT_EQ(array->num, 2);
    EXPECT_TRUE(refArrayContainsObject(array, second));
    EXPECT_EQ(refArrayGetIndexOfObject(array, nullptr), kRefArrayInvalidIndex);

    refArrayRemoveAllObjects(array);
    // Removing index 0 destroyed 1 and moved 2 and 3 down. Emptying the array then works from the
    // back, so 3 goes before 2.
    EXPECT_EQ(destroyed, (std::vector<int>{1, 3, 2}));
    refArrayFree(array);
}

} // namespace
} // namespace ember
