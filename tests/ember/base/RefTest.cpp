/*
 * Covers the reference count of Ref and the postponed releases of the autorelease pool. A new
 * object holds one reference that belongs to its creator; autorelease() hands one release to the
 * current pool, which carries it out on clear(). TrackedRef notes its number in a vector when it
 * dies, so the tests can see when and in what order objects go.
 */
#include <gtest/gtest.h>

#include "ember/base/AutoreleasePool.h"
#include "ember/base/Ref.h"
#include "TrackedRef.h"

namespace ember {
namespace {

using test::TrackedRef;

void clearPool()
{
    PoolManager::getInstance()->getCurrentPool()->clear();
}

TEST(Ref, StartsWithOneReferenceAndNoPool)
{
    auto* object = new TrackedRef();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_FALSE(PoolManager::getInstance()->isObjectInPools(object));
    object->retain();
    EXPECT_EQ(object->getReferenceCount(), 2u);
    object->release();
    // Drops the last reference and deletes the object; the pointer is dead from here on.
    object->release();
}

TEST(Ref, IdsIncreaseAndAreNeverReused)
{
    auto* first = new TrackedRef();
    auto* second = new TrackedRef();
    EXPECT_EQ(second->getObjectId(), first->getObjectId() + 1);
    // Copied out first, because the object cannot be asked once it is released. The ids are
    // consecutive as long as no other Ref is created in between.
    const uint32_t lastId = second->getObjectId();
    first->release();
    second->release();
    auto* third = new TrackedRef();
    EXPECT_EQ(third->getObjectId(), lastId + 1);
    third->release();
}

TEST(AutoreleasePool, ClearDeletesUnretainedObjectsInOrder)
{
    std::vector<int> destroyed;
    (new TrackedRef(&destroyed, 1))->autorelease();
    (new TrackedRef(&destroyed, 2))->autorelease();
    auto* kept = new TrackedRef(&destroyed, 3);
    kept->autorelease();
    // The count goes to 2, so the pool's release brings it back to 1 and the object survives the
    // clear.
    kept->retain();

    clearPool();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2, 3}));
}

TEST(AutoreleasePool, AutoreleasedTwiceLosesTwoReferences)
{
    auto* object = new TrackedRef();
    object->retain();
    // The count is now 3; two autoreleases take it to 1 at the clear.
    object->retain();
    object->autorelease();
    object->autorelease();
    clearPool();
    EXPECT_EQ(object->getReferenceCount(), 1u);
    object->release();
}

TEST(AutoreleasePool, ObjectsAutoreleasedDuringClearWaitForTheNextClear)
{
    std::vector<int> destroyed;
    auto* outer = new TrackedRef(&destroyed, 1);
    // Runs while the pool is being cleared, so the new object enters a pool that is busy. It must
    // stay there, as the size of 1 below shows.
    outer->onDestroy = [&destroyed] { (new TrackedRef(&destroyed, 2))->autorelease(); };
    outer->autorelease();

    clearPool();
    EXPECT_EQ(destroyed, (std::vector<int>{1}));
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->size(), 1u);
    clearPool();
    EXPECT_EQ(destroyed, (std::vector<int>{1, 2}));
}

TEST(PoolManager, DestroyReleasesWhatThePoolStillHolds)
{
    std::vector<int> destroyed;
    (new TrackedRef(&destroyed, 7))->autorelease();
    PoolManager::destroyInstance();
    EXPECT_EQ(destroyed, (std::vector<int>{7}));
    // A fresh manager comes back with its own pool on the next use.
    EXPECT_EQ(PoolManager::getInstance()->getCurrentPool()->getName(), "ember autorelease pool");
}

#ifndef NDEBUG
// The count is 0 while an object is being destroyed; a release from inside the
// destructor is the classic unbalanced release.
class ReleasesItselfWhenDestroyed : public Ref
{
public:
    ~ReleasesItselfWhenDestroyed() override { release(); }
};

TEST(RefDeathTest, ReleasingPastZeroIsCaughtInDebugBuilds)
{
    // The statement runs in a child process, so the failed assertion does not end the test run.
    EXPECT_DEATH((new ReleasesItselfWhenDestroyed())->release(), "no references left");
}
#endif

} // namespace
} // namespace ember
